// One character cell as any picture of this program holds it: the code
// page 437 code, the PC attribute, and, for art that gives them, 24-bit
// colours in place of the attribute's palette colours. A character that no
// code of the page shows (art written as UTF-8) is kept in the picture's
// own list of them, and the cell holds its number there.
#pragma once

#include <cstdint>
#include <type_traits>

#include "screen/palette.h"

namespace qrb {

struct cell {
    uint8_t ch = ' ';
    // PC attribute: bits 0-3 the text colour, 4-6 the background, bit 7
    // blink (or, where iCE colours are on, a bright background).
    uint8_t attr = 7;
    // Which colours come from fg_rgb and bg_rgb instead of the attribute.
    // A colour that is not direct keeps its rgb at zero, so that equal
    // looking cells compare equal.
    uint8_t direct = 0;
    rgb fg_rgb{};
    rgb bg_rgb{};

    static constexpr uint8_t direct_fg = 1;
    static constexpr uint8_t direct_bg = 2;
    // The cell shows the character numbered other() in its picture's list
    // (canvas::others()): ch is the number's low byte and direct's bits 3-7
    // its high bits, so that a cell stays nine bytes.
    static constexpr uint8_t other_glyph = 4;
    static constexpr int max_others = 1 << 13;

    bool is_other() const { return (direct & other_glyph) != 0; }
    int other() const { return ch | (direct >> 3) << 8; }
    // The code to draw where only code page 437 can be shown: '?' for
    // another character.
    uint8_t cp437_code() const { return is_other() ? static_cast<uint8_t>('?') : ch; }
    void set_other(int number) {
        ch = static_cast<uint8_t>(number & 0xFF);
        direct = static_cast<uint8_t>((direct & (direct_fg | direct_bg)) | other_glyph | ((number >> 8) << 3));
    }

    friend bool operator==(const cell&, const cell&) = default;
};

static_assert(sizeof(cell) == 9, "a cell is kept in nine bytes");
static_assert(std::is_trivially_copyable_v<cell> && std::is_aggregate_v<cell>,
              "cells are copied as bytes, into storage that copying brings to life");

}  // namespace qrb
