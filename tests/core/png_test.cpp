// Pictures of small canvases: their size in pixels and the colours of a few
// pixels of known glyphs, read back from the PNG; the encoder's rows and
// repeats read back; a picture taller than a million rows.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <span>
#include <vector>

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
    picture pic = decode(png);
    EXPECT_EQ(pic.error, "");
    return pic;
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


// What an encoder is told, step by step, and the rows it should give back.
struct encoder_script {
    uint32_t width;
    bool rgb;
    std::vector<std::vector<uint8_t>> expected;  // each row as given
    std::vector<std::function<bool(png_encoder&)>> steps;

    size_t row_bytes() const { return size_t{width} * (rgb ? 3 : 1); }
    std::vector<uint8_t> row_of(uint32_t seed) const {
        std::vector<uint8_t> row(row_bytes());
        uint32_t x = seed * 2654435761u + 1;
        for (size_t i = 0; i < row.size(); ++i) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            row[i] = static_cast<uint8_t>(x % (rgb ? 256 : 16));
        }
        return row;
    }
    void add(uint32_t seed, bool band_start = false) {
        std::vector<uint8_t> row = row_of(seed);
        expected.push_back(row);
        steps.push_back([row, band_start](png_encoder& png) { return png.add_row(row.data(), band_start); });
    }
    void repeat_row(int times = 1) {
        for (int i = 0; i < times; ++i) {
            expected.push_back(expected.back());
            steps.push_back([](png_encoder& png) { return png.repeat_row(); });
        }
    }
    void repeat_band(uint32_t rows, int times = 1) {
        for (int i = 0; i < times; ++i) {
            for (uint32_t r = 0; r < rows; ++r) expected.push_back(expected[expected.size() - rows]);
            steps.push_back([rows](png_encoder& png) { return png.can_repeat_band(rows) && png.repeat_band(rows); });
        }
    }
    // A band of `rows` rows: its start, then rows of its own with repeats.
    void band(uint32_t seed, uint32_t rows) {
        add(seed, true);
        for (uint32_t r = 1; r < rows; ++r) {
            if (r % 3 == 0) repeat_row();
            else add(seed + r);
        }
    }
};

std::string encoded(const encoder_script& script, std::string& error) {
    std::string png;
    png_sink sink = [&png](std::string_view bytes, std::string&) {
        png.append(bytes);
        return true;
    };
    std::vector<rgb> palette;
    for (int i = 0; i < 16; ++i) palette.push_back(palette_rgb(i));
    png_encoder encoder(sink, script.width, static_cast<uint32_t>(script.expected.size()),
                        script.rgb ? std::span<const rgb>() : std::span<const rgb>(palette));
    for (const auto& step : script.steps)
        if (!step(encoder)) break;
    if (encoder.ok()) encoder.finish();
    error = encoder.error();
    return png;
}

void expect_rows(const encoder_script& script, const std::string& what, size_t least_chunks = 1) {
    std::string error;
    std::string png = encoded(script, error);
    ASSERT_EQ(error, "") << what;
    png_reader::reader reader(png);
    ASSERT_TRUE(reader.ok()) << what << ": " << reader.error();
    EXPECT_EQ(reader.width(), script.width) << what;
    ASSERT_EQ(reader.height(), script.expected.size()) << what;
    EXPECT_EQ(reader.colour_type(), script.rgb ? 2 : 3) << what;
    EXPECT_GE(reader.idat_chunks(), least_chunks) << what;
    std::vector<rgb> pixels;
    for (size_t y = 0; y < script.expected.size(); ++y) {
        ASSERT_TRUE(reader.next_row(pixels)) << what << ", row " << y << ": " << reader.error();
        const std::vector<uint8_t>& row = script.expected[y];
        for (uint32_t x = 0; x < script.width; ++x) {
            rgb want = script.rgb ? rgb{row[3 * x], row[3 * x + 1], row[3 * x + 2]} : palette_rgb(row[x]);
            ASSERT_EQ(pixels[x], want) << what << ", row " << y << ", pixel " << x;
        }
    }
    EXPECT_TRUE(reader.ended_cleanly()) << what << ": " << reader.error();
}

TEST(PngEncoder, RowsAndRepeatsReadBack) {
    {
        encoder_script s{5, false, {}, {}};  // an odd width: half a byte left over
        s.add(1);
        s.add(1);  // the same row again, found by the encoder
        s.add(2);
        s.repeat_row(3);
        s.add(3, true);
        expect_rows(s, "palette, short repeats");
    }
    {
        encoder_script s{640, false, {}, {}};
        s.add(1);
        s.repeat_row(300);  // past the least that is written as back-references
        s.add(2);
        s.repeat_row(1000);
        s.add(3);
        expect_rows(s, "palette, long repeats of a row");
    }
    {
        encoder_script s{640, false, {}, {}};
        s.add(9);
        s.band(1, 16);
        s.repeat_band(16, 100);
        s.repeat_row(2);
        s.band(40, 16);
        s.repeat_band(16, 1);  // short: compressed as it is
        s.band(80, 16);
        s.repeat_band(16, 70);
        s.add(120);
        s.band(120, 16);  // its first row is the row above: still a row of its own
        s.repeat_band(16, 50);
        expect_rows(s, "palette, bands repeated");
    }
    {
        encoder_script s{7, true, {}, {}};
        s.band(5, 4);
        s.repeat_band(4, 1000);
        s.add(6);
        s.repeat_row(5000);
        s.band(7, 4);
        expect_rows(s, "RGB, repeats");
    }
    {
        encoder_script s{2001, false, {}, {}};
        for (uint32_t y = 0; y < 300; ++y) s.add(y * 31 + 3);
        expect_rows(s, "palette, many chunks", 2);
    }
}

