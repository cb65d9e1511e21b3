#include "app/menu_program.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "host/console.h"
#include "host/directory.h"
#include "host/hostfiles.h"
#include "host/terminal.h"
#include "menu/filelist.h"
#include "menu/filemenu.h"
#include "screen/textscreen.h"

namespace qrb::app {
namespace {

constexpr char banner[] = "\nqrbview 1.0 - ANSI art viewer, by the qrbview developers\n";

// Large, and alive until the program ends: kept out of the stack.
filetable files;
textscreen screen;

[[noreturn]] void no_files(const char* filetype) {
    // A terminal that cannot move its cursor gets the message alone.
    if (isatty(STDOUT_FILENO) && terminal::cursor_addressable(std::getenv("TERM"))) std::fputs("\x1b[H\x1b[2J", stdout);
    std::printf("\nNo %s files\n", filetype);
    std::exit(0);
}

}  // namespace

int run_menu(int baud) {
    directory dir;
    if (!dir.open()) {
        std::fprintf(stderr, "qrbview: cannot read the current directory: %s\n", std::strerror(errno));
        return 1;
    }
    char filetype[13] = "*.qrb";
    if (!buildfiles(files, dir, filetype)) no_files(filetype);

    if (!terminal::available()) {
        std::fputs("qrbview: needs a terminal\n", stderr);
        return 1;
    }
    console con(screen, pick_colourmode(std::getenv("TERM"), std::getenv("COLORTERM")));
    con.start();
    hostfiles art(dir, con, baud);
    filemenu menu(files, screen, con, art);
    menu.run();
    terminal::restore();
    std::fputs(banner, stdout);
    return 0;
}

}  // namespace qrb::app
