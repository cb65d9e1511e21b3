#include "screen/textscreen.h"

#include <algorithm>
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

void textscreen::outplain(const uint8_t* bytes, size_t count) {
    while (count > 0) {
        size_t room = static_cast<size_t>(window_cols() - col_ + 1);
        size_t length = std::min(count, room);
        uint8_t* cell = &cells_[offset(cursor_row(), cursor_col())];
        for (size_t i = 0; i < length; ++i) {
            cell[2 * i] = bytes[i];
            cell[2 * i + 1] = attr_;
        }
        bytes += length;
        count -= length;
        if (length < room) {
            col_ = static_cast<int16_t>(col_ + length);
        } else if (wrap_) {
            wrap_past_last_column();
        } else {
            // Each later byte lands on the last column in turn.
            if (count > 0) cell[2 * (length - 1)] = bytes[count - 1];
            return;
        }
    }
}

void textscreen::store(uint8_t byte) {
    int at = offset(cursor_row(), cursor_col());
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
    if (width == screen_cols * 2) {
        // Full-width rows are contiguous: one move for the whole window.
        std::memmove(&cells_[offset(top_, 1)], &cells_[offset(top_ + 1, 1)],
                     static_cast<size_t>(width * (bottom_ - top_)));
    } else {
        for (int row = top_; row < bottom_; ++row)
            std::memmove(&cells_[offset(row, left_)], &cells_[offset(row + 1, left_)], width);
    }
    blank_row(bottom_, left_, right_);
}

void textscreen::blank_row(int row, int from_col, int to_col) {
    uint8_t attr = attr_;
    for (int col = from_col; col <= to_col; ++col) {
        cells_[offset(row, col)] = ' ';
        cells_[offset(row, col) + 1] = attr;
    }
}

}  // namespace qrb
