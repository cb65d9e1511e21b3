/*
 * Resets the screen, then pumps the file through one byte loop until an empty chunk.
 */
#include "viewer/viewansi.h"

#include "viewer/ansistate.h"

namespace qrb {

void viewansi(const char* ansifile, textscreen& screen, artfiles& files, keyboard& keys) {
    std::unique_ptr<artfile> ansi = files.open(ansifile);
    if (!ansi) return;

    screen._settextcolor(7);
    screen._setbkcolor(0);
    screen._clearscreen(0);
    screen._settextwindow(1, 1, 25, 80);
    screen._wrapon(1);

    // One state serves all chunks, since a sequence may span two.
    ansistate state(screen);
    for (auto chunk = ansi->read(); !chunk.empty(); chunk = ansi->read()) state.feed(chunk);

    screen._settextcolor(7);
    screen._setbkcolor(0);
    // Closes the file before the wait for a key.
    ansi.reset();
    keys.getch();
}

}  // namespace qrb
