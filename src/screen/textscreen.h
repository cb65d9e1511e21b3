// The 80x25 colour text screen that the menu and the viewer draw on: cell
// memory, text position, colours, text window and line wrapping. No I/O; a
// host shows the cells and the cursor on a real terminal.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

    // Writes short text runs for a loop that writes many of them between
    // other work; see below.
    class run_writer;

    // While one is alive, scrolling the whole screen turns the rows round
    // in place instead of moving them all up: art that is longer than the
    // screen scrolls it at every line. The cells are put back in order when
    // the outermost one ends; until then cells() must not be used for their
    // order, the screen's other operations may.
    class deferred_scrolling {
    public:
        explicit deferred_scrolling(textscreen& screen) : screen_(screen) { ++screen_.deferring_; }
        ~deferred_scrolling() {
            if (--screen_.deferring_ == 0) screen_.put_rows_in_order();
        }
        deferred_scrolling(const deferred_scrolling&) = delete;
        deferred_scrolling& operator=(const deferred_scrolling&) = delete;

    private:
        textscreen& screen_;
    };

    // Cell memory: byte 2*(80*r + c) is the character of row r, column c
    // (from 0), the byte after it the attribute. Writes show at once and
    // change neither the position nor the colours.
    std::array<uint8_t, cell_bytes>& cells() { return cells_; }
    const std::array<uint8_t, cell_bytes>& cells() const { return cells_; }

    uint8_t char_at(int row, int col) const { return cells_[cell_offset(row, col)]; }
    uint8_t attr_at(int row, int col) const { return cells_[cell_offset(row, col) + 1]; }
    uint8_t attribute() const { return attr_; }

    // The cursor in screen rows and columns from 1, where the host shows it.
    int cursor_row() const { return top_ + row_ - 1; }
    int cursor_col() const { return left_ + col_ - 1; }

private:
    static int offset(int row, int col) { return 2 * (screen_cols * (row - 1) + (col - 1)); }
    // Where a cell is while the rows are turned round by turned_rows_.
    int cell_offset(int row, int col) const {
        int stored_row = row + turned_rows_;
        if (stored_row > screen_rows) stored_row -= screen_rows;
        return offset(stored_row, col);
    }
    void put_rows_in_order();
    int window_rows() const { return bottom_ - top_ + 1; }
    int window_cols() const { return right_ - left_ + 1; }
    void set_defaults();
    static int16_t text_colour(int16_t color);
    static int16_t back_colour(long color);
    static uint8_t attribute_of(int16_t text, int16_t back);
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
    int deferring_ = 0;  // deferred_scrolling objects alive
    int16_t turned_rows_ = 0;  // screen row 1 is stored as row 1 + turned_rows_
};

// The setters run for every colour and position sequence of a picture, so
// they are here for the compiler to inline.

inline int16_t textscreen::text_colour(int16_t color) { return (color >= 0 && color <= 31) ? color : 15; }

inline int16_t textscreen::back_colour(long color) { return static_cast<int16_t>(color & 7); }

// The text colour is 0 to 31, its bit 4 the blink bit.
inline uint8_t textscreen::attribute_of(int16_t text, int16_t back) {
    return static_cast<uint8_t>(((text & 16) << 3) | (back << 4) | (text & 15));
}

inline void textscreen::update_attribute() { attr_ = attribute_of(textcolor_, bkcolor_); }

inline void textscreen::_settextcolor(int16_t color) {
    textcolor_ = text_colour(color);
    update_attribute();
}

inline void textscreen::_setbkcolor(long color) {
    bkcolor_ = back_colour(color);
    update_attribute();
}

inline void textscreen::_settextposition(int16_t row, int16_t col) {
    row_ = static_cast<int16_t>(std::clamp<int>(row, 1, window_rows()));
    col_ = static_cast<int16_t>(std::clamp<int>(col, 1, window_cols()));
}

inline _rccoord textscreen::_gettextposition() const { return {row_, col_}; }

