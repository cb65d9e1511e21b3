// Pictures of small canvases: their size in pixels and the colours of a few
// pixels of known glyphs, read back from the PNG.
#include <gtest/gtest.h>

#include "ansi/interpreter.h"
#include "core/png_reader.h"
#include "export/png.h"
#include "export/text_image.h"
#include "screen/palette.h"

namespace qrb {
namespace {

using png_reader::decode;
using png_reader::picture;

canvas drawn(const std::string& ansi, int width = 4, bool ice = false) {
    canvas art(width);
    ansi_interpreter in(art, ice);
    in.feed({reinterpret_cast<const uint8_t*>(ansi.data()), ansi.size()});
    return art;
}

picture png_of(const canvas& art, bool ice = false, png_options how = {"80x25", 8, 1}) {
    std::string png, error;
    EXPECT_TRUE(render_png(art, ice, how, png, error)) << error;
    return decode(png);
}

// A full block shows its text colour everywhere, a space its background.
TEST(Png, SizeAndColoursOfKnownGlyphs) {
    canvas art = drawn("\x1b[1;31m\xdb\x1b[0;44m \r\n\x1b[32;47m\xdb");
    picture pic = png_of(art);
    EXPECT_EQ(pic.width, 4 * 8);
    EXPECT_EQ(pic.height, 2 * 16);
    EXPECT_EQ(pic.at(3, 7), palette_rgb(12));   // bright red block
    EXPECT_EQ(pic.at(12, 7), palette_rgb(1));   // blue space
    EXPECT_EQ(pic.at(3, 16 + 7), palette_rgb(2));
    EXPECT_EQ(pic.at(20, 20), (rgb{0, 0, 0}));  // never written
}

TEST(Png, NineWideCellsAndScale) {
    canvas art = drawn("\xc4\xc4");  // line drawing reaches into the ninth column
    picture nine = png_of(art, false, {"80x25", 9, 1});
    EXPECT_EQ(nine.width, 4 * 9);
    picture twice = png_of(art, false, {"80x25", 8, 2});
    EXPECT_EQ(twice.width, 4 * 8 * 2);
    EXPECT_EQ(twice.height, 16 * 2);
    picture tall = png_of(art, false, {"80x50", 8, 1});
    EXPECT_EQ(tall.height, 8);
}

// The blink bit is a bright background with iCE, and plain without it.
TEST(Png, BlinkBitByIce) {
    canvas art = drawn("\x1b[5;44m ");
    EXPECT_EQ(png_of(art, true).at(3, 3), palette_rgb(9));
    EXPECT_EQ(png_of(art, false).at(3, 3), palette_rgb(1));
}

TEST(Png, TwentyFourBitColours) {
    canvas art = drawn("\x1b[1;10;200;30t\xdb\x1b[0;250;128;1t \x1b[0m\x1b[1;0;0;0t\x1b[47m\xdb");
    ASSERT_TRUE(has_direct_colours(art));
    picture pic = png_of(art);
    EXPECT_EQ(pic.at(2, 2), (rgb{10, 200, 30}));
    EXPECT_EQ(pic.at(8 + 2, 2), (rgb{250, 128, 1}));
    EXPECT_EQ(pic.at(16 + 2, 2), (rgb{0, 0, 0}));  // a 24-bit black is black
}

TEST(Png, EmptyCanvasIsOneBlankRow) {
    canvas art(80);
    picture pic = png_of(art);
    EXPECT_EQ(pic.width, 640);
    EXPECT_EQ(pic.height, 16);
}

TEST(Png, FontsByNameAndByRecord) {
    EXPECT_TRUE(png_font_known("topaz+"));
    EXPECT_FALSE(png_font_known("comic"));
    sauce record;
    record.data_type = 1;
    record.font = "IBM VGA50";
    record.flags = 0x04;
    png_options how = png_options_for({}, &record);
    EXPECT_EQ(how.font, "80x50");
    EXPECT_EQ(how.bits, 9);
    png_options asked = png_options_for({"topaz", 8, 1}, &record);
    EXPECT_EQ(asked.font, "topaz");
    EXPECT_EQ(asked.bits, 8);
    EXPECT_EQ(png_options_for({}, nullptr).font, "80x25");
}

// The cells' code page draws them in its own PC font: code 0x80 is A with
// a cedilla in 437, the Cyrillic A in 866.
TEST(Png, CodePageFont) {
    canvas art = drawn("\x80");
    picture plain = png_of(art);
    png_options cyrillic{"80x25", 8, 1};
    cyrillic.codepage = 866;
    picture russian = png_of(art, false, cyrillic);
    EXPECT_NE(plain.pixels, russian.pixels);
    cyrillic.codepage = 437;
    EXPECT_EQ(png_of(art, false, cyrillic).pixels, plain.pixels);
    cyrillic.codepage = 866;
    png_options amiga{"topaz", 8, 1};
    amiga.codepage = 866;  // a font asked for by name stays
    EXPECT_EQ(png_of(art, false, amiga).pixels, png_of(art, false, {"topaz", 8, 1}).pixels);
}

// A font of the file's own draws the glyphs, in its own palette: here 'A'
// is solid and every other glyph empty, 8 rows high.
TEST(Png, OwnFontAndPalette) {
    canvas art(2);
    art.row(0)[0] = cell{'A', 0x1e, 0, {}, {}};
    art.row(0)[1] = cell{'B', 0x1e, 0, {}, {}};
    std::vector<uint8_t> bitmap(256 * 8, 0);
    std::fill(bitmap.begin() + 8 * 'A', bitmap.begin() + 8 * 'A' + 8, 0xFF);
    art.look().font = {bitmap, 8, 256};
    palette16 colours = pc_palette();
    colours[14] = {255, 0, 0};
    colours[1] = {0, 255, 0};
    art.look().palette = colours;
    picture p = png_of(art);
    ASSERT_EQ(p.width, 16);
    ASSERT_EQ(p.height, 8);
    EXPECT_EQ(p.at(3, 4), (rgb{255, 0, 0}));   // the solid A in the file's colour 14
    EXPECT_EQ(p.at(11, 4), (rgb{0, 255, 0}));  // the empty B shows its colour 1
}

TEST(TextImage, BinPairsAndTheBlinkBit) {
    canvas art = drawn("\x1b[5;1;33;41mA", 2);
    std::string ice = bin_image(art, true), plain = bin_image(art, false);
    ASSERT_EQ(ice.size(), 4u);
    EXPECT_EQ(ice[0], 'A');
    EXPECT_EQ(static_cast<uint8_t>(ice[1]), 0xCE);
    EXPECT_EQ(static_cast<uint8_t>(plain[1]), 0x4E);
    EXPECT_EQ(ice.substr(2), std::string(" \x07", 2));
}

TEST(TextImage, PositionedAnsiHoldsNoControls) {
    canvas art(3);
    cell* row = art.row(0);
    row[0].ch = '\n';
    row[1].ch = 0x1b;
    row[2].ch = 'x';
    row[2].direct = cell::direct_fg;
    row[2].fg_rgb = {1, 2, 3};
    std::string ansi = positioned_ansi(art, false);
    EXPECT_EQ(ansi, "\x1b[1;1H\x1b[0;37;40m  \x1b[0;30;40m\x1b[1;1;2;3tx");
}

}  // namespace
}  // namespace qrb
