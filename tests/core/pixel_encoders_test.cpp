// The pictures the pager sends, decoded back by the decoders of
// core/pixel_decoders.h and held to what --png draws of the same canvas:
// kitty pixel for pixel, sixel within 1/255 a channel (its registers are
// percentages); for whole pictures, windows of them, tiles and pieces.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ansi/interpreter.h"
#include "app/pixel_view.h"
#include "core/pixel_decoders.h"
#include "core/png_reader.h"
#include "export/png.h"
#include "pixels/kitty.h"
#include "pixels/kitty_painter.h"
#include "pixels/picture.h"
#include "pixels/sixel.h"
#include "pixels/sixel_painter.h"
#include "raster/library_fonts.h"

namespace qrb {
namespace {

using testing::pixel_terminal;
using testing::rgb_image;

canvas drawn(const std::string& ansi, int width = 80) {
    canvas art(width);
    ansi_interpreter in(art, false);
    in.feed({reinterpret_cast<const uint8_t*>(ansi.data()), ansi.size()});
    return art;
}

// Every colour on every background, line drawing, and rows enough to be
// tall; with true, 24-bit colours too.
canvas sample_art(int rows, bool direct = false, int width = 80) {
    std::string ansi;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < 20; ++c) {
            int fg = (r + c) % 8, bg = (r * 3 + c) % 8;
            ansi += "\x1b[" + std::string((r + c) % 2 ? "1;" : "0;") + "3" + std::to_string(fg) + ";4" + std::to_string(bg) + "m";
            ansi += static_cast<char>("\xc4\xdb\xb0\xb1\xb2" "Ab9\xcd"[(r * 7 + c) % 9]);
        }
        if (direct) ansi += "\x1b[38;2;" + std::to_string(r * 9 % 256) + ";17;200m\xdb\x1b[48;2;1;2;3mz";
        ansi += "\r\n";
    }
    return drawn(ansi, width);
}

png_reader::picture png_of(const canvas& art, const png_options& how) {
    std::string png, error;
    EXPECT_TRUE(render_png(art, false, how, png, error)) << error;
    return png_reader::decode(png);
}

bool have_fonts() { return !library_fonts().empty(); }

pixel_picture picture_of(const canvas& art, const png_options& how) {
    raster_style style;
    std::string error;
    EXPECT_TRUE(png_style(art, false, how, style, error)) << error;
    return pixel_picture(art, style, how.stretch);
}

// Channels apart by at most `slack`, over the window at (left, top) of
// the screen against (x, y) of the picture; the number of pixels that are
// not, and the first of them in `where`.
int differences(const rgb_image& screen, int left, int top, const png_reader::picture& png, int x, int y, int w, int h,
                int slack, std::string& where) {
    int count = 0;
    for (int dy = 0; dy < h; ++dy)
        for (int dx = 0; dx < w; ++dx) {
            rgb a = screen.at(left + dx, top + dy), b = png.at(x + dx, y + dy);
            if (std::abs(a.r - b.r) > slack || std::abs(a.g - b.g) > slack || std::abs(a.b - b.b) > slack) {
                if (count++ == 0)
                    where = "at " + std::to_string(x + dx) + "," + std::to_string(y + dy) + ": " + std::to_string(a.r) +
                            "," + std::to_string(a.g) + "," + std::to_string(a.b) + " for " + std::to_string(b.r) +
                            "," + std::to_string(b.g) + "," + std::to_string(b.b);
            }
        }
    return count;
}

TEST(PixelEncoders, Base64) {
    std::string out;
    const uint8_t bytes[] = {'M', 'a', 'n', 'M', 'a', 'M'};
    append_base64(bytes, 6, out);
    append_base64(bytes, 5, out);
    append_base64(bytes, 4, out);
    EXPECT_EQ(out, "TWFuTWFNTWFuTWE=TWFuTQ==");
}

