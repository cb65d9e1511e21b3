#include "host/renderer.h"

#include <cstring>
#include <string_view>

#include "screen/cp437.h"
#include "screen/palette.h"

namespace qrb {
namespace {

constexpr std::string_view sync_begin = "\x1b[?2026h";
constexpr std::string_view sync_end = "\x1b[?2026l";
constexpr std::string_view reset_and_clear = "\x1b[0m\x1b[2J";

void append_number(int n, std::string& out) {
    char digits[12];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0);
    while (count > 0) out += digits[--count];
}

bool contains(const char* text, const char* word) {
    return text != nullptr && std::strstr(text, word) != nullptr;
}

int cube_level(int v) {
    // The cube's levels are 0, 95, 135, 175, 215 and 255.
    if (v < 48) return 0;
    if (v < 115) return 1;
    return (v - 35) / 40;
}

}  // namespace

colourmode pick_colourmode(const char* term, const char* colorterm) {
    if (colorterm != nullptr &&
        (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0))
        return colourmode::truecolor;
    if (contains(term, "256color")) return colourmode::cube256;
    return colourmode::ansi16;
}

int cube_index(int colour) {
    rgb c = palette_rgb(colour);
    return 16 + 36 * cube_level(c.r) + 6 * cube_level(c.g) + cube_level(c.b);
}

void renderer::render(const textscreen& screen, std::string& out) {
    size_t frame_start = out.size();
    out += sync_begin;
    if (!valid_) {
        out += reset_and_clear;
        attr_ = -1;
        row_ = -1;
    }
    const auto& cells = screen.cells();
    constexpr size_t row_bytes = 2 * screen_cols;
    for (int row = 1; row <= screen_rows; ++row) {
        // Most frames change a few rows: the others are passed over whole.
        size_t row_at = row_bytes * static_cast<size_t>(row - 1);
        if (valid_ && std::memcmp(&cells[row_at], &shown_[row_at], row_bytes) == 0) continue;
        for (int col = 1; col <= screen_cols; ++col) {
            int at = 2 * (screen_cols * (row - 1) + (col - 1));
            if (valid_ && cells[at] == shown_[at] && cells[at + 1] == shown_[at + 1]) continue;
            move_to(row, col, out);
            set_attribute(cells[at + 1], out);
            out += cp437_utf8(cells[at]);
            // At the last column the cursor stays put: auto-wrap is off.
            col_ = col < screen_cols ? col + 1 : -1;
        }
    }
    shown_ = cells;
    valid_ = true;
    move_to(screen.cursor_row(), screen.cursor_col(), out);
    if (out.size() == frame_start + sync_begin.size())
        out.resize(frame_start);  // nothing to show
    else
        out += sync_end;
}

// Absolute positions only, and a fresh one at the start of every row, so
// that neither the terminal's wrap nor a glyph it draws wider can shift a
// row.
void renderer::move_to(int row, int col, std::string& out) {
    if (row == row_ && col == col_) return;
    out += "\x1b[";
    append_number(row, out);
    out += ';';
    append_number(col, out);
    out += 'H';
    row_ = row;
    col_ = col;
}

void renderer::set_attribute(uint8_t attr, std::string& out) {
    if (attr == attr_) return;
    int fg = attr & 15, bg = (attr >> 4) & 7;
    bool blink = (attr & 0x80) != 0;
    bool known = attr_ >= 0;
    out += "\x1b[";
    size_t start = out.size();
    auto separate = [&] {
        if (out.size() > start) out += ';';
    };
    if (!known) out += '0';
    if (blink && (!known || !(attr_ & 0x80))) {
        separate();
        out += '5';
    } else if (!blink && known && (attr_ & 0x80)) {
        separate();
        out += "25";
    }
    if (!known || fg != (attr_ & 15)) {
        separate();
        append_colour(3, fg, out);
    }
    if (!known || bg != ((attr_ >> 4) & 7)) {
        separate();
        append_colour(4, bg, out);
    }
    out += 'm';
    attr_ = attr;
}

// ground 3 is the foreground, 4 the background.
void renderer::append_colour(int ground, int colour, std::string& out) const {
    switch (mode_) {
    case colourmode::truecolor: {
        rgb c = palette_rgb(colour);
        append_number(ground, out);
        out += "8;2;";
        append_number(c.r, out);
        out += ';';
        append_number(c.g, out);
        out += ';';
        append_number(c.b, out);
        break;
    }
    case colourmode::cube256:
        append_number(ground, out);
        out += "8;5;";
        append_number(cube_index(colour), out);
        break;
    case colourmode::ansi16: {
        // Bright foregrounds through 90-97, never through bold.
        int base = colour >= 8 ? ground * 10 + 60 : ground * 10;
        append_number(base + pc_to_ansi(colour & 7), out);
        break;
    }
    }
}

}  // namespace qrb
