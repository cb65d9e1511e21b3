/*
 * Counts the bytes that take a terminal from one frame to the next. needed_bytes walks the wanted
 * frame against a terminal_view and adds up positions, colours and glyphs for the cells that
 * differ or are not known. needed_after_move does this for the frame as it stands and again for a
 * scrolled copy, and keeps the smaller sum.
 */
#include "needed_bytes.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "screen/cp437.h"

namespace qrb::bench {
namespace {

constexpr size_t csi_bytes = 2;  // ESC [

size_t digits(int n) { return std::to_string(n).size(); }

// ESC[H for the top left, ESC[rowH for a first column, ESC[row;colH else.
size_t position_bytes(int row, int col) {
    // Row 5 takes 4 bytes at column 1 (ESC[5H) and 7 at column 12 (ESC[5;12H).
    if (row == 1 && col == 1) return csi_bytes + 1;
    if (col == 1) return csi_bytes + digits(row) + 1;
    return csi_bytes + digits(row) + 1 + digits(col) + 1;
}

// The renderer's own spelling of a colour is the shortest the mode has:
// 38;2;r;g;b, 38;5;n, or 30-37, 90-97, 40-47, 100-107.
size_t colour_bytes(colourmode mode, int ground, int index, rgb value) {
    std::string text;
    append_colour(mode, ground, index, value, text);
    return text.size();
}

// From unknown colours (`before` null) every part is named.
size_t sgr_bytes(const style* before, const style& s, colourmode mode) {
    size_t length = 0;
    int parts = 0;
    auto add = [&](size_t bytes) {
        length += bytes;
        ++parts;
    };
    // With nothing known before, blink is named only when it is on, while both colours are always
    // added.
    if (before == nullptr ? s.blink : s.blink != before->blink) add(s.blink ? 1 : 2);  // 5 or 25
    if (before == nullptr || s.fg != before->fg || s.fg_rgb != before->fg_rgb)
        add(colour_bytes(mode, 3, s.fg, s.fg_rgb));
    if (before == nullptr || s.bg != before->bg || s.bg_rgb != before->bg_rgb)
        add(colour_bytes(mode, 4, s.bg, s.bg_rgb));
    // Adds the semicolons between parts and the final m: 31 and 44 together make ESC[31;44m, 2 + 4
    // + 1 + 1 = 8 bytes. At least one part must differ, or parts - 1 would be negative.
    return csi_bytes + length + static_cast<size_t>(parts - 1) + 1;
}

}  // namespace

terminal_view::terminal_view(const frame& shown)
    : cells_(shown), known_(static_cast<size_t>(shown.rows), true) {}

bool terminal_view::known(int row) const {
    return row >= 1 && row <= cells_.rows && known_[static_cast<size_t>(row - 1)];
}

void terminal_view::scroll(int top, int bottom, int n) {
    top = std::max(top, 1);
    bottom = std::min(bottom, cells_.rows);
    int moved = std::abs(n);
    for (int i = 0; i <= bottom - top; ++i) {
        // Up: row top+i gets row top+i+n; down: bottom-i gets bottom-i-n.
        int to = n > 0 ? top + i : bottom - i;
        // The loop runs so that each source row is read before it is overwritten. Up by 1 in rows
        // 1 to 24, row 1 takes row 2 first, and row 24 finds its source, 25, outside the region.
        int from = n > 0 ? to + moved : to - moved;
        bool inside = from >= top && from <= bottom;
        // A row that comes in keeps its old cells but is marked unknown, so needed_bytes does not
        // compare them.
        known_[static_cast<size_t>(to - 1)] = inside && known_[static_cast<size_t>(from - 1)];
        if (inside)
            std::copy_n(&cells_.at(from - 1, 0), cells_.cols, &cells_.at(to - 1, 0));
    }
}

void terminal_view::forget(int row) {
    if (row >= 1 && row <= cells_.rows) known_[static_cast<size_t>(row - 1)] = false;
}

size_t needed_bytes(const terminal_view& shown, const frame& wanted, colourmode mode) {
    // With another size every cell counts as changed, and shown is not read outside its bounds.
    bool same_size = shown.rows() == wanted.rows && shown.cols() == wanted.cols;
    size_t total = 0;
    style pen;
    bool pen_known = false;
    for (int row = 1; row <= wanted.rows; ++row) {
        bool known = same_size && shown.known(row);
        bool row_started = false;
        for (int col = 1; col <= wanted.cols; ++col) {
            const cell& c = wanted.at(row - 1, col - 1);
            if (known && shown.at(row, col) == c) continue;
            if (!row_started) total += position_bytes(row, col);
            row_started = true;
            style s = style_of(c, wanted.ice);
            // The pen carries over from row to row, so a new row in the same colours costs no SGR.
            if (!pen_known || !(s == pen)) total += sgr_bytes(pen_known ? &pen : nullptr, s, mode);
            pen = s;
            pen_known = true;
            total += cp437_utf8(c.ch).size();
        }
    }
    return total;
}

// Rows 1 to 24 by 1 take 7 + 3 + 3 = 13 bytes; by 3 the count is spelled out and they take 14.
size_t scroll_bytes(int top, int bottom, int n) {
    int moved = std::abs(n);
    size_t region = csi_bytes + digits(top) + 1 + digits(bottom) + 1;  // ESC[t;br
    size_t scroll = csi_bytes + (moved > 1 ? digits(moved) : 0) + 1;  // ESC[nS or ESC[nT
    return region + scroll + csi_bytes + 1;                              // ESC[r
}

size_t needed_after_move(const frame& shown, const frame& wanted, int top, int bottom, int n, colourmode mode) {
    terminal_view in_place(shown);
    // With few changed cells, writing them in place can cost less than the scroll and the row it
    // brings in.
    size_t least = needed_bytes(in_place, wanted, mode);
    if (n == 0) return least;
    terminal_view scrolled(shown);
    scrolled.scroll(top, bottom, n);
    return std::min(least, scroll_bytes(top, bottom, n) + needed_bytes(scrolled, wanted, mode));
}

}  // namespace qrb::bench
