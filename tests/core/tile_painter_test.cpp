// Small pictures at cells of their own, as the browser's pane and wall put
// them: kitty uploads each once and moves it by placements, takes off the
// ones no longer shown and deletes them all at the end; sixel draws each
// where it is new and erases the cells of one gone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/pixel_decoders.h"
#include "pixels/sixel_painter.h"
#include "pixels/tile_painter.h"

namespace qrb {
namespace {

// A picture of one red, its green the row's number and its blue the
// column's, so that a row or a column out of place shows.
class plain_picture final : public picture_source {
public:
    plain_picture(int w, int h, uint8_t red) : w_(w), h_(h), red_(red), line_(static_cast<size_t>(w) * 3, 0) {}
    int width() const override { return w_; }
    int height() const override { return h_; }
    void draw(int x, int y, int w, int h, const row_sink& row) override {
        for (int r = y; r < y + h; ++r) {
            for (int c = 0; c < w; ++c) {
                line_[static_cast<size_t>(c) * 3] = red_;
                line_[static_cast<size_t>(c) * 3 + 1] = static_cast<uint8_t>(r * 4);
                line_[static_cast<size_t>(c) * 3 + 2] = static_cast<uint8_t>((x + c) * 4);
            }
            row(line_.data());
        }
    }

private:
    int w_, h_;
    uint8_t red_;
    std::vector<uint8_t> line_;
};

// Every pixel of the picture where it should be on the screen, within slack.
int misplaced(const testing::pixel_terminal& term, int left, int top, int w, int h, uint8_t red, int slack) {
    testing::rgb_image shown = term.screen();
    int n = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            rgb p = shown.at(left + x, top + y);
            if (std::abs(p.r - red) > slack || std::abs(p.g - y * 4) > slack || std::abs(p.b - x * 4) > slack) ++n;
        }
    return n;
}

TEST(TilePainter, KittyUploadsOnceAndPlaces) {
    const pixel_screen screen{25, 80, 10, 20};
    plain_picture a(30, 40, 100), b(30, 40, 200);
    tile_painter painter(pixel_protocol::kitty, 0, 0, 0);
    testing::pixel_terminal term(25, 80, 10, 20);
    std::string out;
    painter.show({{1, 2, 3, &a}, {2, 2, 10, &b}}, screen, false, out);
    term.feed(out);
    EXPECT_EQ(term.errors(), std::vector<std::string>{});
    EXPECT_EQ(term.images().size(), 2u);
    EXPECT_EQ(term.placements().size(), 2u);
    EXPECT_EQ(misplaced(term, 20, 20, 30, 40, 100, 0), 0);
    EXPECT_EQ(misplaced(term, 90, 20, 30, 40, 200, 0), 0);
    EXPECT_EQ(out.find("q=1"), std::string::npos) << "no answers asked for";
    // The same again: nothing to send. b moved: a placement only.
    std::string again;
    painter.show({{1, 2, 3, &a}, {2, 2, 10, &b}}, screen, false, again);
    EXPECT_EQ(again, "");
    std::string moved;
    painter.show({{1, 2, 3, &a}, {2, 5, 10, &b}}, screen, false, moved);
    EXPECT_EQ(moved.find("a=t"), std::string::npos);
    term.feed(moved);
    EXPECT_EQ(term.screen().at(95, 85).r, 200);
    // b gone from view: off the screen, still uploaded; the end deletes all.
    std::string gone;
    painter.show({{1, 2, 3, &a}}, screen, false, gone);
    term.feed(gone);
    EXPECT_EQ(term.placements().size(), 1u);
    EXPECT_EQ(term.images().size(), 2u);
    std::string cleared;
    painter.show({{1, 2, 3, &a}}, screen, true, cleared);
    EXPECT_NE(cleared.find("a=t"), std::string::npos) << "a cleared screen has them sent again";
    term.feed("\x1b[2J" + cleared);
    EXPECT_EQ(term.errors(), std::vector<std::string>{});
    term.feed(painter.farewell());
    EXPECT_TRUE(term.images().empty());
    EXPECT_TRUE(term.placements().empty());
}

TEST(TilePainter, SixelDrawsWhatIsNewAndErasesWhatWent) {
    const pixel_screen screen{25, 80, 10, 20};
    plain_picture a(30, 40, 100);
    tile_painter painter(pixel_protocol::sixel, 0, 0, 1024);  // registers for each colour of a piece
    testing::pixel_terminal term(25, 80, 10, 20);
    std::string out;
    painter.show({{1, 2, 3, &a}}, screen, false, out);
    term.feed(out);
    EXPECT_EQ(term.errors(), std::vector<std::string>{});
    EXPECT_TRUE(term.drawn(25, 25));
    // 40 rows of 600 colours each, a piece each, where they belong.
    EXPECT_EQ(misplaced(term, 20, 20, 30, 40, 100, 1), 0);
    std::string again;
    painter.show({{1, 2, 3, &a}}, screen, false, again);
    EXPECT_EQ(again, "");
    std::string moved;
    painter.show({{1, 4, 3, &a}}, screen, false, moved);
    term.feed(moved);
    EXPECT_FALSE(term.drawn(25, 25)) << "the cells it left are erased";
    EXPECT_EQ(misplaced(term, 20, 60, 30, 40, 100, 1), 0);
    EXPECT_EQ(painter.farewell(), "");
}

// A picture of more colours than a palette's goes in as few sixel pieces
// as keep each piece's colours within the registers, each within the
// largest picture the terminal draws, and a cell row each inside tmux:
// xterm keeps only its latest 16 pictures to draw its window again from.
// Every pixel lands where it belongs, as it is; the browser's tiles and
// the pager's window are cut alike.
struct pieces_case {
    const char* name;
    int width, height;          // the picture's; each cell row of it has width * 20 colours
    int max_width, max_height;  // the terminal's largest picture, 0 for its default
    int registers;
    bool row_pieces;
    int pieces;
};

void PrintTo(const pieces_case& c, std::ostream* out) { *out << c.name; }

class SixelPieces : public ::testing::TestWithParam<pieces_case> {};

TEST_P(SixelPieces, AsFewAsTheRegistersAllow) {
    const pieces_case& c = GetParam();
    const pixel_screen screen{25, 80, 10, 20};
    plain_picture a(c.width, c.height, 100);
    {
        tile_painter painter(pixel_protocol::sixel, c.max_width, c.max_height, c.registers, c.row_pieces);
        testing::pixel_terminal term(25, 80, 10, 20);
        std::string out;
        painter.show({{1, 2, 3, &a}}, screen, false, out);
        term.feed(out);
        EXPECT_EQ(term.errors(), std::vector<std::string>{});
        EXPECT_EQ(term.sixel_images(), c.pieces) << "tiles";
        EXPECT_EQ(misplaced(term, 20, 20, c.width, c.height, 100, 1), 0) << "tiles";
    }
    sixel_painter painter(c.max_width, c.max_height, c.registers, c.row_pieces);
    testing::pixel_terminal term(25, 80, 10, 20);
    std::string out;
    painter.show(a, screen, {2, 3, 0, 0, c.width, c.height}, c.height, false, out);
    term.feed(out);
    EXPECT_EQ(term.errors(), std::vector<std::string>{});
    EXPECT_EQ(term.sixel_images(), c.pieces) << "the pager's window";
    EXPECT_EQ(misplaced(term, 20, 20, c.width, c.height, 100, 1), 0) << "the pager's window";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SixelPieces,
    ::testing::Values(pieces_case{"AllInOne", 10, 60, 0, 0, 1024, false, 1},
                      pieces_case{"TwoRowsFitAPiece", 10, 60, 0, 0, 512, false, 2},
                      pieces_case{"ARowFitsAPiece", 10, 60, 0, 0, 256, false, 3},
                      pieces_case{"NoTallerThanTheTerminalDraws", 10, 60, 0, 40, 1024, false, 2},
                      pieces_case{"NoWiderThanTheTerminalDraws", 30, 40, 20, 0, 1024, false, 2},
                      pieces_case{"InsideTmuxACellRowEach", 10, 60, 0, 0, 1024, true, 3}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qrb
