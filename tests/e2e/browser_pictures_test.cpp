// The browser in pictures: the preview pane draws the highlighted entry's
// top in pixels, made an integer factor smaller where the art is wider
// than the pane; w makes the list a wall of thumbnails, every entry's top
// in a tile, moved through with the arrows, Enter opening the pager; in a
// terminal without pictures the wall, and a preview of art wider than the
// pane, are half blocks of the same pixels. Every way out deletes every
// image. Pictures are read back from the program's bytes and held to
// --png's, made smaller the same way.
#include <gtest/gtest.h>

#include <string>

#include "core/art_fixtures.h"
#include "core/pixel_decoders.h"
#include "core/png_reader.h"
#include "core/sauce_record.h"
#include "e2e/detached_run.h"
#include "e2e/fixture_dir.h"
#include "e2e/pixel_cases.h"
#include "e2e/ptyterm.h"
#include "e2e/restored_terminal.h"

namespace e2e {
namespace {

// The list's first row, below the line that sums the folder up.
constexpr int list_top = 2;

using qrb::testing::pixel_terminal;
using picture = qrb::png_reader::picture;

// Rows in colours, each saying which file and row it is.
std::string art_of(int file, int rows, int cols = 80) {
    std::string art;
    for (int r = 1; r <= rows; ++r) {
        std::string line = "\x1b[0;1;3" + std::to_string((r + file) % 8) + ";4" + std::to_string((r / 4 + file) % 8) +
                           "m" + std::to_string(file) + " row " + std::to_string(r) + " \xdb\xb1\xc4";
        art += line;
        if (cols > 80) art += std::string(static_cast<size_t>(cols - 80), '\xb2');
        art += "\x1b[0m\r\n";
    }
    if (cols > 80) {
        fixture::sauce_fields f;
        f.tinfo[0] = static_cast<uint16_t>(cols);
        f.tinfo[1] = static_cast<uint16_t>(rows);
        art += fixture::sauce_bytes(f);
    }
    return art;
}

picture png_of(const fixture_dir& dir, const std::string& name) {
    detached_result r = run_detached(dir.path(), stream::pipe, stream::pipe, nullptr, {"--png", "-o", "p.png", name});
    EXPECT_EQ(r.status, 0) << r.err;
    return qrb::png_reader::decode(dir.read("p.png"));
}

bool has(const ptyterm& term, std::string_view what, size_t from = 0) {
    return term.output().find(what, from) != std::string::npos;
}

// Pixels of the picture not where they should be on the decoded screen
// of cells 10 by 20, from pixel (left, top); -1 on the decoder's error.
int differences(const ptyterm& term, termsize size, const picture& expected, int left, int top, int slack) {
    pixel_terminal screen(size.rows, size.cols, 10, 20);
    screen.feed(term.output());
    if (!screen.errors().empty()) {
        ADD_FAILURE() << screen.errors().front();
        return -1;
    }
    return pixels_off(screen.screen(), left, top, expected, 0, expected.width, expected.height, slack);
}

class BrowserInPixels : public ::testing::TestWithParam<protocol_case> {};

const termsize wide_size{30, 140, 1400, 600};

// The pane: 80 columns right of the list's 59 and its line, from cell
// column 61; art of 80 columns (640 pixels) centred in its 800, art of 160
// (1280) made twice smaller to 640.
TEST_P(BrowserInPixels, ThePreviewPaneDrawsTheTop) {
    const protocol_case& c = GetParam();
    fixture_dir dir;
    dir.make_subdir("f");
    dir.write("f/a.ans", art_of(1, 60));
    dir.write("f/b.ans", art_of(2, 60, 160));
    picture a = png_of(dir, "f/a.ans"), b = png_of(dir, "f/b.ans");
    ptyterm term(dir.path(), truecolor_env(), wide_size, {c.option, "f"});
    const int pane_left = 60 * 10, pane_rows = 29 * 20;
    ASSERT_TRUE(term.wait_for_frame([&] {
        return differences(term, wide_size, fixture::averaged(a, 1, pane_rows), pane_left + 80, 0, c.slack) == 0;
    })) << term.dump();
    EXPECT_EQ(term.line(1).find("1 row 1"), std::string::npos) << "the art in the pane's cells too";
    // A key that changes only the status line (the find begun, then given
    // up) draws the picture no more: it is made once.
    size_t before = term.output().size();
    term.send("/");
    ASSERT_TRUE(term.wait_for_frame([&] { return term.line(30).starts_with("/"); })) << term.dump();
    term.send("\x1b");
    ASSERT_TRUE(term.wait_for_frame([&] { return !term.line(30).starts_with("/"); })) << term.dump();
    EXPECT_FALSE(has(term, std::string_view(c.name) == "kitty" ? "\x1b_Ga=t" : "\x1bP9", before)) << "made again";
    term.send("j");
    ASSERT_TRUE(term.wait_for_frame([&] {
        return differences(term, wide_size, fixture::averaged(b, 2, pane_rows), pane_left + 80, 0, c.slack) == 0;
    })) << term.dump();
    term.send("q");
    EXPECT_EQ(term.wait_exit(), 0);
    pixel_terminal after(wide_size.rows, wide_size.cols, 10, 20);
    after.feed(term.output());
    EXPECT_TRUE(after.images().empty());
    EXPECT_TRUE(after.placements().empty());
    EXPECT_EQ(restore_faults(term), std::vector<std::string>{});
}

// w: a wall of thumbnails of 20 by 8 cells (200 by 160 pixels: art of
// 640 pixels four times smaller), three to a row at 80 columns, two rows;
// the arrows move the highlight, Enter opens the pager on it, and back
// from it the wall is there again; w goes back to the list.
TEST_P(BrowserInPixels, TheWallOfThumbnails) {
    const protocol_case& c = GetParam();
    const termsize size{25, 80, 800, 500};
    fixture_dir dir;
    dir.make_subdir("f");
    std::vector<picture> pngs;
    for (int i = 0; i < 5; ++i) {
        std::string name = "f/" + std::string(1, static_cast<char>('a' + i)) + ".ans";
        dir.write(name, art_of(i, 40));
        pngs.push_back(fixture::averaged(png_of(dir, name), 4, 160));
    }
    ptyterm term(dir.path(), truecolor_env(), size, {c.option, "f"});
    ASSERT_TRUE(term.wait_for_frame([&] { return term.line(list_top).find("a.ans") != std::string::npos; })) << term.dump();
    term.send("w");
    // Three tiles a row, 22 columns apart, centred: from column 9 (7 of
    // margin, and the line beside a tile), on row 2; rows of 10 cells.
    auto tile_at = [](int i) { return std::pair<int, int>{(8 + (i % 3) * 22) * 10, (1 + (i / 3) * 10) * 20}; };
    ASSERT_TRUE(term.wait_for_frame([&] {
        for (int i = 0; i < 5; ++i)
            if (differences(term, size, pngs[static_cast<size_t>(i)], tile_at(i).first, tile_at(i).second, c.slack) != 0)
                return false;
        return true;
    })) << term.dump();
    EXPECT_NE(term.line(10).find("a.ans"), std::string::npos) << term.dump();
    term.send("\x1b[C");  // right: b
    term.send("\x1b[B");  // down: e
    term.send("\r");
    ASSERT_TRUE(term.wait_for_frame([&] { return term.line(25).find("e.ans") != std::string::npos; })) << term.dump();
    term.send("q");
    ASSERT_TRUE(term.wait_for_frame([&] {
        return term.line(20).find("e.ans") != std::string::npos &&
               differences(term, size, pngs[4], tile_at(4).first, tile_at(4).second, c.slack) == 0;
    })) << term.dump();
    term.send("w");
    ASSERT_TRUE(term.wait_for_frame([&] { return term.line(list_top + 4).find("e.ans") != std::string::npos; })) << term.dump();
    term.send("q");
    EXPECT_EQ(term.wait_exit(), 0);
    pixel_terminal after(size.rows, size.cols, 10, 20);
    after.feed(term.output());
    EXPECT_TRUE(after.images().empty());
    EXPECT_TRUE(after.placements().empty());
    EXPECT_EQ(restore_faults(term), std::vector<std::string>{});
}

// An entry gone since it was listed has no thumbnail (its tile is
// blank); the others have theirs.
TEST(BrowserWall, AnEntryGoneHasNoThumbnailAndTheOthersTheirs) {
    const termsize size{25, 80, 800, 500};
    fixture_dir dir;
    dir.make_subdir("f");
    std::vector<picture> pngs;
    for (int i = 0; i < 3; ++i) {
        std::string name = "f/" + std::string(1, static_cast<char>('a' + i)) + ".ans";
        dir.write(name, art_of(i, 40));
        pngs.push_back(fixture::averaged(png_of(dir, name), 4, 160));
    }
    ptyterm term(dir.path(), truecolor_env(), size, {"--pixels=kitty", "f"});
    ASSERT_TRUE(term.wait_for_frame([&] { return term.line(list_top + 2).find("c.ans") != std::string::npos; })) << term.dump();
    dir.remove("f/b.ans");
    term.send("w");
    ASSERT_TRUE(term.wait_for_frame([&] {
        return differences(term, size, pngs[0], 80, 20, 0) == 0 && differences(term, size, pngs[2], 520, 20, 0) == 0;
    })) << term.dump();
    EXPECT_NE(term.line(10).find("b.ans"), std::string::npos) << term.dump();
    term.send("q");
    EXPECT_EQ(term.wait_exit(), 0);
}

// The terminal's answer after the start-up wait still chooses pictures:
// the pane draws its picture then.
TEST(BrowserWall, ALateAnswerStillBringsThePictures) {
    fixture_dir dir;
    dir.make_subdir("f");
    dir.write("f/a.ans", art_of(1, 60));
    picture a = png_of(dir, "f/a.ans");
    ptyterm term(dir.path(), truecolor_env(), wide_size, {"f"});
    ASSERT_TRUE(term.wait_for_frame([&] { return term.row_text(1).find("1 row 1") != std::string::npos; })) << term.dump();
    EXPECT_FALSE(has(term, "\x1b_Ga=t"));
    term.send("\x1b_Gi=31;OK\x1b\\\x1b[6;20;10t\x1b[?62;22c");
    ASSERT_TRUE(term.wait_for_frame([&] {
        return differences(term, wide_size, fixture::averaged(a, 1, 29 * 20), 60 * 10 + 80, 0, 0) == 0;
    })) << term.dump();
    EXPECT_EQ(term.row_text(1).find("1 row 1"), std::string::npos) << "the pane's cells are the picture's";
    term.send("q");
    EXPECT_EQ(term.wait_exit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Protocols, BrowserInPixels,
                         ::testing::Values(kitty_protocol, sixel_protocol),
                         [](const auto& info) { return std::string(info.param.name); });

// Without pictures: the wall's tiles and the preview of art wider than
// the pane are half blocks, the upper pixel in the text colour over the
// lower in the background, of --png's picture made smaller to the tile's
// 20 by 16 pixels (art of 640, 32 times) and the pane's 80 (art of 1280,
// 16 times).
TEST(BrowserInHalfBlocks, TheWallAndAWidePreview) {
    fixture_dir dir;
    dir.make_subdir("f");
    dir.write("f/a.ans", art_of(1, 60));
    dir.write("f/b.ans", art_of(2, 60, 160));
    picture a = fixture::averaged(png_of(dir, "f/a.ans"), 32, 16), b = fixture::averaged(png_of(dir, "f/b.ans"), 16, 58);
    auto half_blocks_differ = [](ptyterm& term, const picture& p, int row, int col) {
        int n = 0;
        for (int y = 0; y + 1 < p.height; y += 2)
            for (int x = 0; x < p.width; ++x) {
                cell c = term.at(row + y / 2, col + x);
                if (c.glyph != U'\u2580' || !(c.fg == p.at(x, y)) || !(c.bg == p.at(x, y + 1))) ++n;
            }
        return n;
    };
    ptyterm term(dir.path(), truecolor_env(), wide_size, {"--pixels=never", "f"});
    ASSERT_TRUE(term.wait_for_frame([&] { return term.line(list_top).find("a.ans") != std::string::npos; })) << term.dump();
    EXPECT_FALSE(has(term, "\x1b_G"));
    // a is as wide as the pane: its cells, as the pager draws them.
    ASSERT_TRUE(term.wait_for_frame([&] { return term.row_text(1).find("1 row 1") != std::string::npos; })) << term.dump();
    term.send("j");
    ASSERT_TRUE(term.wait_for_frame([&] { return half_blocks_differ(term, b, 1, 61) == 0; })) << term.dump();
    term.send("w");
    // At 140 columns, six tiles a row, from column 6, row 2.
    ASSERT_TRUE(term.wait_for_frame([&] { return half_blocks_differ(term, a, 2, 6) == 0; })) << term.dump();
    term.send("q");
    EXPECT_EQ(term.wait_exit(), 0);
    EXPECT_EQ(restore_faults(term), std::vector<std::string>{});
}

}  // namespace
}  // namespace e2e