// Every value comes back as near as a percentage can bring it, within
// 1/255, in a terminal that takes a register's percentage back to 0-255
// cutting the fraction off, as xterm and mlterm do.
TEST(PixelEncoders, SixelRegistersComeBackWithinOne) {
    auto truncated = [](int percent) { return percent * 255 / 100; };
    for (int v = 0; v < 256; ++v) {
        int best = 255;
        for (int p = 0; p <= 100; ++p) best = std::min(best, std::abs(truncated(p) - v));
        const int percent = sixel_percent(static_cast<uint8_t>(v));
        ASSERT_GE(percent, 0);
        ASSERT_LE(percent, 100);
        EXPECT_EQ(std::abs(truncated(percent) - v), best) << v;
        EXPECT_LE(best, 1);
        EXPECT_EQ(sixel_value(percent), truncated(percent)) << v;
    }
    EXPECT_EQ(sixel_value(sixel_percent(0x55)), 0x54);
    EXPECT_EQ(sixel_value(sixel_percent(0xAA)), 0xAA);
    EXPECT_EQ(sixel_value(sixel_percent(0xFF)), 0xFF);
    EXPECT_EQ(sixel_value(sixel_percent(0)), 0);
}

// A picture whose height is no multiple of six ends in a short band, and
// that band names only its own rows: xterm draws every row of the six a
// band's bits name, past the height the picture declares, so a bit for a
// row below would leave a strip of the band before under the picture.
TEST(PixelEncoders, SixelShortLastBandCarriesOnlyItsRows) {
    for (int height : {1, 5, 6, 7, 10, 11, 12, 13, 17}) {
        SCOPED_TRACE(height);
        constexpr int width = 7;
        std::string out;
        sixel_image image(width, height, out);
        std::vector<uint8_t> row(width * 3);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                row[static_cast<size_t>(x) * 3] = static_cast<uint8_t>(y * 10);
                row[static_cast<size_t>(x) * 3 + 1] = static_cast<uint8_t>(255 - x * 20);
                row[static_cast<size_t>(x) * 3 + 2] = static_cast<uint8_t>(y % 2 ? 255 : 0);
            }
            image.add_row(row.data());
        }
        image.finish();
        testing::pixel_terminal term(2, 2, 10, 20);
        term.feed(out);
        EXPECT_EQ(term.errors(), std::vector<std::string>{});
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < width; ++x) {
                ASSERT_EQ(term.drawn(x, y), y < height) << x << "," << y;
                if (y < height) {
                    EXPECT_LE(std::abs(term.screen().at(x, y).r - y * 10), 1);
                }
            }
    }
}

// A whole picture, uploaded in chunks, deflated, placed whole.
TEST(PixelEncoders, KittyUploadIsThePngPixelForPixel) {
    if (!have_fonts()) GTEST_SKIP() << "built without libansilove's fonts";
    struct upload_case {
        const char* what;
        canvas art;
        png_options how;
    };
    upload_case cases[] = {
        {"80x25", sample_art(30), {"80x25", 8, 1}},
        {"9-pixel cells at scale 2", sample_art(12), {"80x25", 9, 2}},
        {"24-bit colours, topaz", sample_art(10, true), {"topaz", 8, 1}},
        {"stretched for 4:3", sample_art(9), {"80x25", 9, 1, png_default_max_pixels, 0, true}},
    };
    for (upload_case& c : cases) {
        png_reader::picture png = png_of(c.art, c.how);
        ASSERT_EQ(png.error, "") << c.what;
        pixel_picture picture = picture_of(c.art, c.how);
        ASSERT_EQ(picture.width(), png.width) << c.what;
        ASSERT_EQ(picture.height(), png.height) << c.what;
        std::string out;
        kitty_upload up(5, picture.width(), picture.height(), out);
        picture.draw(0, 0, picture.width(), picture.height(), [&](const uint8_t* rgb) { up.add_row(rgb); });
        up.finish();
        out += "\x1b[1;1H";
        kitty_place(5, 0, 0, picture.width(), picture.height(), 0, 0, out);
        pixel_terminal term((png.height + 15) / 16 + 1, (png.width + 7) / 8, 8, 16);
        term.feed(out);
        EXPECT_EQ(term.errors(), std::vector<std::string>{}) << c.what;
        EXPECT_GT(term.kitty_commands(), 2) << c.what << ": in chunks";
        std::string where;
        EXPECT_EQ(differences(term.screen(), 0, 0, png, 0, 0, png.width, png.height, 0, where), 0) << c.what << " " << where;
    }
}

