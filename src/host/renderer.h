// Turns frames of cells into terminal output: the code page 437 glyph of
// each cell as UTF-8 in the PC palette (or the cell's own 24-bit colours),
// written only where the terminal shows something else, with the cursor
// left where the frame puts it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "screen/frame.h"
#include "screen/textscreen.h"

namespace qrb {

enum class colourmode : uint8_t { ansi16, cube256, truecolor };

// 24-bit when COLORTERM says truecolor or 24bit, the 256-colour cube when
// TERM names 256color, the 16 ANSI colours otherwise. Either may be null.
colourmode pick_colourmode(const char* term, const char* colorterm);

// Index of the 6x6x6 cube entry (16-231) nearest to a colour index.
int cube_index(int colour);
// The 256-colour entry (cube or grey ramp) nearest to a 24-bit colour.
int nearest_256(rgb c);
// The PC palette index (0-15) nearest to a 24-bit colour.
int nearest_pc(rgb c);

// The cells of the text screen as a frame, with the cursor at the text
// position.
void frame_of(const textscreen& screen, frame& out);

// The colours and blinking of a cell as the terminal is to show them.
struct style {
    bool blink = false;
    // A palette index 0-15, or -1 where the rgb gives the colour.
    int fg = 7, bg = 0;
    rgb fg_rgb{}, bg_rgb{};
    friend bool operator==(const style&, const style&) = default;
};

style style_of(const cell& c, bool ice);

// Appends the SGR parameters that set colour `index` (or the rgb when the
// index is -1) as text (ground 3) or background (ground 4), as the mode
// writes colours.
void append_colour(colourmode mode, int ground, int index, rgb value, std::string& out);

void append_number(int n, std::string& out);

// The colours a terminal is writing in, and the SGR sequence that takes it
// from them to a cell's: only the parts that change, and in full ("0;...")
// when they are not known.
class sgr_pen {
public:
    explicit sgr_pen(colourmode mode) : mode_(mode) {}
    void set(const style& s, std::string& out);
    // After a reset or anything else that leaves the colours unknown.
    void forget() { known_ = false; }
    bool known() const { return known_; }
    // Writing in this style needs no SGR.
    bool writes(const style& s) const { return known_ && s == current_; }

private:
    colourmode mode_;
    bool known_ = false;
    style current_;
};

class renderer {
public:
    explicit renderer(colourmode mode) : pen_(mode) {}

    // The terminal's contents are unknown (set-up, resume, resize): the next
    // frame clears it and writes every cell.
    void invalidate() { valid_ = false; }
    // Something else wrote to the terminal (a picture in pixels): the
    // cursor and the colours are no longer known, the cells still are.
    void cursor_moved() {
        row_ = col_ = -1;
        pen_.forget();
    }

    // The next frame shows rows top to bottom (from 1) moved up by n rows
    // (down for a negative n): the terminal scrolls them itself, and only
    // the rows that come in are written.
    void scroll(int top, int bottom, int n);

    // Appends one frame to out: what changed since the last frame, inside a
    // synchronized update. Nothing is appended when nothing changed and the
    // cursor stays.
    void render(const frame& f, std::string& out);
    void render(const textscreen& screen, std::string& out);

private:
    void emit_scroll(std::string& out);
    void move_to(int row, int col, std::string& out);
    bool rewrite_gap(const cell* cells, int row, int col, bool ice, std::string& out);
    bool others_changed(const std::vector<char32_t>* others) const;

    sgr_pen pen_;
    std::vector<cell> shown_;
    std::vector<bool> row_known_;  // false for a row that came in by a scroll
    int rows_ = 0, cols_ = 0;
    bool shown_ice_ = false;
    // The characters the shown cells marked other_glyph number: a copy,
    // since a list may be refilled in place, or another take its address.
    const std::vector<char32_t>* shown_list_ = nullptr;
    std::vector<char32_t> shown_others_;
    bool valid_ = false;
    bool cursor_visible_ = true;  // as the terminal was set up
    int row_ = -1, col_ = -1;     // the terminal's cursor, -1 unknown
    int scroll_top_ = 0, scroll_bottom_ = 0, scroll_by_ = 0;
    frame screen_frame_;          // for render(textscreen)
};

}  // namespace qrb
