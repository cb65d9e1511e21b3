// The text screen service: what output, the colour setters, positioning,
// clearing, the text window and wrapping do to the cells and the position.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/viewer_fixture.h"
#include "screen/textscreen.h"

namespace qrb {
namespace {

using testing::position;
using testing::position_of;
using testing::row_text;

// Foreground 7 on background 0, which a new textscreen uses until a colour setter is called.
constexpr uint8_t grey_on_black = 0x07;

// One cell to look at after the output: row and column count from 1 on the whole screen, and code
// is the byte stored there, not a Unicode character.
struct glyph {
    int row, col;
    uint8_t code;
};

// The start goes through _settextposition, and the end is the position afterwards, both as row
// then column. Only the cells listed in shown are compared, so a case names just those that tell a
// right result from a wrong one.
struct output_case {
    const char* name;
    position start;
    std::string text;
    position end;
    std::vector<glyph> shown;
};

// Each case gets a new textscreen, so no colour, window or text carries over from the one before.
// The text is passed as a C string, so a zero byte inside it would cut the case short.
void expect_output(const output_case& c) {
    SCOPED_TRACE(c.name);
    textscreen screen;
    screen._settextposition(static_cast<int16_t>(c.start.first), static_cast<int16_t>(c.start.second));
    screen._outtext(c.text.c_str());
    EXPECT_EQ(position_of(screen), c.end);
    for (const glyph& g : c.shown) {
        EXPECT_EQ(screen.char_at(g.row, g.col), g.code) << "at " << g.row << "," << g.col;
        EXPECT_EQ(screen.attr_at(g.row, g.col), grey_on_black) << "at " << g.row << "," << g.col;
    }
}

// As wide as the screen, so that written from column 1 it fills the row and sets off the wrap.
const std::string full_row(80, 'x');

// The wrap happens as column 80 is filled, not when the next character comes. A full row from
// (1,1) therefore leaves the position at (2,1), and a line feed then goes to (3,1), with row 2
// left empty. On row 25 the same step scrolls: Z is written at (25,80), moves up to (24,80), and
// the position becomes (25,1).
TEST(TextScreenWrap, PositionMovesToTheNextRowRightAfterTheLastColumn) {
    const std::vector<output_case> cases = {
        {"column 79 advances to 80", {1, 79}, "A", {1, 80}, {{1, 79, 'A'}}},
        {"column 80 moves on at once", {1, 80}, "A", {2, 1}, {{1, 80, 'A'}, {2, 1, ' '}}},
        {"two rows' worth from column 1", {3, 1}, full_row + full_row, {5, 1}, {{3, 80, 'x'}, {4, 80, 'x'}}},
        {"full row then line feed leaves an empty row",
         {1, 1},
         full_row + "\ny",
         {3, 2},
         {{1, 80, 'x'}, {2, 1, ' '}, {2, 80, ' '}, {3, 1, 'y'}}},
        {"full row then CR LF leaves an empty row too", {1, 1}, full_row + "\r\ny", {3, 2}, {{2, 1, ' '}, {3, 1, 'y'}}},
        {"column 80 of row 25 scrolls at once", {25, 80}, "Z", {25, 1}, {{24, 80, 'Z'}, {25, 80, ' '}, {25, 1, ' '}}},
        {"text goes on on the new bottom row", {25, 79}, "YZa", {25, 2}, {{24, 79, 'Y'}, {24, 80, 'Z'}, {25, 1, 'a'}}},
    };
    for (const output_case& c : cases) expect_output(c);
}

// A line feed alone also returns to column 1, so CR LF ends where LF does. A carriage return keeps
// the row and erases nothing: "abc\rX" leaves "Xbc" with the position at column 2.
TEST(TextScreenLineControls, LineFeedStartsTheNextRowAndCarriageReturnItsOwn) {
    const std::vector<output_case> cases = {
        {"line feed", {7, 40}, "\n", {8, 1}, {}},
        {"carriage return", {7, 40}, "\r", {7, 1}, {}},
        {"CR then LF", {7, 40}, "\r\n", {8, 1}, {}},
        {"text after CR overwrites the row", {7, 1}, "abc\rX", {7, 2}, {{7, 1, 'X'}, {7, 2, 'b'}}},
        {"text after LF starts at column 1", {7, 40}, "ab\ncd", {8, 3}, {{7, 40, 'a'}, {8, 1, 'c'}, {8, 2, 'd'}}},
        {"line feed on row 25 scrolls", {25, 40}, "q\n", {25, 1}, {{24, 40, 'q'}}},
        {"CR on row 25 does not scroll", {25, 40}, "q\r", {25, 1}, {{25, 40, 'q'}}},
    };
    for (const output_case& c : cases) expect_output(c);
}

// Bell, backspace, tab, form feed and escape have no effect of their own here: each fills one cell
// and moves one column, so three characters from column 10 end at 13. Codes 10 and 13 are left out
// because they control lines, and 0 because it ends the string.
TEST(TextScreenOutput, ControlAndHighBytesAreStoredAsGlyphs) {
    for (int code : {1, 7, 8, 9, 12, 26, 27, 127, 128, 176, 219, 255}) {
        SCOPED_TRACE(code);
        const std::string text = {'A', static_cast<char>(code), 'B'};
        expect_output({"glyph", {4, 10}, text, {4, 13}, {{4, 10, 'A'}, {4, 11, static_cast<uint8_t>(code)}, {4, 12, 'B'}}});
    }
}

TEST(TextScreenOutput, StringEndsAtItsZeroByte) {
    textscreen screen;
    // The two blanks expected after AB show that C and D were not written.
    screen._outtext("AB\0CD");
    EXPECT_EQ(row_text(screen, 1, 1, 4), "AB  ");
    EXPECT_EQ(position_of(screen), (position{1, 3}));
}

// Row r starts with the letter 'A' + r - 1, written straight into the cells.
void label_rows(textscreen& screen) {
    // A cell is two bytes, the character and then its attribute, so a row takes 160 bytes and row
    // 3 starts at byte 320. Only the character is set; the attribute and the position stay as they
    // were.
    for (int row = 1; row <= screen_rows; ++row)
        screen.cells()[2 * screen_cols * (row - 1)] = static_cast<uint8_t>('A' + row - 1);
}

TEST(TextScreenScroll, TopRowIsLostAndTheNewBottomRowIsBlankInTheCurrentColours) {
    textscreen screen;
    label_rows(screen);
    screen._settextcolor(14);
    screen._setbkcolor(1);
    screen._settextposition(25, 80);
    screen._outtext("!");

    for (int row = 1; row <= 24; ++row) {
        // Row r held 'A' + r - 1 and now shows what was one row below, so row 1 shows 'B' and the
        // 'A' is gone.
        EXPECT_EQ(screen.char_at(row, 1), 'A' + row) << "row " << row;
        EXPECT_EQ(screen.attr_at(row, 1), grey_on_black) << "row " << row;
    }
    EXPECT_EQ(screen.char_at(24, 80), '!');
    // Background 1 in the high half and foreground 14 in the low half give 0x1E.
    EXPECT_EQ(screen.attr_at(24, 80), 0x1E);
    for (int col = 1; col <= screen_cols; ++col) {
        EXPECT_EQ(screen.char_at(25, col), ' ') << "col " << col;
        EXPECT_EQ(screen.attr_at(25, col), 0x1E) << "col " << col;
    }
}

// The viewer defers scrolling for each chunk it reads, and a caller may
// hold a deferral across chunks: the cells come back in order when the
// outermost deferral ends, and read right through char_at() before that.
TEST(TextScreenScroll, DeferredScrollsPutTheRowsInOrderWhenTheOutermostEnds) {
    struct deferral_case {
        int depth;
        int scrolls;
    };
    // The counts lie around the 25 rows of the screen: 24 scrolls leave only the last label, in
    // row 1, 25 leave none, and 26 and 51 go past one and two full turns of the rows.
    for (deferral_case c : {deferral_case{1, 1}, {1, 25}, {2, 1}, {2, 24}, {2, 26}, {3, 51}}) {
        SCOPED_TRACE("depth " + std::to_string(c.depth) + ", " + std::to_string(c.scrolls) + " scrolls");
        textscreen screen;
        // The labels are the row numbers 1 to 25, all below 32, so none can be mistaken for a
        // blank.
        for (int row = 1; row <= screen_rows; ++row)
            screen.cells()[2 * screen_cols * (row - 1)] = static_cast<uint8_t>(row);
        // The way of reading is a parameter, so that the same check serves char_at() during the
        // deferral and the raw cells after it. After n scrolls row r shows label r + n, or a blank
        // once that passes 25.
        auto shows_labels = [&](auto char_at) {
            for (int row = 1; row <= screen_rows; ++row) {
                int label = row + c.scrolls;
                EXPECT_EQ(char_at(row), label <= screen_rows ? label : ' ') << "row " << row;
            }
        };
        {
            std::vector<std::unique_ptr<textscreen::deferred_scrolling>> deferrals;
            for (int i = 0; i < c.depth; ++i) deferrals.push_back(std::make_unique<textscreen::deferred_scrolling>(screen));
            screen._settextposition(25, 1);
            // Each line feed on row 25 is one scroll and leaves the position at (25,1), ready for
            // the next.
            for (int i = 0; i < c.scrolls; ++i) screen._outtext("\n");
            // Ends the inner deferrals one at a time, newest first, checking after each that the
            // rows still read correctly. The last one left is the outermost, which ends with the
            // enclosing block; at depth 1 this loop does not run.
            while (deferrals.size() > 1) {
                deferrals.pop_back();
                shows_labels([&](int row) { return screen.char_at(row, 1); });
            }
        }
        shows_labels([&](int row) { return screen.cells()[2 * screen_cols * (row - 1)]; });
    }
}

// Row and column are limited separately: (-5,40) becomes (1,40), keeping its valid column. The
// last case uses both ends of the int16_t range.
TEST(TextScreenPosition, CoordinatesAreBroughtOntoTheScreen) {
    struct {
        int row, col;
        position expected;
    } const cases[] = {
        {0, 0, {1, 1}},   {99, 99, {25, 80}},   {1, 1, {1, 1}},           {25, 80, {25, 80}},
        {26, 81, {25, 80}}, {-5, 40, {1, 40}},  {12, 0, {12, 1}},         {12, 200, {12, 80}},
        {-32768, 32767, {1, 80}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.row << "," << c.col);
        textscreen screen;
        label_rows(screen);
        // Plain auto takes a copy, so the comparison below is with the cells as they were before
        // the call.
        const auto before = screen.cells();
        screen._settextposition(static_cast<int16_t>(c.row), static_cast<int16_t>(c.col));
        EXPECT_EQ(position_of(screen), c.expected);
        EXPECT_EQ(screen.cursor_row(), c.expected.first);
        EXPECT_EQ(screen.cursor_col(), c.expected.second);
        EXPECT_EQ(screen.cells(), before) << "setting the position never scrolls";
    }
}

// The attribute that output, clearing and scrolling use, and that a
// character written afterwards carries.
void expect_attribute(textscreen& screen, uint8_t expected) {
    EXPECT_EQ(screen.attribute(), expected);
    screen._settextposition(1, 1);
    screen._outtext("c");
    EXPECT_EQ(screen.attr_at(1, 1), expected);
}

// Colours 16 to 31 are the first sixteen with the blink bit 0x80 added: 20 is 16 + 4 and gives
// 0x84. Anything outside 0 to 31, negative values included, becomes 15.
TEST(TextScreenColours, TextColourTakes0To31AndOtherValuesGive15) {
    struct {
        int colour;
        uint8_t attribute;
    } const cases[] = {
        {0, 0x00},  {7, 0x07},  {9, 0x09},  {15, 0x0F},  {16, 0x80}, {20, 0x84},
        {31, 0x8F}, {32, 0x0F}, {-1, 0x0F}, {100, 0x0F}, {-32768, 0x0F},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colour);
        textscreen screen;
        screen._settextcolor(static_cast<int16_t>(c.colour));
        expect_attribute(screen, c.attribute);
    }
}

// The three bits kept go into bits 4 to 6, above the default foreground 7. So 12, binary 1100,
// loses its top bit and gives 0x47, and -1, with all bits set, gives 0x77. Bit 3 would land on the
// blink bit if it were kept.
TEST(TextScreenColours, BackgroundKeepsTheLowThreeBitsAndNeverBlinks) {
    struct {
        long colour;
        uint8_t attribute;
    } const cases[] = {
        {0, 0x07},  {1, 0x17},  {4, 0x47},  {7, 0x77}, {8, 0x07},
        {9, 0x17},  {12, 0x47}, {15, 0x77}, {16, 0x07}, {-1, 0x77},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colour);
        textscreen screen;
        screen._setbkcolor(c.colour);
        expect_attribute(screen, c.attribute);
    }
}

