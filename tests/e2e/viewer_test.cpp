// Art files drawn through the real terminal, compared glyph by glyph with
// the cursor where the file left it: text and line ends, wrapping and
// scrolling, the code page 437 glyphs, and the cursor sequences.
#include <gtest/gtest.h>

#include <array>

#include "e2e/art_screen.h"
#include "e2e/output_check.h"
#include "e2e/pc_colours.h"
#include "e2e/utf8.h"

namespace e2e {
namespace {

// A run of glyphs on one row, starting at a position counted from 1. Each code point takes one
// column, and the run has to fit within the 80 columns, because expected_screen uses the positions
// as indexes.
struct placed {
    int row;
    int col;
    std::string text;  // UTF-8
};

struct glyph_case {
    const char* name;
    std::string bytes;
    std::vector<placed> shown;  // everything else is blank
    // Where the cursor stands, counted from 1, after the last byte of the file has been drawn.
    int cursor_row;
    int cursor_col;
};

void PrintTo(const glyph_case& c, std::ostream* os) { *os << c.name; }

using screen_rows = std::array<std::string, 25>;

// Starts from a blank screen of 25 rows by 80 columns and lays the runs over it, a later one
// replacing an earlier one where they overlap.
screen_rows expected_screen(const std::vector<placed>& shown) {
    // Held as code points so that a column is an index; in UTF-8 a glyph such as a shade block
    // takes three bytes.
    std::array<std::u32string, 25> grid;
    grid.fill(std::u32string(80, U' '));
    for (const placed& p : shown) {
        std::string_view rest = p.text;
        // Each take_utf8 call removes what it decoded from rest, which is what ends the loop.
        for (int col = p.col; !rest.empty(); ++col) grid[p.row - 1][col - 1] = static_cast<char32_t>(take_utf8(rest));
    }
    screen_rows rows;
    for (int row = 0; row < 25; ++row)
        for (char32_t glyph : grid[row]) append_utf8(glyph, rows[row]);
    return rows;
}

// Compares full rows, blanks included, so a stray glyph anywhere on the screen fails the match.
bool shows(const ptyterm& term, const screen_rows& rows) {
    for (int row = 1; row <= 25; ++row)
        if (term.row_text(row) != rows[row - 1]) return false;
    return true;
}

// The 80th character of a row already moves the cursor to the next one, so 80 x, a line end and y
// leave row 2 empty and put y on row 3. Likewise Z at row 25, column 80 scrolls the screen:
// "second" rises to row 1, Z to row 24, and the cursor ends at row 25, column 1. Literals are
// split after some hex escapes, as in \xFF before B, because the escape would take the letter as
// another digit. The string with a zero byte needs its length, or it would end there.
const glyph_case glyph_cases[] = {
    {"TextWithCrLf", "AB\r\nC", {{1, 1, "AB"}, {2, 1, "C"}}, 2, 2},
    {"BlankLine", "first\r\n\r\nthird", {{1, 1, "first"}, {3, 1, "third"}}, 3, 6},
    {"LineFeedAlone", "ab\ncd", {{1, 1, "ab"}, {2, 1, "cd"}}, 2, 3},
    {"LongLineWraps", std::string(85, 'w'), {{1, 1, std::string(80, 'w')}, {2, 1, "wwwww"}}, 2, 6},
    {"FullRowThenCrLfLeavesAnEmptyRow", std::string(80, 'x') + "\r\ny",
     {{1, 1, std::string(80, 'x')}, {3, 1, "y"}}, 3, 2},
    {"LastCellScrollsTheScreenUp", "top\r\nsecond\x1b[25;80HZ", {{1, 1, "second"}, {24, 80, "Z"}}, 25, 1},
    {"LineFeedOnTheLastRowScrolls", "gone\x1b[25;1Hbottom\nnew",
     {{24, 1, "bottom"}, {25, 1, "new"}}, 25, 4},
    {"ShadesAndBlocks", "\xB0\xB1\xB2\xDB\xDC\xDF\xDD\xDE", {{1, 1, "░▒▓█▄▀▌▐"}}, 1, 9},
    {"LineDrawing", "\xC9\xCD\xBB\xB3\xC4\xC5", {{1, 1, "╔═╗│─┼"}}, 1, 7},
    {"LowCodesAreGlyphs", "\x01\x02\x03\x04\x05\x06", {{1, 1, "☺☻♥♦♣♠"}}, 1, 7},
    {"TabBellBackspaceAdvanceOneColumn", "\t\x07\x08|", {{1, 1, "○•◘|"}}, 1, 5},
    {"HighCodes", "\x80\x81\xE1\xE3\xF8\xFE\x7F", {{1, 1, "Çüßπ°■⌂"}}, 1, 8},
    {"Byte255IsABlankGlyph", "A\xFF" "B", {{1, 1, "A B"}}, 1, 4},
    {"ZeroByteAndCtrlZShowNothing", std::string("A\0B\x1A" "C", 5), {{1, 1, "ABC"}}, 1, 4},
    {"EscAndTheNextByteAreDropped", "\x1bXAB", {{1, 1, "AB"}}, 1, 3},
    {"EscAtTheEnd", "AB\x1b", {{1, 1, "AB"}}, 1, 3},
    {"SequenceCutOffByTheEnd", "A\x1b[12", {{1, 1, "A"}}, 1, 2},
    {"CursorPosition", "\x1b[5;10HX", {{5, 10, "X"}}, 5, 11},
    {"CursorPositionWithF", "\x1b[12;34fX", {{12, 34, "X"}}, 12, 35},
    {"CursorHome", "abc\x1b[HX", {{1, 1, "Xbc"}}, 1, 2},
    {"PositionOffTheScreenIsLimited", "\x1b[99;99HX", {{24, 80, "X"}}, 25, 1},
    {"RowOnly", "\x1b[7HX", {{7, 1, "X"}}, 7, 2},
    {"ColumnOnly", "\x1b[;7HX", {{1, 7, "X"}}, 1, 8},
    {"Moves", "\x1b[10;10H\x1b[3AU\x1b[10;10H\x1b[2BD\x1b[10;10H\x1b[5CR\x1b[10;10H\x1b[15DL",
     {{7, 10, "U"}, {12, 10, "D"}, {10, 15, "R"}, {10, 1, "L"}}, 10, 2},
    {"SaveAndRestore", "\x1b[5;5H\x1b[s\x1b[20;20HY\x1b[uX", {{20, 20, "Y"}, {5, 5, "X"}}, 5, 6},
    {"RestoreWithoutSaveGoesHome", "ab\x1b[uX", {{1, 1, "Xb"}}, 1, 2},
    {"ClearScreenGoesHome", "junk\r\nmore\x1b[2Jok", {{1, 1, "ok"}}, 1, 3},
    {"UnknownFinalLetterRunsOnToTheNextOne", "\x1b[KHi", {{10, 1, "i"}}, 10, 2},
    {"EmptyFile", "", {}, 1, 1},
    // Far more than one read of the file, with a sequence across the 64 KiB
    // mark.
    {"SequenceAcrossLargeReads", std::string(65535, 'x') + "\x1b[2J\x1b[5;10HX", {{5, 10, "X"}}, 5, 11},
};

class ViewerGlyphs : public ::testing::TestWithParam<glyph_case> {};

TEST_P(ViewerGlyphs, ShowsTheFileAsDrawn) {
    const glyph_case& c = GetParam();
    art_screen art(c.bytes);
    ASSERT_TRUE(art.view());
    screen_rows want = expected_screen(c.shown);
    ptyterm& term = art.term;
    // The wait comes before the checks below, which read the terminal as it stands and could
    // otherwise see the menu or a half-drawn picture.
    EXPECT_TRUE(term.wait_for_frame([&] { return shows(term, want); })) << term.dump();
    EXPECT_EQ(term.cursor_row(), c.cursor_row);
    EXPECT_EQ(term.cursor_col(), c.cursor_col);
    EXPECT_TRUE(term.cursor_visible());
    for (int row = 1; row <= 25; ++row) {
        for (int col = 1; col <= 80; ++col) {
            // No case sets a colour, so blank cells too must be light grey on black. ASSERT stops
            // at the first wrong cell instead of reporting up to 2000 of them.
            ASSERT_EQ(term.at(row, col).fg, pc_rgb[light_grey]) << "row " << row << " col " << col;
            ASSERT_EQ(term.at(row, col).bg, pc_rgb[black]) << "row " << row << " col " << col;
        }
    }
    EXPECT_EQ(foreign_output(term.output()), std::vector<std::string>{});
}

// The case's name becomes part of the test's name, so it must be unique in the table and hold only
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Viewer, ViewerGlyphs, ::testing::ValuesIn(glyph_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
