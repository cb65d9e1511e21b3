// Colour sequences through the real terminal: what each one makes of the
// colours, the parameter buffer that earlier sequences leave behind, and
// the same picture in 24-bit, 256 and 16 colours.
#include <gtest/gtest.h>

#include "e2e/art_screen.h"
#include "e2e/output_check.h"
#include "e2e/pc_colours.h"
#include "e2e/utf8.h"

namespace e2e {
namespace {

// One cell a case expects. Rows and columns count from 1, so 25, 80 is the bottom right corner of
// the screen, and fg and bg are looked up in pc_rgb before they are compared.
struct coloured {
    int row;
    int col;
    char32_t glyph;
    int fg;  // PC colour index
    int bg;
};

// Only the cells listed are checked; whatever else the bytes draw goes unnoticed, so a case about
// a cleared or scrolled area has to name blank cells in it as well.
struct colour_case {
    const char* name;
    std::string bytes;
    std::vector<coloured> cells;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of a dump of the
// raw bytes.
void PrintTo(const colour_case& c, std::ostream* os) { *os << c.name; }

// The sequences are read from fixed places of a buffer that is never
// cleared between sequences, so a short one can pick up the rest of an
// earlier, longer one.
const colour_case colour_cases[] = {
    {"BoldRedIsLightRed", "\x1b[1;31mA", {{1, 1, U'A', light_red, black}}},
    {"BlueBackground", "\x1b[44mB", {{1, 1, U'B', light_grey, blue}}},
    {"BoldBlinkYellowOnRed", "\x1b[1;5;33;41mC", {{1, 1, U'C', yellow, red}}},
    {"BlinkShowsOnlyTheBackground", "\x1b[5;44mD", {{1, 1, U'D', light_grey, blue}}},
    {"BrownAndCyan", "\x1b[33;46mE", {{1, 1, U'E', brown, cyan}}},
    {"ResetGoesBackToGreyOnBlack", "\x1b[1;31;44mA\x1b[0mB",
     {{1, 1, U'A', light_red, blue}, {1, 2, U'B', light_grey, black}}},
    {"BoldStaysUntilReset", "\x1b[1;32mA\x1b[34mB", {{1, 1, U'A', light_green, black}, {1, 2, U'B', light_blue, black}}},
    {"UnknownNumberChangesNothing", "\x1b[32mA\x1b[38mB", {{1, 1, U'A', green, black}, {1, 2, U'B', green, black}}},
    {"FifthParameterIsNotRead", "\x1b[0;1;2;3;4mA", {{1, 1, U'A', white, black}}},
    {"ColoursLastAcrossLines", "\x1b[35;42mA\r\nB", {{1, 1, U'A', magenta, green}, {2, 1, U'B', magenta, green}}},
    {"ClearUsesTheBackground", "\x1b[44m\x1b[2JX",
     {{1, 1, U'X', light_grey, blue}, {13, 40, U' ', light_grey, blue}, {25, 80, U' ', light_grey, blue}}},
    {"ScrollingFillsWithTheBackground", "\x1b[25;1HX\x1b[41m\n",
     {{24, 1, U'X', light_grey, black}, {25, 1, U' ', light_grey, red}, {25, 80, U' ', light_grey, red}}},
    {"BareMAsTheFirstSequenceChangesNothing", "\x1b[mA", {{1, 1, U'A', light_grey, black}}},
    {"BareMPicksUpAnEarlierColour", "\x1b[1;31mA\x1b[0mB\x1b[0A\x1b[mC",
     {{1, 1, U'A', light_red, black}, {1, 2, U'B', light_grey, black}, {1, 3, U'C', red, black}}},
    {"BareMPicksUpColoursPastAClear", "\x1b[1;31;44mA\x1b[0m\x1b[2J\x1b[mC", {{1, 1, U'C', red, blue}}},
    {"BareMRightAfterAResetEndsAtTheOldM", "\x1b[1;31mA\x1b[0mB\x1b[mC",
     {{1, 2, U'B', light_grey, black}, {1, 3, U'C', light_grey, black}}},
};

// Words for a failed cell, with the colours as decimal RGB since that is what matches() compares:
// a light red A on black reads 'A' 255,85,85 on 0,0,0.
std::string describe(const cell& got) {
    std::string text;
    append_utf8(got.glyph, text);
    return "'" + text + "' " + std::to_string(got.fg.r) + "," + std::to_string(got.fg.g) + "," +
           std::to_string(got.fg.b) + " on " + std::to_string(got.bg.r) + "," + std::to_string(got.bg.g) + "," +
           std::to_string(got.bg.b);
}

// Colours are compared by their RGB values, not by the index the terminal was sent, and bold is
// left out of the comparison.
bool matches(const cell& got, const coloured& want) {
    return got.glyph == want.glyph && got.fg == pc_rgb[want.fg] && got.bg == pc_rgb[want.bg];
}

class ViewerColours : public ::testing::TestWithParam<colour_case> {};

// Waits for one frame in which the whole list matches, then goes through the cells one by one to
// report those that differ.
TEST_P(ViewerColours, ShowsTheCellsInThePcPalette) {
    art_screen art(GetParam().bytes);
    ASSERT_TRUE(art.view());
    ptyterm& term = art.term;
    const std::vector<coloured>& cells = GetParam().cells;
    // The cells have to match in the same frame: one that is right early, before a later clear or
    // scroll in the bytes, proves nothing by itself.
    auto all_match = [&] {
        for (const coloured& want : cells)
            if (!matches(term.at(want.row, want.col), want)) return false;
        return true;
    };
    // EXPECT and not ASSERT, so that after a timeout the loop below still runs and tells which
    // cells were wrong and what they held.
    EXPECT_TRUE(term.wait_for_frame(all_match)) << term.dump();
    for (const coloured& want : cells)
        EXPECT_TRUE(matches(term.at(want.row, want.col), want))
            << "row " << want.row << " col " << want.col << ": got " << describe(term.at(want.row, want.col));
    EXPECT_EQ(foreign_output(term.output()), std::vector<std::string>{});
}

// The case names become part of the test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Viewer, ViewerColours, ::testing::ValuesIn(colour_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