TEST(PixelEncoders, SixelIsThePngWithinOneStep) {
    if (!have_fonts()) GTEST_SKIP() << "built without libansilove's fonts";
    struct sixel_case {
        const char* what;
        canvas art;
        png_options how;
        int registers;
    };
    sixel_case cases[] = {
        {"80x25, 16 colours", sample_art(7), {"80x25", 8, 1}, 256},
        {"9-pixel cells at scale 2, a height not of whole bands", sample_art(3), {"80x50", 9, 2}, 16},
        {"24-bit colours", sample_art(10, true), {"80x25", 8, 1}, 256},
        {"stretched, as many registers as colours", sample_art(9), {"80x25", 9, 1, png_default_max_pixels, 0, true}, 1024},
    };
    for (sixel_case& c : cases) {
        png_reader::picture png = png_of(c.art, c.how);
        ASSERT_EQ(png.error, "") << c.what;
        pixel_picture picture = picture_of(c.art, c.how);
        std::string out = "\x1b[1;1H";
        sixel_image image(picture.width(), picture.height(), out, c.registers);
        picture.draw(0, 0, picture.width(), picture.height(), [&](const uint8_t* rgb) { image.add_row(rgb); });
        image.finish();
        EXPECT_EQ(out.find("-\x1b\\"), std::string::npos) << c.what << ": a graphics newline after the last band";
        pixel_terminal term((png.height + 15) / 16 + 1, (png.width + 7) / 8, 8, 16);
        term.feed(out);
        EXPECT_EQ(term.errors(), std::vector<std::string>{}) << c.what;
        std::string where;
        EXPECT_EQ(differences(term.screen(), 0, 0, png, 0, 0, png.width, png.height, 1, where), 0) << c.what << " " << where;
        EXPECT_FALSE(term.drawn(0, png.height)) << c.what << ": drawn below the picture";
    }
}

// Past the registers, a colour takes the nearest register's; none is set
// again once drawn with.
TEST(PixelEncoders, SixelPastItsRegisters) {
    if (!have_fonts()) GTEST_SKIP() << "built without libansilove's fonts";
    canvas art = sample_art(9);
    png_options how{"80x25", 9, 1, png_default_max_pixels, 0, true};
    pixel_picture picture = picture_of(art, how);
    std::string out = "\x1b[1;1H";
    sixel_image image(picture.width(), picture.height(), out, 16);
    picture.draw(0, 0, picture.width(), picture.height(), [&](const uint8_t* rgb) { image.add_row(rgb); });
    image.finish();
    pixel_terminal term((picture.height() + 15) / 16 + 1, (picture.width() + 7) / 8, 8, 16);
    term.feed(out);
    EXPECT_EQ(term.errors(), std::vector<std::string>{});
    EXPECT_TRUE(term.drawn(picture.width() - 1, picture.height() - 1));
}

// The painters: a window onto a tall picture, key after key, as the
// terminal ends up showing it.
struct painter_case {
    const char* what;
    bool kitty;
    int max_size;  // sixel's limit
    bool stretch = false;
};

void PrintTo(const painter_case& c, std::ostream* os) { *os << c.what; }

class Painters : public ::testing::TestWithParam<painter_case> {};

