// The browser in pictures in real kitty and xterm: the preview pane shows
// the highlighted entry's top as --png draws it; w makes the list a wall
// of thumbnails, each --png's picture made four times smaller (its pixels
// averaged, as the program does); Enter on a tile opens the pager on that
// entry, in pixels; and q back in the wall, and q again, leaves. The
// pane and the wall stay whole when the terminal draws its window again.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/art_fixtures.h"
#include "x11/qrbview_png.h"
#include "x11/x11_terminal.h"

namespace x11 {
namespace {

std::string art_of(int file, int rows) {
    std::string art;
    for (int r = 1; r <= rows; ++r) {
        art += "\x1b[0;1;3" + std::to_string((r + file) % 8) + ";4" + std::to_string((r / 4 + file) % 8) + "m" +
               std::to_string(file) + " row " + std::to_string(r);
        for (int c = 0; c < 30; ++c) art += static_cast<char>(0xb0 + (r + c + file) % 48);
        art += "\x1b[0m\r\n";
    }
    return art;
}

struct terminal_case {
    const char* name;
    x11_terminal::kind terminal;
    int tolerance;
    // A thumbnail's averaged colours are more than a sixel's registers
    // hold: past them a colour takes the nearest one held.
    int blend_tolerance;
};

void PrintTo(const terminal_case& c, std::ostream* out) { *out << c.name; }

class BrowserInTerminal : public ::testing::TestWithParam<terminal_case> {};

TEST_P(BrowserInTerminal, PreviewWallAndEnter) {
    const terminal_case& c = GetParam();
    constexpr int columns = 140, rows = 30;
    e2e::fixture_dir dir;
    dir.make_subdir("f");
    std::vector<image> pngs;
    for (int i = 0; i < 4; ++i) {
        std::string name = "f/" + std::string(1, static_cast<char>('a' + i)) + ".ans";
        dir.write(name, art_of(i, 50));
        pngs.push_back(png_of(dir, name));
        ASSERT_EQ(pngs.back().error, "");
    }
    // At scale 1, so that the pager's picture is --png's as it is.
    x11_terminal term(c.terminal, {QRBVIEW_BINARY, "--pixels=auto", "--scale=1", dir.path() + "/f"}, columns, rows);
    if (!term.skip_reason().empty()) GTEST_SKIP() << term.skip_reason();
    ASSERT_EQ(term.error(), "") << term.log();
    const int cw = term.cell_width(), ch = term.cell_height();

    // The pane: 80 columns from column 61, the picture centred in it.
    const image pane = crop(pngs[0], 0, 0, pngs[0].width, std::min((rows - 1) * ch, pngs[0].height));
    picture_match m = term.wait_for_picture(pane, c.tolerance);
    ASSERT_TRUE(m.found) << "the preview: " << m.describe() << "\n" << term.log();
    const int pane_x = (60 + (80 * cw - pngs[0].width) / 2 / cw) * cw;
    EXPECT_EQ(m.x, pane_x);
    EXPECT_EQ(m.y, 0);
    // Another window over it and gone: the terminal draws the window again
    // from what it keeps, the whole picture with it.
    ASSERT_EQ(term.expose(), "");
    m = term.wait_for_picture(pane, c.tolerance);
    ASSERT_TRUE(m.found) << "the preview drawn again: " << m.describe();
    EXPECT_EQ(m.x, pane_x);

    // The wall: six tiles of 20 by 8 cells a row, from column 6, row 2.
    ASSERT_EQ(term.keys("w"), "");
    const int factor = (pngs[0].width + 20 * cw - 1) / (20 * cw);
    for (bool again : {false, true}) {
        if (again) {
            ASSERT_EQ(term.expose(), "");
        }
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(std::to_string(i) + (again ? " drawn again" : ""));
            image tile = fixture::averaged(pngs[static_cast<size_t>(i)], factor, 8 * ch);
            m = term.wait_for_picture(tile, c.blend_tolerance);
            ASSERT_TRUE(m.found) << "a thumbnail: " << m.describe();
            EXPECT_EQ(m.x, (5 + i * 22) * cw);
            EXPECT_EQ(m.y, ch);
        }
    }

    // The third tile, in the pager, in pixels.
    ASSERT_EQ(term.keys("Right Right Return"), "");
    const image top = crop(pngs[2], 0, 0, pngs[2].width, (rows - 1) * ch / 16 * 16);
    m = term.wait_for_picture(top, c.tolerance);
    ASSERT_TRUE(m.found) << "the pager: " << m.describe();
    EXPECT_EQ(m.x, (columns * cw - pngs[2].width) / 2 / cw * cw);
    EXPECT_EQ(m.y, 0);
    ASSERT_EQ(term.keys("q"), "");
    m = term.wait_for_picture(fixture::averaged(pngs[2], factor, 8 * ch), c.blend_tolerance);
    ASSERT_TRUE(m.found) << "the wall again: " << m.describe();
    ASSERT_EQ(term.keys("q"), "");
    EXPECT_TRUE(wait_until([&] { return !term.running(); }));
}

INSTANTIATE_TEST_SUITE_P(Terminals, BrowserInTerminal,
                         ::testing::Values(terminal_case{"kitty", x11_terminal::kitty, 0, 0},
                                           terminal_case{"xterm", x11_terminal::xterm, 1, 16}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace x11
