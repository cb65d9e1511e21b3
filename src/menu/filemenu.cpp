/*
 * Runs the file list's key loop: Enter shows the highlighted name in the viewer, and an extended
 * key moves the highlight or scrolls the list. Drawing, opening and moving share one state, in
 * which the highlighted name is table entry startfile + pos. The picture is copied over the
 * screen's cells, so the list has to be drawn after it.
 */
#include "menu/filemenu.h"

#include <cstring>

#include "menu/matrix.h"
#include "viewer/viewansi.h"

namespace qrb {
namespace {

constexpr char blank_row[] = "            ";  // the list's 12 columns

}  // namespace

void filemenu::run() {
    screen_._setvideomode(3);
    screen_._clearscreen(0);
    putmatrix();
    drawlist();

    while (state_.key != key_esc) {
        state_.key = keys_.getch();
        if (state_.key == key_enter) {
            enter();
        } else if (state_.key == key_extended) {
            state_.key = keys_.getch();
            extended(state_.key);
            drawlist();
        }
    }

    screen_._settextcolor(7);
    screen_._setbkcolor(0);
    screen_._clearscreen(0);
}

void filemenu::putmatrix() { std::memcpy(screen_.cells().data(), MATRIX, sizeof MATRIX); }

// Only the characters of the highlighted name carry the highlight colours;
// rows past the end of the table stay blank.
void filemenu::drawlist() {
    for (int i = 0; i < list_rows; ++i) {
        auto row = static_cast<int16_t>(first_list_row + i);
        screen_._settextcolor(7);
        screen_._setbkcolor(0);
        screen_._settextposition(row, list_col);
        // Blanks go first, so that a short name leaves nothing of a longer one in the row.
        screen_._outtext(blank_row);
        if (state_.startfile + i < table_.amtfiles) {
            if (i == state_.pos) {
                screen_._settextcolor(12);
                screen_._setbkcolor(4);
            }
            screen_._settextposition(row, list_col);
            screen_._outtext(table_.files[state_.startfile + i]);
        }
    }
}

void filemenu::enter() {
    std::memcpy(state_.ansifile, table_.files[state_.pos + state_.startfile], sizeof state_.ansifile);
    state_.ansifile[sizeof state_.ansifile - 1] = '\0';
    viewansi(state_.ansifile, screen_, files_, keys_);
    // The viewer was given the same screen, so picture and list are put back; startfile and pos
    // still mark the same name.
    putmatrix();
    drawlist();
}

void filemenu::extended(uint8_t scan) {
    // Keeps startfile + pos inside the table. With 12 names, startfile 0 and pos 9, Down scrolls
    // to startfile 1, then 2; there 9 + 2 + 1 is not below 12, and Down does nothing.
    bool another_below = state_.pos + state_.startfile + 1 < table_.amtfiles;
    if (scan == scan_up) {
        if (state_.pos != 0)
            --state_.pos;
        else if (state_.startfile != 0)
            --state_.startfile;
    } else if (scan == scan_down) {
        if (state_.pos != list_rows - 1 && another_below)
            ++state_.pos;
        else if (state_.startfile != max_files - 1 && another_below)
            ++state_.startfile;
    }
}

}  // namespace qrb