TEST(TextScreenColours, CellsAlreadyShownKeepTheirColours) {
    textscreen screen;
    screen._outtext("a");
    screen._settextcolor(12);
    screen._setbkcolor(4);
    screen._outtext("b");
    EXPECT_EQ(screen.attr_at(1, 1), grey_on_black);
    EXPECT_EQ(screen.attr_at(1, 2), 0x4C);
}

TEST(TextScreenClear, WholeScreenBecomesSpacesInTheCurrentAttribute) {
    textscreen screen;
    label_rows(screen);
    // A small window and a position away from its corner are set first, to show that the clearing
    // reaches beyond the window and that the position is reset.
    screen._settextwindow(5, 5, 10, 10);
    screen._settextposition(3, 3);
    screen._settextcolor(14);
    screen._setbkcolor(1);
    screen._clearscreen(0);

    for (int row = 1; row <= screen_rows; ++row)
        for (int col = 1; col <= screen_cols; ++col) {
            // ASSERT stops at the first wrong cell, where EXPECT could report thousands.
            ASSERT_EQ(screen.char_at(row, col), ' ') << row << "," << col;
            ASSERT_EQ(screen.attr_at(row, col), 0x1E) << row << "," << col;
        }
    // position_of counts from the window's corner, while cursor_row() and cursor_col() count from
    // the screen's, so (1,1) and (5,5) are the same cell.
    EXPECT_EQ(position_of(screen), (position{1, 1}));
    EXPECT_EQ(screen.cursor_row(), 5) << "the window's top left";
    EXPECT_EQ(screen.cursor_col(), 5);
}

