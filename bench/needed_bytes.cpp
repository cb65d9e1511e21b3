#include "needed_bytes.h"

#include <string>

#include "screen/cp437.h"
#include "screen/palette.h"

namespace qrb::bench {
namespace {

constexpr size_t csi_bytes = 2;  // ESC [

size_t digits(int n) { return std::to_string(n).size(); }

// ESC[H for the top left, ESC[rowH for a first column, ESC[row;colH else.
size_t position_bytes(int row, int col) {
    if (row == 1 && col == 1) return csi_bytes + 1;
    if (col == 1) return csi_bytes + digits(row) + 1;
    return csi_bytes + digits(row) + 1 + digits(col) + 1;
}

// A foreground and a background of one colour take the same bytes: 38 and
// 48, 30-37 and 40-47.
size_t colour_bytes(int colour, colourmode mode) {
    switch (mode) {
    case colourmode::truecolor: {
        rgb c = palette_rgb(colour);
        return std::string("38;2;").size() + digits(c.r) + 1 + digits(c.g) + 1 + digits(c.b);
    }
    case colourmode::cube256:
        return std::string("38;5;").size() + digits(cube_index(colour));
    case colourmode::ansi16:
        return 2;  // 30-37, 40-47 or 90-97
    }
    return 0;
}

// From an unknown attribute (`before` < 0) every part is named.
size_t sgr_bytes(int before, uint8_t attr, colourmode mode) {
    int fg = attr & 15, bg = (attr >> 4) & 7, blink = attr >> 7;
    bool known = before >= 0;
    size_t length = 0;
    int parts = 0;
    auto add = [&](size_t bytes) {
        length += bytes;
        ++parts;
    };
    if (!known ? blink != 0 : blink != (before >> 7)) add(blink != 0 ? 1 : 2);  // 5 or 25
    if (!known || fg != (before & 15)) add(colour_bytes(fg, mode));
    if (!known || bg != ((before >> 4) & 7)) add(colour_bytes(bg, mode));
    return csi_bytes + length + (parts - 1) + 1;
}

bool changed(const cell_grid* shown, const cell_grid& wanted, int at) {
    return shown == nullptr || (*shown)[at] != wanted[at] || (*shown)[at + 1] != wanted[at + 1];
}

}  // namespace

size_t needed_bytes(const cell_grid* shown, const cell_grid& wanted, colourmode mode) {
    size_t total = 0;
    int attr = -1;
    for (int row = 1; row <= screen_rows; ++row) {
        bool row_started = false;
        for (int col = 1; col <= screen_cols; ++col) {
            int at = 2 * (screen_cols * (row - 1) + (col - 1));
            if (!changed(shown, wanted, at)) continue;
            if (!row_started) total += position_bytes(row, col);
            row_started = true;
            if (wanted[at + 1] != attr) total += sgr_bytes(attr, wanted[at + 1], mode);
            attr = wanted[at + 1];
            total += cp437_utf8(wanted[at]).size();
        }
    }
    return total;
}

}  // namespace qrb::bench
