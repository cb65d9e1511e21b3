// Turns the text screen into terminal output: the code page 437 glyph of
// each cell as UTF-8 in the PC palette, written only where the terminal
// shows something else, with the cursor left at the text position.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "screen/textscreen.h"

namespace qrb {

enum class colourmode : uint8_t { ansi16, cube256, truecolor };

// 24-bit when COLORTERM says truecolor or 24bit, the 256-colour cube when
// TERM names 256color, the 16 ANSI colours otherwise. Either may be null.
colourmode pick_colourmode(const char* term, const char* colorterm);

// Index of the 6x6x6 cube entry (16-231) nearest to a colour index.
int cube_index(int colour);

class renderer {
public:
    explicit renderer(colourmode mode) : mode_(mode) {}

    // The terminal's contents are unknown (set-up, resume, resize): the next
    // frame clears it and writes every cell.
    void invalidate() { valid_ = false; }

    // Appends one frame to out: what changed since the last frame, inside a
    // synchronized update. Nothing is appended when nothing changed and the
    // cursor stays.
    void render(const textscreen& screen, std::string& out);

private:
    void move_to(int row, int col, std::string& out);
    void set_attribute(uint8_t attr, std::string& out);
    void append_colour(int ground, int colour, std::string& out) const;

    colourmode mode_;
    std::array<uint8_t, cell_bytes> shown_{};
    bool valid_ = false;
    int attr_ = -1;               // the terminal's current attribute, -1 unknown
    int row_ = -1, col_ = -1;     // the terminal's cursor, -1 unknown
};

}  // namespace qrb
