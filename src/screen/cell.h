// One character cell as any picture of this program holds it: the code
// page 437 code, the PC attribute, and, for art that gives them, 24-bit
// colours in place of the attribute's palette colours.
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
    // looking cells compare equal. One more bit, set only in frames, says
    // that the code is of the frame's own code page rather than 437.
    uint8_t direct = 0;
    rgb fg_rgb{};
    rgb bg_rgb{};

    static constexpr uint8_t direct_fg = 1;
    static constexpr uint8_t direct_bg = 2;
    static constexpr uint8_t page_glyph = 4;

    friend bool operator==(const cell&, const cell&) = default;
};

static_assert(sizeof(cell) == 9, "a cell is kept in nine bytes");
static_assert(std::is_trivially_copyable_v<cell> && std::is_aggregate_v<cell>,
              "cells are copied as bytes, into storage that copying brings to life");

}  // namespace qrb
