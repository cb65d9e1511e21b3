// Program entry: reads the command line and runs what it asks for.
#include <cstdio>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include "app/browser_program.h"
#include "app/cast_program.h"
#include "app/html_program.h"
#include "app/info_program.h"
#include "app/menu_program.h"
#include "app/options.h"
#include "app/pager_program.h"
#include "app/png_program.h"
#include "app/print_program.h"
#include "catalog/pack_bounds.h"
#include "catalog/pack_names.h"
#include "host/standard_output.h"

namespace {

using qrb::app::options;

// How packs are read, for the whole run.
void set_up_packs(const qrb::app::options& opts) {
    qrb::set_name_codepage(opts.name_codepage);
    qrb::pack_bounds& b = qrb::bounds();
    if (opts.pack_depth >= 0) b.depth = opts.pack_depth;
    if (opts.pack_entries > 0) b.entries = static_cast<uint64_t>(opts.pack_entries);
    if (opts.pack_bytes > 0) b.bytes = static_cast<uint64_t>(opts.pack_bytes);
    if (opts.png_bytes > 0) b.png_bytes = static_cast<uint64_t>(opts.png_bytes);
}

// Standard input is open and is not the terminal.
bool stdin_piped() { return isatty(STDIN_FILENO) == 0 && fcntl(STDIN_FILENO, F_GETFD) != -1; }

int run_menu(const options& opts) { return qrb::app::run_menu(opts.baud); }

// What a command line runs: the first mode it asks for, from the top.
struct mode {
    bool (*wanted)(const options&);
    int (*run)(const options&);
};
const mode modes[] = {
    {[](const options& o) { return o.png; }, qrb::app::run_png},
    {[](const options& o) { return o.html; }, qrb::app::run_html},
    {[](const options& o) { return !o.cast.empty(); }, qrb::app::run_cast},
    {[](const options& o) { return o.info; }, qrb::app::run_info},
    {[](const options& o) { return o.files.empty(); }, run_menu},
    {[](const options& o) { return o.print || !isatty(STDOUT_FILENO); }, qrb::app::run_print},
    {[](const options& o) { return qrb::app::for_browser(o.files); }, qrb::app::run_browser},
    {[](const options&) { return true; }, qrb::app::run_pager},
};

}  // namespace

int main(int argc, char** argv) {
    // Blocks of a megabyte and more (what is kept of a long stream, an
    // entry read whole, pictures) come from the system and go back to it
    // when freed. Left to itself the allocator raises that bar after each
    // such free and keeps what is freed below it in the arena it came
    // from: a long entry read on a busy machine took twice its bytes. With
    // that bar fixed the heap's top would be given back at every free past
    // 128 KiB and taken again at the next picture (ten thousand entries of
    // a pack printed: 70 000 page faults), so it keeps up to 8 MiB.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    mallopt(M_TRIM_THRESHOLD, 8 << 20);
    options opts;
    qrb::app::parse_result parsed = qrb::app::parse_options(argc, argv, opts, stdin_piped());
    if (!parsed.run) {
        if (!parsed.message.empty()) {
            std::fprintf(stderr, "%s\n", parsed.message.c_str());
            return parsed.status;
        }
        qrb::standard_output writer;
        writer.write(opts.help ? qrb::app::usage_text() : qrb::app::version_text() + "\n");
        return writer.finish(parsed.status);
    }
    set_up_packs(opts);
    for (const mode& m : modes)
        if (m.wanted(opts)) return m.run(opts);
    return 0;
}
