// The file menu: the title picture with a ten-row list of names, the keys
// that move the highlight, Enter to view a file and Esc to leave.
#pragma once

#include <cstdint>

#include "menu/filelist.h"
#include "screen/keyboard.h"
#include "screen/textscreen.h"
#include "viewer/artfile.h"

namespace qrb {

inline constexpr int list_rows = 10;
inline constexpr int first_list_row = 12;
inline constexpr int list_col = 34;

struct menustate {
    int16_t startfile = 0;  // index of the name on the first list row
    int8_t pos = 0;         // highlighted list row, 0 to 9
    uint8_t key = 97;       // anything but Esc, so that the loop runs
    char ansifile[13] = {};
};

class filemenu {
public:
    filemenu(const filetable& table, textscreen& screen, keyboard& keys, artfiles& files)
        : table_(table), screen_(screen), keys_(keys), files_(files) {}

    // Sets up the screen and runs the key loop until Esc; the screen is
    // left cleared in light grey on black.
    void run();

    const menustate& state() const { return state_; }

    void putmatrix();
    void drawlist();

private:
    void enter();
    void extended(uint8_t scan);

    const filetable& table_;
    textscreen& screen_;
    keyboard& keys_;
    artfiles& files_;
    menustate state_;
};

}  // namespace qrb
