// Program entry: reads the command line and runs what it asks for.
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "app/browser_program.h"
#include "app/info_program.h"
#include "app/menu_program.h"
#include "app/options.h"
#include "app/pager_program.h"
#include "app/png_program.h"
#include "app/print_program.h"
#include "host/standard_output.h"

namespace {

// Standard input is open and is not the terminal.
bool stdin_piped() { return isatty(STDIN_FILENO) == 0 && fcntl(STDIN_FILENO, F_GETFD) != -1; }

}  // namespace

int main(int argc, char** argv) {
    qrb::app::options opts;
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
    if (opts.png) return qrb::app::run_png(opts);
    if (opts.info) return qrb::app::run_info(opts);
    if (opts.files.empty()) return qrb::app::run_menu(opts.baud);
    if (opts.print || !isatty(STDOUT_FILENO)) return qrb::app::run_print(opts);
    if (qrb::app::for_browser(opts.files)) return qrb::app::run_browser(opts);
    return qrb::app::run_pager(opts);
}
