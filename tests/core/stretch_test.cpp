// Pictures stretched for a 4:3 display, as a SAUCE record's aspect-ratio
// flag asks: which records ask for it, the picture's size and its blended
// rows, and the same pixels as libansilove's own stretch, where the
// library can be loaded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ansi/interpreter.h"
#include "core/ansilove_reference.h"
#include "core/png_reader.h"
#include "export/png.h"
#include "raster/library_fonts.h"

namespace qrb {
namespace {

canvas drawn(const std::string& ansi, int width) {
    canvas art(width);
    ansi_interpreter in(art, false);
    in.feed({reinterpret_cast<const uint8_t*>(ansi.data()), ansi.size()});
    return art;
}

// Only character data's "legacy" aspect ratio (bits 3-4 as 01) asks for
// the stretch; the square and reserved values, no flags, binary text and
// no record do not.
TEST(Stretch, WhichRecordsAskForIt) {
    struct {
        uint8_t data_type, flags;
        bool stretch;
    } const cases[] = {
        {1, 0x08, true},  {1, 0x0D, true},   // with iCE and 9-pixel letters
        {1, 0x00, false}, {1, 0x10, false}, {1, 0x18, false},
        {5, 0x08, false},                    // binary text is drawn square
        {2, 0x08, false},                    // a bitmap has no such flags
    };
    for (const auto& c : cases) {
        sauce record;
        record.data_type = c.data_type;
        record.flags = c.flags;
        EXPECT_EQ(png_options_for({}, &record).stretch, c.stretch)
            << "type " << int(c.data_type) << ", flags " << int(c.flags);
    }
    EXPECT_FALSE(png_options_for({}, nullptr).stretch);
    EXPECT_EQ(stretched_height(16), 21);
    EXPECT_EQ(stretched_height(32), 43);
    EXPECT_EQ(stretched_height(400), 540);
}

struct stretch_case {
    const char* what;
    std::string ansi;
    int columns;
    png_options how;
    int width, height;
    struct pixel {
        int x, y;
        rgb colour;
    };
    std::vector<pixel> pixels;
};

// A bright red block over a blue space: the rows where they meet are
// blends of the two, weighted by how much of each a row covers.
const std::string red_over_blue = "\x1b[1;31m\xdb\x1b[0;44m ";  // the block wraps
constexpr rgb red{255, 85, 85}, blue{0, 0, 170};

std::vector<stretch_case> cases() {
    png_options plain{"80x25", 8, 1};
    plain.stretch = true;
    png_options nine = plain, twice = plain, thrice = plain, half = plain;
    nine.bits = 9;
    twice.scale = 2;
    thrice.scale = 3;
    half.font = "80x50";
    return {
        {"one row", "\x1b[1;31m\xdb", 1, plain, 8, 21, {{0, 0, red}, {7, 20, red}}},
        {"two rows", red_over_blue, 1, plain, 8, 43,
         {{0, 0, red}, {3, 20, red}, {3, 21, {128, 43, 128}}, {3, 22, blue}, {7, 42, blue}}},
        {"nine wide", red_over_blue, 1, nine, 9, 43, {{8, 0, red}, {8, 21, {128, 43, 128}}}},
        {"scale 2", red_over_blue, 1, twice, 16, 86,
         {{15, 41, red}, {0, 42, {128, 43, 128}}, {15, 43, {128, 43, 128}}, {0, 44, blue}}},
        {"scale 3", red_over_blue, 1, thrice, 24, 129, {{0, 63, {128, 43, 128}}, {23, 65, {128, 43, 128}}}},
        {"80x50", red_over_blue, 1, half, 8, 21, {{0, 0, red}, {0, 20, blue}}},
        {"24-bit", "\x1b[1;10;200;30t\xdb\x1b[0;250;128;1t ", 1, plain, 8, 43,
         {{0, 0, {10, 200, 30}}, {0, 42, {250, 128, 1}}}},
        {"glyphs", "\x1b[1;33;45mqrb\xb0\xb1\xb2\x1b[0;36mview\xc4\xda", 6, nine, 54, 43, {}},
    };
}

// A tall canvas, whose row positions the reference computes in floats
// that no longer hold them exactly.
canvas tall() {
    canvas art(3, 400);
    for (int r = 0; r < 400; ++r)
        for (int c = 0; c < 3; ++c) {
            cell& x = art.row(r)[c];
            x.ch = static_cast<uint8_t>(r % 3 == c ? 0xDB : 'a' + (r + c) % 26);
            x.attr = static_cast<uint8_t>((r * 7 + c) % 128);
        }
    return art;
}

TEST(Stretch, SizesAndBlendedRows) {
    for (const stretch_case& c : cases()) {
        std::string png, error;
        ASSERT_TRUE(render_png(drawn(c.ansi, c.columns), false, c.how, png, error)) << c.what << ": " << error;
        png_reader::reader header(png);
        EXPECT_EQ(header.colour_type(), 2) << c.what << ": blended rows need RGB";
        png_reader::picture pic = png_reader::decode(png);
        ASSERT_EQ(pic.error, "") << c.what;
        EXPECT_EQ(pic.width, c.width) << c.what;
        ASSERT_EQ(pic.height, c.height) << c.what;
        for (const auto& p : c.pixels) EXPECT_EQ(pic.at(p.x, p.y), p.colour) << c.what << " at " << p.x << "," << p.y;
    }
}

// The record's flag reaches the picture: 43 rows where it asks for the
// stretch, 32 where it does not.
TEST(Stretch, RecordsFlagStretchesThePicture) {
    sauce record;
    record.data_type = 1;
    record.flags = 0x08;
    std::string png, error;
    canvas art = drawn(red_over_blue, 1);
    ASSERT_TRUE(render_png(art, false, png_options_for({}, &record), png, error)) << error;
    EXPECT_EQ(png_reader::decode(png).height, 43);
    record.flags = 0x10;
    ASSERT_TRUE(render_png(art, false, png_options_for({}, &record), png, error)) << error;
    EXPECT_EQ(png_reader::decode(png).height, 32);
}

// The allowance counts the stretched rows.
TEST(Stretch, MorePixelsThanAllowed) {
    png_options how{"80x25", 8, 1, 8 * 43 - 1};
    how.stretch = true;
    std::string error;
    EXPECT_FALSE(png_drawable(drawn(red_over_blue, 1), how, error));
    EXPECT_EQ(error, "the picture would be 8 by 43 pixels, more than the 343 that --max-pixels allows; "
                     "a larger --max-pixels draws it");
    how.max_pixels += 1;
    EXPECT_TRUE(png_drawable(drawn(red_over_blue, 1), how, error));
}

TEST(Stretch, PixelForPixelAsAnsilove) {
    std::string why;
    if (!testing::ansilove_loaded(why)) GTEST_SKIP() << "libansilove not loaded, nothing to compare with: " << why;
    std::vector<std::pair<std::string, canvas>> arts;
    for (const stretch_case& c : cases()) arts.emplace_back(c.what, drawn(c.ansi, c.columns));
    arts.emplace_back("400 rows", tall());
    int compared = 0;
    for (const auto& [what, art] : arts)
        for (const char* font : {"80x25", "80x50", "topaz"})
            for (int bits : {8, 9})
                for (int scale : {1, 2, 3}) {
                    std::string name = what + ", " + font + ", " + std::to_string(bits) + " bits, scale " +
                                       std::to_string(scale);
                    png_options how{font, bits, scale};
                    how.stretch = true;
                    std::string ours, theirs, error;
                    ASSERT_TRUE(render_png(art, false, how, ours, error)) << name << ": " << error;
                    const char* table = std::string_view(font) == "80x25"   ? "pc_80x25"
                                        : std::string_view(font) == "80x50" ? "pc_80x50"
                                                                            : "amiga_topaz_1200";
                    ASSERT_TRUE(testing::ansilove_png(art, false, table, bits, scale, theirs, error, true))
                        << name << ": " << error;
                    png_reader::picture want = png_reader::decode(theirs), got = png_reader::decode(ours);
                    ASSERT_EQ(want.error, "") << name;
                    ASSERT_EQ(got.error, "") << name;
                    ASSERT_EQ(got.width, want.width) << name;
                    ASSERT_EQ(got.height, want.height) << name;
                    for (size_t i = 0; i < want.pixels.size(); ++i)
                        ASSERT_EQ(got.pixels[i], want.pixels[i])
                            << name << ", pixel " << i % static_cast<size_t>(want.width) << ","
                            << i / static_cast<size_t>(want.width);
                    ++compared;
                }
    EXPECT_EQ(compared, static_cast<int>(arts.size()) * 3 * 2 * 3);
}

}  // namespace
}  // namespace qrb
