// The 80x25 colour text screen that the menu and the viewer draw on: cell
// memory, text position, colours, text window and line wrapping. No I/O; a
// host shows the cells and the cursor on a real terminal.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace qrb {

inline constexpr int screen_rows = 25;
inline constexpr int screen_cols = 80;
inline constexpr int cell_bytes = screen_rows * screen_cols * 2;  // 4000

// A text position, counted from 1 at the top left of the text window.
struct _rccoord {
    int16_t row;
    int16_t col;
};

class textscreen {
public:
    textscreen();

    void _setvideomode(int16_t mode);
    void _clearscreen(int16_t area);
    void _settextwindow(int16_t r1, int16_t c1, int16_t r2, int16_t c2);
    void _wrapon(int16_t on);
    void _settextcolor(int16_t color);
    void _setbkcolor(long color);
    void _settextposition(int16_t row, int16_t col);
    _rccoord _gettextposition() const;
    void _outtext(const char* text);

    // One byte of output, as _outtext handles each byte of its string; a
    // zero byte is a character here, not an end. Returns false when the
    // rest of a string would be dropped (wrapping off, last column).
    bool outbyte(uint8_t byte);

    // Writes the bytes from p on as outbyte would, up to the first byte that
    // `stop` marks or the end, and returns where it stopped. `stop` must
    // mark line feeds and carriage returns.
    const uint8_t* outtext_until(const uint8_t* p, const uint8_t* end, const std::array<bool, 256>& stop);

    // Cell memory: byte 2*(80*r + c) is the character of row r, column c
    // (from 0), the byte after it the attribute. Writes show at once and
    // change neither the position nor the colours.
    std::array<uint8_t, cell_bytes>& cells() { return cells_; }
    const std::array<uint8_t, cell_bytes>& cells() const { return cells_; }

    uint8_t char_at(int row, int col) const { return cells_[offset(row, col)]; }
    uint8_t attr_at(int row, int col) const { return cells_[offset(row, col) + 1]; }
    uint8_t attribute() const { return attr_; }

    // The cursor in screen rows and columns from 1, where the host shows it.
    int cursor_row() const { return top_ + row_ - 1; }
    int cursor_col() const { return left_ + col_ - 1; }

private:
    static int offset(int row, int col) { return 2 * (screen_cols * (row - 1) + (col - 1)); }
    int window_rows() const { return bottom_ - top_ + 1; }
    int window_cols() const { return right_ - left_ + 1; }
    void set_defaults();
    void update_attribute();
    void store(uint8_t byte);
    void wrap_past_last_column();
    void newline();
    void scroll_window_up();
    void blank_row(int row, int from_col, int to_col);

    std::array<uint8_t, cell_bytes> cells_{};
    int16_t textcolor_ = 7;
    int16_t bkcolor_ = 0;
    uint8_t attr_ = 7;  // made from the two colours
    int16_t top_ = 1, left_ = 1, bottom_ = screen_rows, right_ = screen_cols;
    int16_t row_ = 1, col_ = 1;  // inside the window
    bool wrap_ = true;
};

// The setters run for every colour and position sequence of a picture, so
// they are here for the compiler to inline.

inline void textscreen::update_attribute() {
    int blink = textcolor_ >= 16 ? 0x80 : 0;
    attr_ = static_cast<uint8_t>(blink | (bkcolor_ << 4) | (textcolor_ & 15));
}

inline void textscreen::_settextcolor(int16_t color) {
    textcolor_ = (color >= 0 && color <= 31) ? color : 15;
    update_attribute();
}

inline void textscreen::_setbkcolor(long color) {
    bkcolor_ = static_cast<int16_t>(color & 7);
    update_attribute();
}

inline void textscreen::_settextposition(int16_t row, int16_t col) {
    row_ = static_cast<int16_t>(std::clamp<int>(row, 1, window_rows()));
    col_ = static_cast<int16_t>(std::clamp<int>(col, 1, window_cols()));
}

inline _rccoord textscreen::_gettextposition() const { return {row_, col_}; }

}  // namespace qrb
