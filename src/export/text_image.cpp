/*
 * Turns a canvas into bytes for other art tools, in one of two forms. The BIN form copies each
 * cell's stored code and attribute and leaves out the canvas's look and any 24-bit colours, so a
 * caller can ask has_direct_colours first whether it would lose something. The ANSI form passes
 * each cell through shown_cell and writes colour sequences only where they are needed. Both walk
 * the cells row by row, keep no state between calls and treat bit 7 of the attribute alike.
 */
#include "export/text_image.h"

#include <algorithm>

#include "screen/palette.h"

namespace qrb {
namespace {

// At least 1, so with no rows the writers still read art.row(0).
int rows_of(const canvas& art) { return art.rows() > 0 ? art.rows() : 1; }

uint8_t kept_attribute(uint8_t attr, bool ice) { return ice ? attr : static_cast<uint8_t>(attr & 0x7F); }

void append_number(int n, std::string& out) { out += std::to_string(n); }

bool is_black(rgb c) { return c.r == 0 && c.g == 0 && c.b == 0; }

}  // namespace

bool has_direct_colours(const canvas& art) {
    if (art.look().recolours()) return true;
    for (int r = 0; r < art.rows(); ++r) {
        const cell* row = art.row(r);
        for (int c = 0; c < art.width(); ++c)
            if ((row[c].direct & (cell::direct_fg | cell::direct_bg)) != 0) return true;
    }
    return false;
}

std::string bin_image(const canvas& art, bool ice) {
    std::string out;
    const int rows = rows_of(art);
    // Two bytes a cell: 80 by 25 makes 4000.
    out.reserve(static_cast<size_t>(rows) * static_cast<size_t>(art.width()) * 2);
    for (int r = 0; r < rows; ++r) {
        const cell* row = art.row(r);
        for (int c = 0; c < art.width(); ++c) {
            out += static_cast<char>(row[c].cp437_code());
            out += static_cast<char>(kept_attribute(row[c].attr, ice));
        }
    }
    return out;
}

// ESC[0;...m sets the palette colours (1 for a bright text colour, 5 for a
// bright background under iCE), then ESC[1;R;G;Bt and ESC[0;R;G;Bt the
// 24-bit ones. A reader takes a 24-bit black for "none", so black is
// given as the palette's black instead.
std::string positioned_ansi(const canvas& art, bool ice) {
    std::string out;
    const int rows = rows_of(art);
    for (int r = 0; r < rows; ++r) {
        // The cursor is placed once a row, counting from 1; after that each cell must advance it
        // by exactly one column.
        out += "\x1b[";
        append_number(r + 1, out);
        out += ";1H";
        const cell* row = art.row(r);
        // No key is negative, so the first cell of a row sets its colours.
        int last = -1;
        for (int c = 0; c < art.width(); ++c) {
            const cell x = shown_cell(row[c], art.look(), ice);
            bool fg_direct = (x.direct & cell::direct_fg) && !is_black(x.fg_rgb);
            bool bg_direct = (x.direct & cell::direct_bg) && !is_black(x.bg_rgb);
            int key = (kept_attribute(x.attr, ice) << 8) | (x.direct & (cell::direct_fg | cell::direct_bg));
            if (key != last || fg_direct || bg_direct) {
                uint8_t attr = kept_attribute(x.attr, ice);
                // A 24-bit colour leaves 0 here, which is also how a 24-bit black gets drawn.
                // Otherwise attribute 0x9E under iCE gives text 14, background 1 and bright_bg.
                int fg = (x.direct & cell::direct_fg) ? 0 : attr & 15;
                int bg = (x.direct & cell::direct_bg) ? 0 : (attr >> 4) & 7;
                bool bright_bg = (x.direct & cell::direct_bg) == 0 && (attr & 0x80) != 0;
                out += "\x1b[0";
                if (fg >= 8) out += ";1";
                if (bright_bg) out += ";5";
                out += ";3";
                append_number(pc_to_ansi(fg & 7), out);
                out += ";4";
                append_number(pc_to_ansi(bg), out);
                out += 'm';
                if (fg_direct) {
                    out += "\x1b[1;";
                    out += std::to_string(x.fg_rgb.r) + ";" + std::to_string(x.fg_rgb.g) + ";" +
                           std::to_string(x.fg_rgb.b) + "t";
                }
                if (bg_direct) {
                    out += "\x1b[0;";
                    out += std::to_string(x.bg_rgb.r) + ";" + std::to_string(x.bg_rgb.g) + ";" +
                           std::to_string(x.bg_rgb.b) + "t";
                }
                // The key lacks the RGB values: a 24-bit black after a 24-bit red can have the
                // same key, and would stay red without this reset.
                last = fg_direct || bg_direct ? -1 : key;
            }
            uint8_t ch = x.cp437_code();
            bool special = ch == '\n' || ch == '\r' || ch == '\t' || ch == 0x1A || ch == 0x1B;
            out += static_cast<char>(special ? ' ' : ch);
        }
    }
    return out;
}

}  // namespace qrb
