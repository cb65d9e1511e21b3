// The line printer on in-memory canvases: which blanks at the end of a
// line are left out, and the colours each line starts and ends with.
#include <gtest/gtest.h>

#include "host/printer.h"

namespace qrb {
namespace {

struct blank_case {
    const char* name;
    cell blank;  // three of them end the row "ab"
    bool ice;
    bool kept;
};

void PrintTo(const blank_case& c, std::ostream* os) { *os << c.name; }

// By the colour shown, not by the attribute's bits.
const blank_case blanks[] = {
    {"OnBlack", {' ', 0x07, 0, {}, {}}, false, false},
    {"ZeroOnBlack", {0, 0x4f & 0x0f, 0, {}, {}}, false, false},
    {"NoBreakSpaceOnBlack", {255, 0x07, 0, {}, {}}, false, false},
    {"OnBlue", {' ', 0x17, 0, {}, {}}, false, true},
    {"BlinkingOnBlack", {' ', 0x87, 0, {}, {}}, false, false},
    {"IceBrightBlack", {' ', 0x87, 0, {}, {}}, true, true},
    {"IceBrightBlue", {' ', 0x97, 0, {}, {}}, true, true},
    {"DirectBackground", {' ', 0x07, cell::direct_bg, {}, {40, 0, 90}}, false, true},
    {"DirectTextOnBlack", {' ', 0x07, cell::direct_fg, {200, 0, 0}, {}}, false, false},
};

class PrintBlanks : public ::testing::TestWithParam<blank_case> {};

TEST_P(PrintBlanks, AtTheEndOfALine) {
    const blank_case& c = GetParam();
    canvas art(5);
    cell* row = art.row(0);
    row[0].ch = 'a';
    row[1].ch = 'b';
    for (int col = 2; col < 5; ++col) row[col] = c.blank;
    std::string out;
    print_rows(art, 0, 1, {colourmode::truecolor, c.ice}, out);
    size_t glyphs = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        if (out[i] == '\x1b') {
            while (i < out.size() && out[i] != 'm') ++i;
        } else if (out[i] != '\n') {
            ++glyphs;
        }
    }
    EXPECT_EQ(glyphs, c.kept ? 5u : 2u) << out;
}

INSTANTIATE_TEST_SUITE_P(Printer, PrintBlanks, ::testing::ValuesIn(blanks),
                         [](const auto& info) { return std::string(info.param.name); });

// Several rows in one call: each line sets its colours in full and resets
// them at its end, so that a reader may start at any line.
TEST(Printer, EachLineStartsItsColoursAfresh) {
    canvas art(3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) art.row(r)[c] = {'x', 0x1e, 0, {}, {}};
    std::string out;
    print_rows(art, 0, 3, {colourmode::ansi16, false}, out);
    EXPECT_EQ(out, "\x1b[0;93;44mxxx\x1b[0m\n\x1b[0;93;44mxxx\x1b[0m\n\x1b[0;93;44mxxx\x1b[0m\n");
    out.clear();
    print_rows(art, 0, 2, {std::nullopt, false}, out);
    EXPECT_EQ(out, "xxx\nxxx\n");
}

}  // namespace
}  // namespace qrb