TEST(TextScreenWindow, PositionAndScrollingStayInsideTheWindow) {
    textscreen screen;
    label_rows(screen);
    screen._settextposition(4, 10);
    screen._outtext("top");
    screen._settextposition(8, 10);
    screen._outtext("low");
    screen._settextwindow(5, 10, 7, 20);  // 3 rows, 11 columns
    EXPECT_EQ(position_of(screen), (position{1, 1}));
    screen._outtext("abc");
    EXPECT_EQ(row_text(screen, 5, 10, 3), "abc");

    // Limited to the window's size, this is its cell (3,11), which is row 7, column 20 of the
    // screen.
    screen._settextposition(99, 99);
    EXPECT_EQ(position_of(screen), (position{3, 11}));
    screen._outtext("z");  // the window's last cell: the window scrolls

    EXPECT_EQ(position_of(screen), (position{3, 1}));
    EXPECT_EQ(row_text(screen, 4, 10, 3), "top") << "above the window";
    EXPECT_EQ(row_text(screen, 8, 10, 3), "low") << "below the window";
    EXPECT_EQ(row_text(screen, 5, 10, 3), "   ") << "the window's top row is lost";
    // Written on screen row 7, the z went up one row with the scroll.
    EXPECT_EQ(screen.char_at(6, 20), 'z');
    // Row 5 still has its label in column 1: the scroll moves only the window's columns, not whole
    // rows.
    EXPECT_EQ(screen.char_at(5, 1), 'E') << "left of the window";
}

