#include "host/renderer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "screen/cp437.h"
#include "screen/glyph.h"
#include "screen/palette.h"

namespace qrb {
namespace {

constexpr std::string_view sync_begin = "\x1b[?2026h";
constexpr std::string_view sync_end = "\x1b[?2026l";
constexpr std::string_view reset_and_clear = "\x1b[0m\x1b[2J";

bool contains(const char* text, const char* word) {
    return text != nullptr && std::strstr(text, word) != nullptr;
}

constexpr int cube_levels[6] = {0, 95, 135, 175, 215, 255};

int cube_level(int v) {
    if (v < 48) return 0;
    if (v < 115) return 1;
    return (v - 35) / 40;
}

int distance(rgb a, int r, int g, int b) {
    int dr = a.r - r, dg = a.g - g, db = a.b - b;
    return dr * dr + dg * dg + db * db;
}

}  // namespace

void append_number(int n, std::string& out) {
    char digits[12];
    char* end = digits + sizeof digits;
    char* first = end;
    do {
        *--first = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0);
    out.append(first, end);
}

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

// The nearer of the cube's entry and the grey ramp's (232-255: 8, 18, ...
// 238).
int nearest_256(rgb c) {
    int r = cube_level(c.r), g = cube_level(c.g), b = cube_level(c.b);
    int cube = 16 + 36 * r + 6 * g + b;
    int cube_distance = distance(c, cube_levels[r], cube_levels[g], cube_levels[b]);
    int mean = (c.r + c.g + c.b) / 3;
    int step = std::clamp((mean - 8 + 5) / 10, 0, 23);
    int grey = 8 + 10 * step;
    return distance(c, grey, grey, grey) < cube_distance ? 232 + step : cube;
}

int nearest_pc(rgb c) {
    int best = 0, best_distance = 1 << 30;
    for (int i = 0; i < 16; ++i) {
        rgb p = palette_rgb(i);
        int d = distance(c, p.r, p.g, p.b);
        if (d < best_distance) {
            best = i;
            best_distance = d;
        }
    }
    return best;
}

void frame_of(const textscreen& screen, frame& out) {
    if (out.rows != screen_rows || out.cols != screen_cols) out.resize(screen_rows, screen_cols);
    const auto& cells = screen.cells();
    for (size_t i = 0; i < out.cells.size(); ++i) {
        cell& c = out.cells[i];
        c.ch = cells[2 * i];
        c.attr = cells[2 * i + 1];
    }
    out.cursor_row = screen.cursor_row();
    out.cursor_col = screen.cursor_col();
    out.cursor_visible = true;
    out.ice = false;
}

style style_of(const cell& c, bool ice) {
    style s;
    bool high = (c.attr & 0x80) != 0;
    s.blink = high && !ice;
    if (c.direct & cell::direct_fg) {
        s.fg = -1;
        s.fg_rgb = c.fg_rgb;
    } else {
        s.fg = c.attr & 15;
    }
    if (c.direct & cell::direct_bg) {
        s.bg = -1;
        s.bg_rgb = c.bg_rgb;
    } else {
        s.bg = ((c.attr >> 4) & 7) | (high && ice ? 8 : 0);
    }
    return s;
}

namespace {

void append_colour_parameters(colourmode mode, int ground, int index, rgb value, std::string& out) {
    switch (mode) {
    case colourmode::truecolor: {
        rgb c = index >= 0 ? palette_rgb(index) : value;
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
        append_number(index >= 0 ? cube_index(index) : nearest_256(value), out);
        break;
    case colourmode::ansi16: {
        int colour = index >= 0 ? index : nearest_pc(value);
        // Bright colours through 90-97 and 100-107, never through bold.
        int base = colour >= 8 ? ground * 10 + 60 : ground * 10;
        append_number(base + pc_to_ansi(colour & 7), out);
        break;
    }
    }
}

// The palette's sixteen colours, text and background, in each mode: made
// once, since nearly every colour a picture sets is one of them.
struct palette_parameters {
    std::string text[3][2][16];
    palette_parameters() {
        for (int mode = 0; mode < 3; ++mode)
            for (int ground = 0; ground < 2; ++ground)
                for (int index = 0; index < 16; ++index)
                    append_colour_parameters(static_cast<colourmode>(mode), 3 + ground, index, {},
                                             text[mode][ground][index]);
    }
};

}  // namespace

void append_colour(colourmode mode, int ground, int index, rgb value, std::string& out) {
    static const palette_parameters palette;
    if (index >= 0 && index < 16 && (ground == 3 || ground == 4))
        out += palette.text[static_cast<int>(mode)][ground - 3][index];
    else
        append_colour_parameters(mode, ground, index, value, out);
}

void renderer::scroll(int top, int bottom, int n) {
    scroll_top_ = top;
    scroll_bottom_ = bottom;
    scroll_by_ = n;
}

void renderer::render(const textscreen& screen, std::string& out) {
    frame_of(screen, screen_frame_);
    render(screen_frame_, out);
}

// Whether cells shown with the last list could show other characters now:
// another list, or a character the list had is gone or different (a list
// refilled in place, or a new one at a freed one's address). A list that
// only grew leaves every shown cell as it was.
bool renderer::others_changed(const std::vector<char32_t>* others) const {
    if (others != shown_list_) return true;
    if (others == nullptr) return false;
    return others->size() < shown_others_.size() ||
           !std::equal(shown_others_.begin(), shown_others_.end(), others->begin());
}

void renderer::render(const frame& f, std::string& out) {
    size_t frame_start = out.size();
    out += sync_begin;
    // Another list of other characters gives the same cells other glyphs.
    if (valid_ && (f.rows != rows_ || f.cols != cols_ || f.ice != shown_ice_ || others_changed(f.others)))
        valid_ = false;
    if (!valid_) {
        out += reset_and_clear;
        pen_.forget();
        row_ = -1;
        rows_ = f.rows;
        cols_ = f.cols;
        shown_ice_ = f.ice;
        shown_list_ = f.others;
        shown_others_.clear();
        shown_.assign(f.cells.size(), cell{});
        row_known_.assign(static_cast<size_t>(f.rows), false);
    } else if (scroll_by_ != 0) {
        emit_scroll(out);
    }
    scroll_by_ = 0;
    // A list only grows while its picture is read: its new characters are
    // kept as they come.
    if (f.others != nullptr && f.others->size() > shown_others_.size())
        shown_others_.insert(shown_others_.end(), f.others->begin() + static_cast<long>(shown_others_.size()), f.others->end());
    if (f.cursor_visible != cursor_visible_) {
        out += f.cursor_visible ? "\x1b[?25h" : "\x1b[?25l";
        cursor_visible_ = f.cursor_visible;
    }
    for (int row = 1; row <= f.rows; ++row) {
        bool known = row_known_[static_cast<size_t>(row - 1)];
        const cell* cells = &f.cells[static_cast<size_t>(row - 1) * static_cast<size_t>(f.cols)];
        cell* shown = &shown_[static_cast<size_t>(row - 1) * static_cast<size_t>(f.cols)];
        // Most frames change a few rows: the others are passed over whole.
        if (known && std::memcmp(cells, shown, sizeof(cell) * static_cast<size_t>(f.cols)) == 0) continue;
        for (int col = 1; col <= f.cols; ++col) {
            const cell& c = cells[col - 1];
            if (known && c == shown[col - 1]) continue;
            if (!rewrite_gap(cells, row, col, f.ice, out)) move_to(row, col, out);
            pen_.set(style_of(c, f.ice), out);
            if (!c.is_other()) {
                out += cp437_utf8(c.ch);
                // At the last column the cursor stays put: auto-wrap is off.
                col_ = col < f.cols ? col + 1 : -1;
                shown[col - 1] = c;
                continue;
            }
            // Another character: a terminal may draw it wider than we
            // think, so the next cell is placed afresh. A wide one is
            // written with its right half; a half without it, or a wide
            // one cut by the edge, as a blank.
            bool half = is_right_half(c, f.others);
            bool whole = col < f.cols && !half && is_right_half(cells[col], f.others);
            if (half || (col == f.cols && wide_character(other_character(c, f.others)))) out += ' ';
            else append_glyph(c, f.others, out);
            col_ = -1;
            shown[col - 1] = c;
            if (whole) {
                shown[col] = cells[col];
                ++col;
            }
        }
        row_known_[static_cast<size_t>(row - 1)] = true;
    }
    valid_ = true;
    if (f.cursor_visible) move_to(f.cursor_row, f.cursor_col, out);
    if (out.size() == frame_start + sync_begin.size())
        out.resize(frame_start);  // nothing to show
    else
        out += sync_end;
}

// The scrolled rows move in shown_ as on the terminal; the rows that come
// in are blank there and written in full.
void renderer::emit_scroll(std::string& out) {
    int top = std::max(scroll_top_, 1), bottom = std::min(scroll_bottom_, rows_);
    int n = std::abs(scroll_by_);
    if (bottom - top + 1 <= n) return;  // everything comes in anew
    out += "\x1b[0m\x1b[";
    append_number(top, out);
    out += ';';
    append_number(bottom, out);
    out += 'r';
    out += "\x1b[";
    append_number(n, out);
    out += scroll_by_ > 0 ? 'S' : 'T';
    out += "\x1b[r";
    pen_.forget();
    row_ = col_ = -1;  // setting the region homes the cursor
    auto row_at = [&](int row) { return shown_.begin() + static_cast<std::ptrdiff_t>((row - 1) * cols_); };
    if (scroll_by_ > 0) {
        std::move(row_at(top + n), row_at(bottom + 1), row_at(top));
        for (int row = bottom - n + 1; row <= bottom; ++row) row_known_[static_cast<size_t>(row - 1)] = false;
    } else {
        std::move_backward(row_at(top), row_at(bottom - n + 1), row_at(bottom + 1));
        for (int row = top; row < top + n; ++row) row_known_[static_cast<size_t>(row - 1)] = false;
    }
}

// A few unchanged cells between the cursor and the next change are written
// again when that is shorter than moving past them, and needs no colour
// change: the row goes on as a run would.
bool renderer::rewrite_gap(const cell* cells, int row, int col, bool ice, std::string& out) {
    constexpr int longest_gap = 6;
    if (row != row_ || col_ < 1 || col <= col_ || col - col_ > longest_gap) return false;
    size_t glyph_bytes = 0;
    for (int c = col_; c < col; ++c) {
        if (!pen_.writes(style_of(cells[c - 1], ice)) || cells[c - 1].is_other()) return false;
        glyph_bytes += cp437_utf8(cells[c - 1].ch).size();
    }
    size_t jump = 3 + (col - col_ > 1) + (col - col_ >= 10);  // ESC [ n C
    if (glyph_bytes > jump) return false;
    for (int c = col_; c < col; ++c) out += cp437_utf8(cells[c - 1].ch);
    col_ = col;
    return true;
}

// An absolute position at the start of every row's changes, so that
// neither the terminal's wrap nor a glyph it draws wider can shift a row;
// further on in the same row, where the cells written so far have placed
// the cursor as surely as they placed each other, a shorter step forward.
void renderer::move_to(int row, int col, std::string& out) {
    if (row == row_ && col == col_) return;
    out += "\x1b[";
    if (row == row_ && col_ > 0 && col > col_) {
        if (col - col_ > 1) append_number(col - col_, out);
        out += 'C';
    } else {
        append_number(row, out);
        out += ';';
        append_number(col, out);
        out += 'H';
    }
    row_ = row;
    col_ = col;
}

void sgr_pen::set(const style& s, std::string& out) {
    if (known_ && s == current_) return;
    bool known = known_;
    out += "\x1b[";
    size_t start = out.size();
    auto separate = [&] {
        if (out.size() > start) out += ';';
    };
    if (!known) out += '0';
    if (s.blink && (!known || !current_.blink)) {
        separate();
        out += '5';
    } else if (!s.blink && known && current_.blink) {
        separate();
        out += "25";
    }
    if (!known || s.fg != current_.fg || s.fg_rgb != current_.fg_rgb) {
        separate();
        append_colour(mode_, 3, s.fg, s.fg_rgb, out);
    }
    if (!known || s.bg != current_.bg || s.bg_rgb != current_.bg_rgb) {
        separate();
        append_colour(mode_, 4, s.bg, s.bg_rgb, out);
    }
    out += 'm';
    current_ = s;
    known_ = true;
}

}  // namespace qrb
