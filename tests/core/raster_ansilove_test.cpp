// The raster and encoder draw pixel for pixel what libansilove draws from
// the same cells, in every font it has, both cell widths, scales 1 and 2,
// iCE on and off, with palette and 24-bit colours. Skipped, saying why,
// where the library cannot be loaded.
#include <gtest/gtest.h>

#include <string>

#include "core/ansilove_reference.h"
#include "core/png_reader.h"
#include "export/png.h"
#include "raster/library_fonts.h"

namespace qrb {
namespace {

// Every glyph in every attribute: glyph i in attribute i, 32 a row.
canvas every_glyph() {
    canvas art(32);
    for (int i = 0; i < 256; ++i) {
        cell& x = art.row(i / 32)[i % 32];
        x.ch = static_cast<uint8_t>(i);
        x.attr = static_cast<uint8_t>(i);
    }
    return art;
}

// Line-drawing glyphs and blocks in 24-bit colours beside palette ones,
// and a black given as 24 bits; no control codes, which a positioned ANSI
// stream cannot carry.
canvas direct_colours() {
    canvas art(16);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 16; ++c) {
            cell& x = art.row(r)[c];
            x.ch = static_cast<uint8_t>(0xB0 + r * 16 + c);
            x.attr = static_cast<uint8_t>(0x80 | (c << 4) | (15 - c));
            if ((r + c) % 3 != 0) {
                x.direct |= cell::direct_fg;
                x.fg_rgb = {static_cast<uint8_t>(16 * c + 20), static_cast<uint8_t>(200 - 40 * r), 99};
            }
            if ((r + c) % 2 != 0) {
                x.direct |= cell::direct_bg;
                x.bg_rgb = c == 5 ? rgb{0, 0, 0} : rgb{static_cast<uint8_t>(255 - 8 * c), 17, static_cast<uint8_t>(60 * r)};
            }
        }
    return art;
}

std::string ours(const canvas& art, const raster_style& style) {
    std::string png, error;
    png_sink sink = [&png](std::string_view bytes, std::string&) {
        png.append(bytes);
        return true;
    };
    EXPECT_TRUE(write_png(raster(art, style), sink, error)) << error;
    return png;
}

TEST(RasterAsAnsilove, PixelForPixel) {
    std::string why;
    if (!testing::ansilove_loaded(why)) GTEST_SKIP() << "libansilove not loaded, nothing to compare with: " << why;
    ASSERT_FALSE(library_fonts().empty());
    const canvas canvases[] = {every_glyph(), direct_colours()};
    int compared = 0;
    for (const canvas& art : canvases)
        for (const named_font& f : library_fonts())
            for (int bits : {8, 9})
                for (int scale : {1, 2})
                    for (bool ice : {false, true}) {
                        std::string what = std::string(f.name) + ", " + std::to_string(bits) + " bits, scale " +
                                           std::to_string(scale) + (ice ? ", iCE" : "") +
                                           (&art == &canvases[1] ? ", 24-bit" : "");
                        std::string theirs, error;
                        ASSERT_TRUE(testing::ansilove_png(art, ice, f.name, bits, scale, theirs, error)) << what << ": " << error;
                        raster_style style;
                        style.face = f.face;
                        style.bits = bits;
                        style.scale = scale;
                        style.ice = ice;
                        png_reader::picture want = png_reader::decode(theirs), got = png_reader::decode(ours(art, style));
                        ASSERT_EQ(want.error, "") << what;
                        ASSERT_EQ(got.error, "") << what;
                        ASSERT_EQ(got.width, want.width) << what;
                        ASSERT_EQ(got.height, want.height) << what;
                        for (size_t i = 0; i < want.pixels.size(); ++i)
                            ASSERT_EQ(got.pixels[i], want.pixels[i])
                                << what << ", pixel " << i % want.width << "," << i / want.width;
                        ++compared;
                    }
    EXPECT_EQ(compared, 2 * 8 * static_cast<int>(library_fonts().size()));
}

}  // namespace
}  // namespace qrb
