// A text-mode bitmap font: each glyph `height` rows of eight pixels, one
// byte a row with the leftmost pixel in bit 7, the glyphs one after the
// other. The PC fonts have 256 glyphs; a font of 512 (as XBin files carry)
// is drawn with the attribute's bit 3 choosing the second 256.
#pragma once

#include <cstdint>

namespace qrb {

struct font {
    int height = 16;                  // pixel rows a glyph, 1 to 32
    int glyphs = 256;                 // 256 or 512
    const unsigned char* bitmap = nullptr;  // glyphs * height bytes

    static constexpr int max_height = 32;
};

}  // namespace qrb
