// What the terminal is to show: a rectangle of cells from its top left
// corner, and where the cursor goes. The menu, the viewer and the pager all
// present through one of these.
#pragma once

#include <vector>

#include "screen/cell.h"

namespace qrb {

struct frame {
    int rows = 0;
    int cols = 0;
    std::vector<cell> cells;  // rows * cols, row by row
    int cursor_row = 1;       // from 1
    int cursor_col = 1;
    bool cursor_visible = true;
    // The attribute's bit 7 gives a bright background instead of blink.
    bool ice = false;
    // The characters that cells marked cell::other_glyph number, or null.
    const std::vector<char32_t>* others = nullptr;

    void resize(int r, int c) {
        rows = r;
        cols = c;
        cells.assign(static_cast<size_t>(r) * static_cast<size_t>(c), cell{});
    }
    cell& at(int row, int col) { return cells[static_cast<size_t>(row) * static_cast<size_t>(cols) + static_cast<size_t>(col)]; }
    const cell& at(int row, int col) const {
        return cells[static_cast<size_t>(row) * static_cast<size_t>(cols) + static_cast<size_t>(col)];
    }
};

}  // namespace qrb