TEST(PngEncoder, RowsMissingOrTooMany) {
    std::string png;
    png_sink sink = [&png](std::string_view bytes, std::string&) {
        png.append(bytes);
        return true;
    };
    std::vector<rgb> palette(16);
    std::vector<uint8_t> row(4, 1);
    {
        png_encoder encoder(sink, 4, 2, palette);
        EXPECT_FALSE(encoder.repeat_row());  // nothing to repeat yet
        EXPECT_FALSE(encoder.ok());
    }
    {
        png_encoder encoder(sink, 4, 2, palette);
        EXPECT_TRUE(encoder.add_row(row.data()));
        EXPECT_FALSE(encoder.can_repeat_band(2));
        EXPECT_FALSE(encoder.finish());
        EXPECT_EQ(encoder.error(), "the picture is missing rows");
    }
    {
        png_encoder encoder(sink, 4, 1, palette);
        EXPECT_TRUE(encoder.add_row(row.data()));
        EXPECT_FALSE(encoder.add_row(row.data()));
    }
    png_encoder none(sink, 0, 5, palette);
    EXPECT_FALSE(none.ok());
}

// The sink's reason is the picture's: a full disk stops it there.
TEST(PngEncoder, SinkStopsThePicture) {
    canvas art = drawn("\x1b[1;31mfull", 80);
    size_t taken = 0;
    png_sink sink = [&taken](std::string_view bytes, std::string& error) {
        taken += bytes.size();
        if (taken < 40) return true;
        error = "No space left on device";
        return false;
    };
    std::string error;
    EXPECT_FALSE(render_png(art, false, {"80x25", 8, 1}, sink, error));
    EXPECT_EQ(error, "No space left on device");
}

// A picture of more pixels than asked for is refused before a byte is
// written, saying how to ask for more.
TEST(Png, MorePixelsThanAllowed) {
    canvas art = drawn("two\r\nrows", 80);
    std::string png, error;
    png_options how{"80x25", 9, 2, 1440 * 64 - 1};
    EXPECT_FALSE(png_drawable(art, how, error));
    EXPECT_EQ(error, "the picture would be 1440 by 64 pixels, more than the 92159 that --max-pixels allows; "
                     "a larger --max-pixels draws it");
    EXPECT_FALSE(render_png(art, false, how, png, error));
    EXPECT_EQ(png, "");
    how.max_pixels += 1;
    EXPECT_TRUE(render_png(art, false, how, png, error)) << error;
    EXPECT_EQ(decode(png).width, 1440);
    EXPECT_EQ(png_options{}.max_pixels, 2147483647u);
}

// A canvas at its bound of 50 000 rows, drawn at scale 2, is a picture of
// 1 600 000 rows: more than the image library would make (it stopped at a
// million rows, after gigabytes). Read back whole, a row at a time.
TEST(PngEncoder, TallCanvasAtScaleTwo) {
    constexpr int rows = 50000;
    canvas art(4, rows);
    for (int r = 0; r < rows; ++r) {
        cell* row = art.row(r);
        row[0].ch = r % 1000 == 999 ? 0xDB : 'x';  // a full block now and then
        row[3].ch = static_cast<uint8_t>('0' + r % 7 / 6);
    }
    std::string png, error;
    ASSERT_TRUE(render_png(art, false, {"80x25", 8, 2}, png, error)) << error;
    png_reader::reader reader(png);
    ASSERT_TRUE(reader.ok()) << reader.error();
    ASSERT_EQ(reader.width(), 4 * 8 * 2);
    ASSERT_EQ(reader.height(), uint32_t{rows} * 16 * 2);
    std::vector<rgb> pixels;
    for (uint32_t y = 0; y < reader.height(); ++y) {
        ASSERT_TRUE(reader.next_row(pixels)) << "row " << y << ": " << reader.error();
        int text_row = static_cast<int>(y / 32);
        if (text_row % 1000 == 999) {
            ASSERT_EQ(pixels[5], palette_rgb(7)) << "row " << y;
        }
        ASSERT_EQ(pixels[20], palette_rgb(0)) << "row " << y;
    }
    EXPECT_TRUE(reader.ended_cleanly()) << reader.error();
}

}  // namespace
}  // namespace qrb
