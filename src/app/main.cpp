// Program entry: reads the command line and runs what it asks for.
#include <cstdio>
#include <unistd.h>

#include "app/info_program.h"
#include "app/menu_program.h"
#include "app/options.h"
#include "app/pager_program.h"
#include "app/png_program.h"
#include "app/print_program.h"

int main(int argc, char** argv) {
    qrb::app::options opts;
    qrb::app::parse_result parsed = qrb::app::parse_options(argc, argv, opts);
    if (!parsed.run) {
        if (!parsed.message.empty()) std::fprintf(stderr, "%s\n", parsed.message.c_str());
        else if (opts.help) std::fputs(qrb::app::usage_text().c_str(), stdout);
        else std::printf("%s\n", qrb::app::version_text().c_str());
        return parsed.status;
    }
    if (opts.png) return qrb::app::run_png(opts);
    if (opts.info) return qrb::app::run_info(opts);
    if (opts.files.empty()) return qrb::app::run_menu(opts.baud);
    if (opts.print || !isatty(STDOUT_FILENO)) return qrb::app::run_print(opts);
    return qrb::app::run_pager(opts);
}