TEST(TextScreenWindow, WindowIsLimitedToTheScreen) {
    textscreen screen;
    screen._settextwindow(0, 0, 30, 90);
    screen._settextposition(99, 99);
    EXPECT_EQ(position_of(screen), (position{25, 80}));
    EXPECT_EQ(screen.cursor_row(), 25);
    EXPECT_EQ(screen.cursor_col(), 80);
}

// A, B and C fill columns 78 to 80. The position then stays at column 80, and D and E neither
// overwrite the C nor reach row 2.
TEST(TextScreenWrap, WithWrappingOffTheRestOfTheStringIsDropped) {
    textscreen screen;
    screen._wrapon(0);
    screen._settextposition(1, 78);
    screen._outtext("ABCDE");
    EXPECT_EQ(row_text(screen, 1, 78, 3), "ABC");
    EXPECT_EQ(row_text(screen, 2, 1, 2), "  ");
    EXPECT_EQ(position_of(screen), (position{1, 80}));
}

TEST(TextScreenMode, SettingTheModeRestoresTheDefaults) {
    textscreen screen;
    // Every setting is moved off its default first, so that a reset which missed one would show.
    screen._settextcolor(30);
    screen._setbkcolor(5);
    screen._settextwindow(3, 3, 6, 6);
    screen._wrapon(0);
    screen._outtext("junk");

    screen._setvideomode(3);
    EXPECT_EQ(screen.attribute(), grey_on_black);
    EXPECT_EQ(screen.char_at(3, 3), ' ');
    EXPECT_EQ(screen.attr_at(3, 3), grey_on_black);
    EXPECT_EQ(position_of(screen), (position{1, 1}));
    // One character checks two defaults: (25,80) can be reached only with the window at full size,
    // and the w moves up to row 24 only if wrapping is on again.
    screen._settextposition(25, 80);
    screen._outtext("w");
    EXPECT_EQ(screen.char_at(24, 80), 'w') << "full-screen window, wrapping on";
    EXPECT_EQ(position_of(screen), (position{25, 1}));
}

}  // namespace
}  // namespace qrb
