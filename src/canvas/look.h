// What a picture needs besides its cells to be drawn as its file means it:
// the file's own palette and font, the font its SAUCE record names, and the
// code page its character codes are written in. A reader sets it; the text
// presenters use the palette and the code page, the picture export all of it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "screen/cell.h"
#include "screen/palette.h"

namespace qrb {

using palette16 = std::array<rgb, 16>;

// A font of the file's own: 8 pixels wide, `height` rows of one byte each
// per glyph (bit 7 the leftmost pixel), glyph after glyph.
struct art_font {
    std::vector<uint8_t> bitmap;
    int height = 0;
    int glyphs = 0;  // 256 or 512; 0 when the file has no font of its own
};

struct art_look {
    // The file's own colours for the 16 palette indexes; none for the PC
    // palette (a file that gives the PC palette itself has none either).
    std::optional<palette16> palette;
    art_font font;
    // The font the SAUCE record names ("IBM VGA 866", "Amiga Topaz 2"),
    // empty when it names none.
    std::string font_name;
    // The code page of the character codes: 437, or one of codepage.h's.
    int codepage = 437;

    bool own_font() const { return font.glyphs > 0; }
    // With 512 glyphs, bit 3 of the attribute picks the second 256 and
    // the text colour has only its low three bits.
    bool wide_charset() const { return font.glyphs == 512; }
    // Whether a cell is drawn any other way than its attribute says.
    bool recolours() const { return palette.has_value() || wide_charset(); }
};

// A palette given on the adapter's 0-63 scale, as files store it, brought
// to 0-255 the way the adapter's converter does (the top bits repeated).
inline uint8_t scale_63(uint8_t v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); }

// The PC palette itself, for telling a file's own from it.
palette16 pc_palette();

// The cell as the terminal and the picture are to show it: a colour given
// by index becomes the file's own 24-bit colour, and a 512-glyph font's
// bank bit leaves the text colour. Cells of a look that recolours nothing
// come back as they are.
cell shown_cell(const cell& c, const art_look& look, bool ice);

}  // namespace qrb