// Most text runs of art are a few bytes between two control sequences. A
// run writer keeps the cell of the text position, the column and the
// colour in registers, where the screen's own members would be read again
// after every cell stored (a byte store may alias them). It stores the
// column back after each run, so the screen's position stays true; after
// anything else has moved the position or changed the colours, call
// reposition() or recolour(), or change the colours through the writer.
class textscreen::run_writer {
public:
    explicit run_writer(textscreen& screen) : screen_(screen) { reposition(); }

    void reposition() {
        cell_ = &screen_.cells_[static_cast<size_t>(screen_.cell_offset(screen_.cursor_row(), screen_.cursor_col()))];
        col_ = screen_.col_;
        past_last_col_ = screen_.window_cols() + 1;
        recolour();
    }

    void recolour() { use_attribute(screen_.attr_); }

    // As _settextcolor(text) and then _setbkcolor(back), with the
    // attribute worked out once.
    void set_colours(int16_t text, long back) {
        int16_t text_colour = textscreen::text_colour(text);
        int16_t back_colour = textscreen::back_colour(back);
        uint8_t attribute = attribute_of(text_colour, back_colour);
        screen_.textcolor_ = text_colour;
        screen_.bkcolor_ = back_colour;
        screen_.attr_ = attribute;
        use_attribute(attribute);
    }

    // Writes the n bytes from p on (n up to 16, none of them a line feed or
    // carriage return) as outbyte would, when they end before the window's
    // last column and the 16 cells from the position are on the screen;
    // otherwise writes nothing and returns false. An empty run is always
    // written. 16 bytes from p must be readable.
    bool write(const uint8_t* p, int n);

    // Writes 16 bytes as write() does, but never with wrapping off: there a
    // run that reaches the last column leaves the position where the run
    // began, so a long run must be written in one piece.
    bool write_block(const uint8_t* p) { return screen_.wrap_ && write(p, block); }

private:
    void use_attribute(uint8_t attribute) {
#if defined(__SSE2__)
        attrs_ = _mm_set1_epi8(static_cast<char>(attribute));
#else
        attr_ = attribute;
#endif
    }

    static constexpr int block = 16;              // bytes of text at most
    static constexpr int block_bytes = 2 * block;  // their cells

    textscreen& screen_;
    uint8_t* cell_;
    int col_;
    int past_last_col_;
#if defined(__SSE2__)
    __m128i attrs_;
#else
    uint8_t attr_;
#endif
};

// The cells are written as two fixed-size blocks, the cells past the run
// put back as they were, so that no loop ends at a length the processor
// cannot foresee.
inline bool textscreen::run_writer::write(const uint8_t* p, int n) {
    if (col_ + n >= past_last_col_) return false;
    if (cell_ > &screen_.cells_[cell_bytes - block_bytes]) return n == 0;  // nothing to write is written
#if defined(__SSE2__)
    // From 32 - k on, the first k of 32 bytes set.
    alignas(64) static constexpr uint8_t first_bytes[2 * block_bytes] = {
        255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
        255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    const __m128i* written = reinterpret_cast<const __m128i*>(first_bytes + block_bytes - 2 * n);
    __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i pairs[2] = {_mm_unpacklo_epi8(chars, attrs_), _mm_unpackhi_epi8(chars, attrs_)};
    __m128i* cells = reinterpret_cast<__m128i*>(cell_);
    for (int half = 0; half < 2; ++half) {
        __m128i old = _mm_loadu_si128(cells + half);
        __m128i changes = _mm_and_si128(_mm_xor_si128(old, pairs[half]), _mm_loadu_si128(written + half));
        _mm_storeu_si128(cells + half, _mm_xor_si128(old, changes));
    }
#else
    for (int i = 0; i < n; ++i) {
        cell_[2 * i] = p[i];
        cell_[2 * i + 1] = attr_;
    }
#endif
    cell_ += 2 * n;
    col_ += n;
    screen_.col_ = static_cast<int16_t>(col_);
    return true;
}

}  // namespace qrb
