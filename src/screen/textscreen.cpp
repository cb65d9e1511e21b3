#include "screen/textscreen.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace qrb {
namespace {

int16_t limit(int value, int low, int high) {
    return static_cast<int16_t>(std::clamp(value, low, high));
}

}  // namespace

textscreen::textscreen() { _setvideomode(3); }

void textscreen::set_defaults() {
    textcolor_ = 7;
    bkcolor_ = 0;
    top_ = 1;
    left_ = 1;
    bottom_ = screen_rows;
    right_ = screen_cols;
    row_ = 1;
    col_ = 1;
    wrap_ = true;
    update_attribute();
}

// Only 80x25 colour text exists here, whatever mode is asked for.
void textscreen::_setvideomode(int16_t) {
    set_defaults();
    _clearscreen(0);
}

void textscreen::_clearscreen(int16_t) {
    for (int row = 1; row <= screen_rows; ++row) blank_row(row, 1, screen_cols);
    row_ = 1;
    col_ = 1;
}

void textscreen::_settextwindow(int16_t r1, int16_t c1, int16_t r2, int16_t c2) {
    top_ = limit(std::min(r1, r2), 1, screen_rows);
    bottom_ = limit(std::max(r1, r2), 1, screen_rows);
    left_ = limit(std::min(c1, c2), 1, screen_cols);
    right_ = limit(std::max(c1, c2), 1, screen_cols);
    row_ = 1;
    col_ = 1;
}

void textscreen::_wrapon(int16_t on) { wrap_ = on != 0; }

void textscreen::_outtext(const char* text) {
    for (const char* p = text; *p != '\0'; ++p)
        if (!outbyte(static_cast<uint8_t>(*p))) break;
}

bool textscreen::outbyte(uint8_t byte) {
    if (byte == '\n') {
        newline();
    } else if (byte == '\r') {
        col_ = 1;
    } else {
        store(byte);
        if (col_ < window_cols()) {
            ++col_;
        } else if (wrap_) {
            wrap_past_last_column();
        } else {
            return false;
        }
    }
    return true;
}

// Scans and writes in one pass: art has runs of a few bytes between its
// sequences, and a separate scan would double the loop exits that the
// processor cannot foresee.
const uint8_t* textscreen::outtext_until(const uint8_t* p, const uint8_t* end, const std::array<bool, 256>& stop) {
    for (;;) {
        uint8_t* cell = &cells_[cell_offset(cursor_row(), cursor_col())];
        ptrdiff_t room = window_cols() - col_ + 1;
        const uint8_t* limit = p + std::min(room, end - p);
        const uint8_t* start = p;
        while (p < limit && !stop[*p]) {
            cell[0] = *p++;
            cell[1] = attr_;
            cell += 2;
        }
        ptrdiff_t written = p - start;
        if (written < room) {
            col_ = static_cast<int16_t>(col_ + written);
            return p;
        }
        if (!wrap_) {
            // Each later byte lands on the last column in turn.
            for (cell -= 2; p < end && !stop[*p]; ++p) cell[0] = *p;
            return p;
        }
        wrap_past_last_column();
    }
}

void textscreen::store(uint8_t byte) {
    int at = cell_offset(cursor_row(), cursor_col());
    cells_[at] = byte;
    cells_[at + 1] = attr_;
}

// The wrap rule: a character stored in the window's last column moves the
// position to the next row at once, so it never rests past that column. A
// full row followed by a line feed therefore leaves an empty row.
void textscreen::wrap_past_last_column() { newline(); }

void textscreen::newline() {
    col_ = 1;
    if (row_ < window_rows())
        ++row_;
    else
        scroll_window_up();
}

void textscreen::scroll_window_up() {
    int width = window_cols() * 2;
    if (width == screen_cols * 2 && window_rows() == screen_rows && deferring_ > 0) {
        // Row 1 is dropped and becomes the new bottom row.
        turned_rows_ = static_cast<int16_t>(turned_rows_ + 1 == screen_rows ? 0 : turned_rows_ + 1);
    } else if (width == screen_cols * 2) {
        put_rows_in_order();
        // Full-width rows are contiguous: one move for the whole window.
        std::memmove(&cells_[offset(top_, 1)], &cells_[offset(top_ + 1, 1)],
                     static_cast<size_t>(width * (bottom_ - top_)));
    } else {
        put_rows_in_order();
        for (int row = top_; row < bottom_; ++row)
            std::memmove(&cells_[offset(row, left_)], &cells_[offset(row + 1, left_)], width);
    }
    blank_row(bottom_, left_, right_);
}

void textscreen::blank_row(int row, int from_col, int to_col) {
    uint8_t attr = attr_;
    uint8_t* cell = &cells_[cell_offset(row, from_col)];
    for (int col = from_col; col <= to_col; ++col) {
        *cell++ = ' ';
        *cell++ = attr;
    }
}

void textscreen::put_rows_in_order() {
    if (turned_rows_ == 0) return;
    std::rotate(cells_.begin(), cells_.begin() + offset(turned_rows_ + 1, 1), cells_.end());
    turned_rows_ = 0;
}

}  // namespace qrb
