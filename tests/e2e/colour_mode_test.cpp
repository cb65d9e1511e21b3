// The same coloured picture and menu on terminals with 24-bit colour, with
// the 256-colour cube, and with the 16 ANSI colours alone.
#include <gtest/gtest.h>

#include "e2e/art_screen.h"
#include "e2e/menu_view.h"
#include "e2e/output_check.h"
#include "e2e/pc_colours.h"

namespace e2e {
namespace {

enum class mode { truecolor, cube256, ansi16 };

// The cube entry (16-231) nearest to each PC colour, one level of 0, 95,
// 135, 175, 215, 255 per channel.
constexpr int nearest_cube[16] = {16, 19, 34, 37, 124, 127, 130, 145, 59, 63, 83, 87, 203, 207, 227, 231};

// ANSI colour order swaps red and blue; bright colours are 8-15.
constexpr int ansi_index[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

struct mode_case {
    const char* name;
    std::vector<std::string> env;
    mode expected;
};

void PrintTo(const mode_case& c, std::ostream* os) { *os << c.name; }

const mode_case modes[] = {
    {"TrueColor", {"TERM=xterm-256color", "COLORTERM=truecolor"}, mode::truecolor},
    {"TwentyFourBit", {"TERM=xterm", "COLORTERM=24bit"}, mode::truecolor},
    {"Cube256", {"TERM=xterm-256color"}, mode::cube256},
    {"Ansi16", {"TERM=xterm"}, mode::ansi16},
    {"Ansi16OnTheLinuxConsole", {"TERM=linux"}, mode::ansi16},
};

// Light red on black, light grey on blue, yellow on red.
constexpr char picture[] = "\x1b[1;31mA\x1b[0m\x1b[44mB\x1b[0m\x1b[1;5;33;41mC";

class ColourModes : public ::testing::TestWithParam<mode_case> {
protected:
    // Bright colours come from 90-97 in 16 colours, never from bold.
    void expect_colours(const ptyterm& term, int row, int col, int fg, int bg) {
        SCOPED_TRACE("row " + std::to_string(row) + " col " + std::to_string(col));
        cell got = term.at(row, col);
        switch (GetParam().expected) {
        case mode::truecolor:
            EXPECT_EQ(got.fg_index, -1);
            EXPECT_EQ(got.fg, pc_rgb[fg]);
            EXPECT_EQ(got.bg, pc_rgb[bg]);
            break;
        case mode::cube256:
            EXPECT_EQ(got.fg_index, nearest_cube[fg]);
            EXPECT_EQ(got.bg_index, nearest_cube[bg]);
            break;
        case mode::ansi16:
            EXPECT_EQ(got.fg_index, ansi_index[fg]);
            EXPECT_EQ(got.bg_index, ansi_index[bg]);
            break;
        }
        EXPECT_FALSE(got.bold);
    }
};

TEST_P(ColourModes, ShowTheMenuAndThePictureInTheNearestColours) {
    art_screen art(picture, GetParam().env);
    ptyterm& term = art.term;
    ASSERT_TRUE(art.wait_listed());
    expect_colours(term, first_list_row, list_col, light_red, red);
    expect_colours(term, first_list_row, list_col + 8, light_grey, black);
    term.send("\r");
    ASSERT_TRUE(term.wait_for_frame([&] { return term.text(1, 1, 3) == "ABC"; })) << term.dump();
    expect_colours(term, 1, 1, light_red, black);
    expect_colours(term, 1, 2, light_grey, blue);
    expect_colours(term, 1, 3, yellow, red);
    EXPECT_EQ(foreign_output(term.output()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Colours, ColourModes, ::testing::ValuesIn(modes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