TEST_P(Painters, ShowTheWindowOfThePng) {
    if (!have_fonts()) GTEST_SKIP() << "built without libansilove's fonts";
    const painter_case& c = GetParam();
    // 200 rows at scale 2 is 6400 pixels: four kitty tiles high.
    canvas art = sample_art(200, false, 90);
    png_options how{"80x25", 9, 2, png_default_max_pixels, 0, c.stretch};
    png_reader::picture png = png_of(art, how);
    pixel_picture picture = picture_of(art, how);
    const pixel_screen screen{40, 200, 9, 18};  // 1800 by 702 pixels above the status line
    std::unique_ptr<pixel_painter> painter;
    if (c.kitty) painter = std::make_unique<kitty_painter>();
    else painter = std::make_unique<sixel_painter>(c.max_size, c.max_size, 256);
    pixel_terminal term(screen.rows, screen.cols, screen.cell_width, screen.cell_height);
    // Top, a row, across a tile's edge, the end, back to the top.
    for (int y : {0, 32, 2048 - 300, 2048 - 301, 9000, 4000, 0}) {
        pixel_window w = window_onto(screen, picture.width(), picture.height(), 0, y);
        std::string out;
        painter->show(picture, screen, w, picture.height(), false, out);
        term.feed(out);
        ASSERT_EQ(term.errors(), std::vector<std::string>{}) << c.what << " at " << y;
        rgb_image shown = term.screen();
        const int left = (w.col - 1) * screen.cell_width, top = (w.row - 1) * screen.cell_height;
        std::string where;
        EXPECT_EQ(differences(shown, left, top, png, w.x, w.y, w.width, w.height, c.kitty ? 0 : 1, where), 0)
            << c.what << " at " << y << " " << where;
        // Nothing beside or below the window: the status line stays text.
        EXPECT_FALSE(term.drawn(left - 1, top)) << c.what;
        EXPECT_FALSE(term.drawn(left, top + w.height)) << c.what;
        EXPECT_FALSE(term.drawn(left + w.width, top)) << c.what;
    }
    if (c.kitty) {
        auto* k = static_cast<kitty_painter*>(painter.get());
        EXPECT_LE(k->uploaded(), kitty_painter::kept_tiles);
        // A farewell deletes every image still uploaded.
        std::string bye = painter->farewell();
        term.feed(bye);
        EXPECT_TRUE(term.images().empty());
        EXPECT_TRUE(term.placements().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Protocols, Painters,
                         ::testing::Values(painter_case{"kitty", true, 0}, painter_case{"sixel", false, 1000},
                                           painter_case{"sixel_in_small_pieces", false, 250},
                                           painter_case{"kitty_stretched", true, 0, true},
                                           painter_case{"sixel_stretched", false, 1000, true}),
                         [](const auto& info) { return std::string(info.param.what); });

// A picture of a palette's colours goes up as a PNG of that palette, a
// tile starting inside a cell too (2048 is no multiple of 9), and smaller
// than its deflated RGB; one of 24-bit colours or blends goes as RGB.
TEST(PixelEncoders, KittyUploadsAPaletteAsPng) {
    if (!have_fonts()) GTEST_SKIP() << "built without libansilove's fonts";
    struct png_case {
        const char* what;
        canvas art;
        png_options how;
        int png_uploads;
    };
    png_case cases[] = {
        {"80x25", sample_art(30), {"80x25", 8, 1}, 1},
        {"two tiles across, 9-pixel cells", sample_art(12, false, 240), {"80x25", 9, 1}, 2},
        {"24-bit colours", sample_art(10, true), {"80x25", 8, 1}, 0},
        {"stretched for 4:3", sample_art(9), {"80x25", 8, 1, png_default_max_pixels, 0, true}, 0},
    };
    for (png_case& c : cases) {
        SCOPED_TRACE(c.what);
        png_reader::picture png = png_of(c.art, c.how);
        ASSERT_EQ(png.error, "");
        pixel_picture picture = picture_of(c.art, c.how);
        const pixel_screen screen{(png.height + 15) / 16 + 1, (png.width + 7) / 8, 8, 16};
        kitty_painter painter;
        std::string out;
        painter.show(picture, screen, window_onto(screen, picture.width(), picture.height(), 0, 0), picture.height(),
                     false, out);
        pixel_terminal term(screen.rows, screen.cols, 8, 16);
        term.feed(out);
        EXPECT_EQ(term.errors(), std::vector<std::string>{});
        EXPECT_EQ(term.png_uploads(), c.png_uploads);
        std::string where;
        EXPECT_EQ(differences(term.screen(), 0, 0, png, 0, 0, png.width, png.height, 0, where), 0) << where;
        if (c.png_uploads == 0) continue;
        std::string rgb;
        kitty_upload up(5, picture.width(), picture.height(), rgb);
        picture.draw(0, 0, picture.width(), picture.height(), [&](const uint8_t* row) { up.add_row(row); });
        up.finish();
        EXPECT_LT(out.size() * 2, rgb.size()) << out.size() << " bytes as PNG, " << rgb.size() << " as RGB";
    }
}

// A keystroke that moves the picture a row sends a placement, not the
// picture again; one that does not move it sends nothing.
TEST(PixelEncoders, KittyKeystrokesArePlacements) {
    if (!have_fonts()) GTEST_SKIP() << "built without libansilove's fonts";
    canvas art = sample_art(100);
    png_options how{"80x25", 8, 1};
    pixel_picture picture = picture_of(art, how);
    const pixel_screen screen{25, 80, 10, 20};
    kitty_painter painter;
    std::string first, step, again;
    painter.show(picture, screen, window_onto(screen, picture.width(), picture.height(), 0, 0), picture.height(), false, first);
    painter.show(picture, screen, window_onto(screen, picture.width(), picture.height(), 0, 16), picture.height(), false, step);
    painter.show(picture, screen, window_onto(screen, picture.width(), picture.height(), 0, 16), picture.height(), false, again);
    EXPECT_GT(first.size(), 1000u);
    EXPECT_LT(step.size(), 100u) << step;
    EXPECT_EQ(step.find("a=t"), std::string::npos);
    EXPECT_EQ(again, "");
    // The screen cleared (a resize) takes the placement away, and kitty
    // then frees the image: it is sent again, and placed.
    std::string redraw;
    painter.show(picture, screen, window_onto(screen, picture.width(), picture.height(), 0, 16), picture.height(), true, redraw);
    EXPECT_NE(redraw.find("a=t"), std::string::npos);
    testing::pixel_terminal term(25, 80, 10, 20);
    term.feed(first + step + "\x1b[2J" + redraw);
    EXPECT_EQ(term.errors(), std::vector<std::string>{});
    ASSERT_EQ(term.placements().size(), 1u);
    EXPECT_EQ(term.placements().begin()->second.y, 16);
    EXPECT_EQ(term.images().size(), 1u);
}

// Rows not yet settled (the file is still read) go again when shown.
TEST(PixelEncoders, KittyUploadsAGrowingTileAgain) {
    if (!have_fonts()) GTEST_SKIP() << "built without libansilove's fonts";
    canvas art = sample_art(10);
    png_options how{"80x25", 8, 1};
    pixel_picture picture = picture_of(art, how);
    const pixel_screen screen{25, 80, 10, 20};
    kitty_painter painter;
    std::string growing, settled, after;
    pixel_window w = window_onto(screen, picture.width(), picture.height(), 0, 0);
    painter.show(picture, screen, w, picture.row_top(9), false, growing);
    painter.show(picture, screen, w, picture.height(), false, settled);
    painter.show(picture, screen, w, picture.height(), false, after);
    EXPECT_NE(growing.find("a=t"), std::string::npos);
    EXPECT_NE(settled.find("a=t"), std::string::npos);
    EXPECT_EQ(after, "");
}

// kitty loses an upload inside a synchronized update that reaches it in
// pieces, and a clear or a delete that frees an image takes the uploads
// not yet placed with it: the uploads go ahead of the frame's update,
// after its clear, with the deletes before them; the placements, the
// removals and the later deletes stay inside, in their order.
TEST(PixelEncoders, KittyUploadsGoAheadOfTheUpdate) {
    const std::string up1 = "\x1b_Ga=t,f=100,q=1,i=1001,m=1;AAAA\x1b\\", up2 = "\x1b_Gm=0;BBBB\x1b\\";
    const std::string freed = "\x1b_Ga=d,q=2,d=I,i=1000\x1b\\", evicted = "\x1b_Ga=d,q=2,d=I,i=900\x1b\\";
    const std::string place = "\x1b[1;9H\x1b_Ga=p,q=1,C=1,p=1,i=1001,x=0,y=0,w=640,h=64\x1b\\";
    const std::string hide = "\x1b_Ga=d,q=2,d=i,i=999\x1b\\";
    struct case_ {
        const char* name;
        std::string painted, uploads, rest;
    } cases[] = {
        {"UploadThenPlace", up1 + up2 + place, up1 + up2, place},
        {"DeleteBeforeTheUpload", freed + up1 + up2 + place + hide, freed + up1 + up2, place + hide},
        {"DeletesAfterTheLastUploadStay", up1 + up2 + place + hide + evicted, up1 + up2, place + hide + evicted},
        {"NoUpload", freed + place + hide, "", freed + place + hide},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = c.painted, uploads;
        take_uploads(bytes, uploads);
        EXPECT_EQ(uploads, c.uploads);
        EXPECT_EQ(bytes, c.rest);
    }
    const std::string begin = "\x1b[?2026h", end = "\x1b[?2026l", clear = "\x1b[0m\x1b[2J";
    struct frame_case {
        const char* name;
        std::string frame, uploads, expected;
    } frames[] = {
        {"ClearFirst", begin + clear + "text" + end, up1, clear + up1 + begin + "text" + place + end},
        {"NoClear", begin + "text" + end, up1, up1 + begin + "text" + place + end},
        {"NoText", "", up1, up1 + begin + place + end},
        {"NoUploads", begin + clear + "text" + end, "", begin + clear + "text" + place + end},
    };
    for (const frame_case& f : frames) {
        SCOPED_TRACE(f.name);
        std::string bytes = f.frame;
        app::append_in_update(bytes, place, f.uploads);
        EXPECT_EQ(bytes, f.expected);
    }
}

}  // namespace
}  // namespace qrb
