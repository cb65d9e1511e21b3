// The viewer: its byte loop and the actions of the control sequences, fed
// straight into an ansistate, and the start and end of one display.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "core/scripted_console.h"
#include "core/viewer_fixture.h"
#include "viewer/ansistate.h"
#include "viewer/viewansi.h"

namespace qrb {
namespace {

using namespace std::string_view_literals;
using testing::position;
using testing::printable;
using testing::viewer_at;

// Checks the viewer on two levels. The first tests feed bytes into a fresh viewer_at and compare
// its cells, position and attribute with what a table row expects; the parameter buffer outlives
// each sequence, so the order of sequences within a row matters. The last tests run viewansi() on
// an in-memory file with scripted keys, and look at the screen as it stood when the key was read
// and at what is left afterwards.
constexpr uint8_t grey_on_black = 0x07;

// ---------------------------------------------------------------- byte loop

struct shown_text {
    // Counted from 1. Many expected texts end in spaces, which proves that nothing more was
    // written after the last character.
    int row, col;
    std::string text;
};

struct loop_case {
    const char* name;
    // A view with its own length, so that a file can hold a zero byte, as in "A\0B"sv. It does not
    // own its bytes.
    std::string_view file;
    std::vector<shown_text> shown;
    position end;
};

TEST(ViewerByteLoop, BytesBecomeCharactersAndSequencesAreTakenOut) {
    const std::string full_row(80, 'x');
    // Needs a name of its own, as the table keeps only a view of it. The 80th x already moves the
    // position to row 2, so the LF goes on to row 3 and row 2 stays empty.
    const std::string row_then_crlf = full_row + "\r\nC";
    const std::vector<loop_case> cases = {
        {"CR dropped, LF starts the next row", "AB\r\nC", {{1, 1, "AB  "}, {2, 1, "C "}}, {2, 2}},
        {"LF alone", "A\nB", {{1, 1, "A "}, {2, 1, "B "}}, {2, 2}},
        {"Ctrl-Z dropped", "A\032B", {{1, 1, "AB "}}, {1, 3}},
        {"zero byte shows nothing", "A\0B"sv, {{1, 1, "AB "}}, {1, 3}},
        {"255 is a glyph", "A\377B", {{1, 1, "A\377B "}}, {1, 4}},
        {"tab is one glyph", "A\tB", {{1, 1, "A\tB "}}, {1, 4}},
        {"bell is one glyph", "A\aB", {{1, 1, "A\aB "}}, {1, 4}},
        {"backspace is one glyph", "A\bB", {{1, 1, "A\bB "}}, {1, 4}},
        {"form feed is one glyph", "A\fB", {{1, 1, "A\fB "}}, {1, 4}},
        {"ESC and the byte after it dropped", "\033XAB", {{1, 1, "AB "}}, {1, 3}},
        {"ESC ESC drops both, so '[' shows", "\033\033[A", {{1, 1, "[A "}}, {1, 3}},
        {"ESC as the last byte", "AB\033", {{1, 1, "AB "}}, {1, 3}},
        {"end of file inside a sequence", "A\033[12", {{1, 1, "A "}}, {1, 2}},
        {"K is a parameter byte, H ends the sequence", "\033[KHi", {{1, 1, "  "}, {10, 1, "i "}}, {10, 2}},
        {"text inside an unended sequence is taken in", "\033[2Kab s" "Q", {{1, 1, "Q  "}}, {1, 2}},
        {"full row then CR LF leaves an empty row", row_then_crlf, {{1, 80, "x"}, {2, 1, "  "}, {3, 1, "C "}}, {3, 2}},
    };
    for (const loop_case& c : cases) {
        SCOPED_TRACE(c.name);
        viewer_at v;
        v.feed(c.file);
        for (const shown_text& s : c.shown)
            EXPECT_EQ(v.text(s.row, s.col, static_cast<int>(s.text.size())), s.text) << "at " << s.row << "," << s.col;
        EXPECT_EQ(v.at(), c.end);
    }
}

// An action is performed only when its final letter arrives. ESC[44 without its m must leave the
// colours as they were, and ESC[5;5 must not move the position.
TEST(ViewerByteLoop, AnUnendedSequenceAtTheEndPerformsNothing) {
    for (std::string_view tail : {"\033[2"sv, "\033[5;5"sv, "\033[44"sv, "\033["sv, "\033"sv}) {
        SCOPED_TRACE(printable(tail));
        viewer_at v(10, 10);
        const auto before = v.screen.cells();
        v.feed(tail);
        EXPECT_EQ(v.at(), (position{10, 10}));
        EXPECT_EQ(v.screen.cells(), before);
        EXPECT_EQ(v.screen.attribute(), grey_on_black);
    }
}

// A picture that uses every kind of sequence, a stale buffer and a cut
// text row, so that splitting it anywhere crosses each kind of byte.
constexpr std::string_view sample_picture =
    "\033[2J\033[1;33;44mTitle\r\n\033[0m\033[5;10Hbox\033[s\033[3B\033[4Cdown\033[u"
    "\033[;7H\033[m\033[KHi\033[20;75Hwrapping past the edge\033X\032\033[99D"
    "\033[1;5;31;42mred\033[0m\033[7A\033[mend\033[12";

void expect_same_screen(const viewer_at& got, const viewer_at& want) {
    EXPECT_EQ(got.screen.cells(), want.screen.cells());
    EXPECT_EQ(got.at(), want.at());
    EXPECT_EQ(got.screen.attribute(), want.screen.attribute());
    // The buffer's 20 bytes are compared too: a later sequence can read what is left there, so a
    // difference would show only after more input.
    EXPECT_TRUE(std::equal(got.state.parameters(), got.state.parameters() + 20, want.state.parameters()));
}

TEST(ViewerByteLoop, SequencesMaySpanFeedCalls) {
    viewer_at whole;
    whole.feed(sample_picture);
    // Columns 75 to 80 take the first six letters and the rest wraps. Without this check the
    // comparisons below would also pass if nothing were drawn.
    ASSERT_EQ(whole.text(20, 75, 6), "wrappi") << "the sample draws something";

    viewer_at bytewise;
    bytewise.feed_bytewise(sample_picture);
    expect_same_screen(bytewise, whole);

    // Runs from 1 to one less than the size, so that both parts hold at least one byte and every
    // inner boundary is tried.
    for (size_t cut = 1; cut < sample_picture.size(); ++cut) {
        SCOPED_TRACE(cut);
        viewer_at split;
        split.feed(sample_picture.substr(0, cut)).feed(sample_picture.substr(cut));
        expect_same_screen(split, whole);
    }
}

// ------------------------------------------------------------- cursor moves

struct move_case {
    // May go on with further complete sequences, which then bring their own ESC.
    std::string_view sequence;  // what follows ESC
    position end;
};

// Each case starts at row 10, column 10 with an untouched buffer.
void expect_moves(const std::vector<move_case>& cases) {
    for (const move_case& c : cases) {
        SCOPED_TRACE("ESC" + printable(c.sequence));
        viewer_at v(10, 10);
        // ESC goes in by a call of its own, so each case also crosses a call boundary right after
        // it.
        v.feed("\033").feed(c.sequence);
        EXPECT_EQ(v.at(), c.end);
    }
}

TEST(ViewerCursorMoves, ABCDMoveByTheirCountAndStopAtTheEdge) {
    // A missing count moves by one, but a written 0 does not move. A count has at most two digits:
    // [100C counts as 10 and goes from column 10 to 20. Moves past an edge stop there, as [20B
    // does at row 25 instead of 30.
    expect_moves({
        {"[A", {9, 10}},    {"[5A", {5, 10}},    {"[12B", {22, 10}}, {"[20B", {25, 10}},
        {"[0C", {10, 10}},  {"[100C", {10, 20}}, {"[15D", {10, 1}},  {"[;A", {1, 10}},
        {"[B", {11, 10}},   {"[C", {10, 11}},    {"[D", {10, 9}},    {"[3C", {10, 13}},
        {"[75C", {10, 80}}, {"[99A", {1, 10}},   {"[09D", {10, 1}},  {"[0A", {10, 10}},
    });
}

TEST(ViewerCursorPosition, HAndFPlaceTheCursor) {
    // The row comes first, and a number left out or 0 counts as 1. Values too large stop at row 25
    // and column 80. A number ends after two digits and the next byte is taken as a separator
    // whatever it is, so [7x3H means 7;3, and in [123;45H the row is 12.
    expect_moves({
        {"[H", {1, 1}},        {"[f", {1, 1}},         {"[5;10H", {5, 10}},   {"[12;34H", {12, 34}},
        {"[12H", {12, 1}},     {"[12;H", {12, 1}},     {"[12f", {12, 1}},     {"[5H", {5, 1}},
        {"[5;H", {5, 1}},      {"[;7H", {1, 7}},       {"[;H", {1, 1}},       {"[99;99H", {25, 80}},
        {"[123;45H", {12, 80}}, {"[0;0H", {1, 1}},     {"[5;10f", {5, 10}},   {"[25;80H", {25, 80}},
        {"[1;1H", {1, 1}},     {"[7x3H", {7, 3}},      {"[;12H", {1, 12}},
    });
}

TEST(ViewerSaveRestore, URestoresWhatSSaved) {
    // With nothing saved, u goes to the top left corner. Clearing the screen moves the position
    // but keeps the saved one, so the last case returns to 10,10.
    expect_moves({
        {"[5;5H\033[s\033[20;20H\033[u", {5, 5}},
        {"[u", {1, 1}},
        {"[7;30H\033[s\033[H\033[u", {7, 30}},
        {"[s\033[3B\033[4C\033[u", {10, 10}},
        {"[s\033[2J\033[u", {10, 10}},
    });
}

TEST(ViewerSaveRestore, ColoursAndSavingLeaveThePositionAlone) {
    expect_moves({{"[1;5;33;41m", {10, 10}}, {"[m", {10, 10}}, {"[s", {10, 10}}});
}

// -------------------------------------------------------------- clear screen

TEST(ViewerClear, JClearsTheWholeScreenInTheCurrentColours) {
    struct {
        std::string_view file;
        // The attribute expected in every cell, background in the high digit: after 1;31;42 it is
        // 0x2C, green behind bright red (4 + 8 = 12). The number before J makes no difference.
        uint8_t blank;
    } const cases[] = {
        {"text\033[2J", grey_on_black},
        {"text\033[J", grey_on_black},
        {"text\033[5J", grey_on_black},
        {"\033[44mtext\033[2J", 0x17},
        {"\033[1;31;42mtext\033[J", 0x2C},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(printable(c.file));
        viewer_at v(10, 10);
        v.feed(c.file);
        for (int row = 1; row <= screen_rows; ++row)
            for (int col = 1; col <= screen_cols; ++col) {
                ASSERT_EQ(v.screen.char_at(row, col), ' ') << row << "," << col;
                ASSERT_EQ(v.screen.attr_at(row, col), c.blank) << row << "," << col;
            }
        // Clearing also moves the position to the top left corner, though each case began at
        // 10,10.
        EXPECT_EQ(v.at(), (position{1, 1}));
    }
}

// ------------------------------------------------------------------- colours

struct colour_case {
    const char* name;
    std::string_view file;  // sequences fed on a fresh state, in order
    uint8_t attribute;
};

void expect_colours(const std::vector<colour_case>& cases) {
    for (const colour_case& c : cases) {
        SCOPED_TRACE(c.name);
        viewer_at v(10, 10);
        v.feed(c.file);
        // Read before the c is written, as writing moves the position on. It cannot be assumed to
        // be 10,10 either, since some cases clear the screen.
        const auto [row, col] = v.at();
        v.feed("c");
        EXPECT_EQ(v.screen.attribute(), c.attribute);
        EXPECT_EQ(v.screen.attr_at(row, col), c.attribute) << "a character written afterwards";
    }
}

TEST(ViewerColours, MSetsTextAndBackgroundColours) {
    // Bold adds 8 to the text colour: 1;33 gives 6 + 8 = 14, and with 41 as background 4 the
    // attribute is 0x4E. Blink adds 8 to the background in the same way, but that bit does not
    // reach the attribute, so blink on blue still shows 0x1C. Bold and blink last over later
    // sequences until a 0, and at most four parameters are read.
    expect_colours({
        {"bold red", "\033[1;31m", 0x0C},
        {"then blink on blue: background 9 shows as 1", "\033[1;31m\033[5;44m", 0x1C},
        {"then 0 resets", "\033[1;31m\033[5;44m\033[0m", 0x07},
        {"four parameters", "\033[1;5;33;41m", 0x4E},
        {"38 changes nothing", "\033[38m", 0x07},
        {"38 keeps what was set", "\033[1;5;33;41m\033[38m", 0x4E},
        {"fifth parameter not read", "\033[0;1;2;3;4m", 0x0F},
        {"fifth parameter not read, even a colour", "\033[0;1;2;3;44m", 0x0F},
        {"bold alone", "\033[1m", 0x0F},
        {"blink alone shows nothing", "\033[5m", 0x07},
        {"bold stays on until 0", "\033[1m\033[32m", 0x0A},
        {"0 resets bold and background", "\033[1;44m\033[0;32m", 0x02},
        {"two-digit 01 is bold", "\033[01;34m", 0x09},
        {"any separator byte", "\033[1x31m", 0x0C},
        {"a third digit is a separator", "\033[311m", 0x04},
    });
}

TEST(ViewerColours, ColourNumbersMapOntoThePcPalette) {
    // The two numberings swap the red and blue bits: 1 becomes 4 and 3 becomes 6, while 0, 2, 5
    // and 7 stay the same.
    const uint8_t pc_index[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    for (int ansi = 0; ansi < 8; ++ansi) {
        SCOPED_TRACE(ansi);
        // These strings are named because the cases hold only views of them, and they must last
        // until expect_colours() returns.
        const std::string fg = "\033[3" + std::to_string(ansi) + "m";
        const std::string bg = "\033[4" + std::to_string(ansi) + "m";
        const std::string bright = "\033[1;3" + std::to_string(ansi) + "m";
        expect_colours({
            {"foreground", fg, pc_index[ansi]},
            {"bright foreground", bright, static_cast<uint8_t>(pc_index[ansi] + 8)},
            {"background", bg, static_cast<uint8_t>(pc_index[ansi] << 4 | 7)},
        });
    }
}

// What an earlier sequence left in the buffer past the end of a shorter one
// is read as parameters of the shorter one.
TEST(ViewerStaleBuffer, MWithoutParametersReadsWhatEarlierSequencesLeft) {
    // A sequence overwrites the buffer from position 0, its final letter included. After 1;31;44m,
    // ESC[0m leaves "0m31;44m", and the m at position 1 would end a later reading. ESC[2J turns
    // that into "2J31;44m", so ESC[m reads on from there and finds 31 and 44, giving 0x14. ESC[J
    // alone replaces just position 0 and leaves the m in place.
    expect_colours({
        {"ESC[m as the first sequence", "\033[m", 0x07},
        {"ESC[1;31m ESC[m: ; 3 1 m read again", "\033[1;31m\033[m", 0x0C},
        {"ESC[1;31;44m ESC[0m ESC[2J ESC[m: red on blue from positions 2-7",
         "\033[1;31;44m\033[0m\033[2J\033[m", 0x14},
        {"ESC[1;31;44m ESC[0m ESC[m: the m left at position 1 ends the reading",
         "\033[1;31;44m\033[0m\033[m", 0x07},
        {"ESC[1;5;33;41m ESC[0m ESC[2J ESC[m: brown on red, blink back on",
         "\033[1;5;33;41m\033[0m\033[2J\033[m", 0x46},
        {"ESC[1;31;44m ESC[0m ESC[J ESC[m: ESC[J leaves the m at position 1",
         "\033[1;31;44m\033[0m\033[J\033[m", 0x07},
    });
}

TEST(ViewerStaleBuffer, PositionsStartingAtTheFinalLetterAreNotRead) {
    // Here the stale bytes must not count. After 12;34H, ESC[7;H leaves "7;H34H": the column would
    // start at the H, so it is 1 and not 34. ESC[A leaves "A2;34H" and moves up by one, from row
    // 12 to 11, without taking the 2 for a count.
    expect_moves({
        {"[12;34H\033[5H", {5, 1}},
        {"[12;34H\033[7;H", {7, 1}},
        {"[12;34H\033[;H", {1, 1}},
        {"[12;34H\033[H", {1, 1}},
        {"[12;34H\033[A", {11, 34}},
        {"[12;34H\033[45;H", {25, 1}},
    });
}

TEST(ViewerLongSequence, BytesPastPosition19AllLandThere) {
    struct {
        int parameter_bytes;
        int final_at;
    } const cases[] = {{18, 18}, {19, 19}, {20, 19}, {45, 19}};
    // The buffer has positions 0 to 19. With 20 parameter bytes the last one lands at 19 and the H
    // then replaces it there, so only the first 19 survive; with 18 the H lands at 18 and position
    // 19 stays zero.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parameter_bytes);
        std::string parameters;
        // Builds 1;34;67;91;... with a separator at every third byte, so that the first two
        // numbers are the same at each length.
        for (int i = 0; i < c.parameter_bytes; ++i) parameters += i % 3 == 1 ? ';' : static_cast<char>('1' + i % 9);
        viewer_at v(10, 10);
        v.feed("\033[" + parameters + "H");

        const uint8_t* met = v.state.parameters();
        const int kept = std::min(c.parameter_bytes, 19);
        EXPECT_EQ(std::string(met, met + kept), parameters.substr(0, kept));
        EXPECT_EQ(met[c.final_at], 'H');
        if (c.final_at < 19) {
            EXPECT_EQ(met[19], 0) << "untouched";
        }
        EXPECT_EQ(v.at(), (position{1, 34})) << "read from the first bytes: 1;34;...";
    }
}

// ------------------------------------------------------------ one display

using testing::memory_files;
using testing::scripted_keys;

struct display {
    textscreen screen;
    memory_files files;
    // Declared after the screen because it is built from it, and members are set up in the order
    // of their declaration. The tests below count one entry in shown for each key read.
    scripted_keys keys{screen, {}};

    void view(const char* name) { viewansi(name, screen, files, keys); }
};

void mess_up(textscreen& screen) {
    // 28 is bright red (12) with blink (16). Together with background 4 it makes the attribute
    // 0xCC, which the test of a missing file looks for.
    screen._settextcolor(28);
    screen._setbkcolor(4);
    screen._settextposition(12, 20);
    // Written before the window is narrowed, as row 12 lies outside rows 5 to 8.
    screen._outtext("left over from before");
    screen._settextwindow(5, 5, 8, 30);
    screen._wrapon(0);
}

TEST(ViewerDisplay, StartsOnAClearedFullScreenAndWaitsForOneKey) {
    display d;
    mess_up(d.screen);
    // 82 characters do not fit one row of the 26-column window left behind, and wrapping is off,
    // so the text lands as expected only if the display resets both.
    d.files.add("PIC.QRB", std::string(80, '=') + "AB");
    d.view("PIC.QRB");

    ASSERT_EQ(d.files.opened, std::vector<std::string>{"PIC.QRB"});
    ASSERT_EQ(d.keys.shown.size(), 1u) << "one key read";
    // The picture as it was when the key was read, apart from anything done to the screen
    // afterwards.
    const testing::shown_screen& shown = d.keys.shown[0];
    EXPECT_EQ(shown.text(1, 1, 80), std::string(80, '='));
    EXPECT_EQ(shown.text(2, 1, 3), "AB ") << "full-screen window with wrapping";
    EXPECT_EQ(shown.text(12, 20, 21), std::string(21, ' ')) << "cleared";
    EXPECT_EQ(shown.cursor_row, 2);
    EXPECT_EQ(shown.cursor_col, 3);
    for (int row = 1; row <= screen_rows; ++row)
        for (int col = 1; col <= screen_cols; ++col)
            ASSERT_EQ(shown.attr_at(row, col), grey_on_black) << row << "," << col;
}

TEST(ViewerDisplay, ColoursAreResetAtTheEndButTheCellsKeepThem) {
    display d;
    // The file ends without resetting its colours, so the grey found afterwards comes from the end
    // of the display.
    d.files.add("RED.QRB", "\033[1;31;44mX\033[s");
    d.view("RED.QRB");

    EXPECT_EQ(d.keys.shown.size(), 1u);
    EXPECT_EQ(d.screen.char_at(1, 1), 'X');
    EXPECT_EQ(d.screen.attr_at(1, 1), 0x1C);
    EXPECT_EQ(d.screen.attribute(), grey_on_black);
}

TEST(ViewerDisplay, EveryFileEndsWithOneKey) {
    // None of these may skip the key or ask for a second one: an empty file, input that stops
    // after ESC or inside a sequence, text taken in as parameters, and bytes that are all dropped.
    for (std::string_view file : {""sv, "AB\033"sv, "A\033[12"sv, "\033[K text"sv, "\0\032\r"sv}) {
        SCOPED_TRACE(printable(file));
        display d;
        d.files.add("ANY.QRB", std::string(file));
        d.view("ANY.QRB");
        EXPECT_EQ(d.keys.shown.size(), 1u);
    }
}

TEST(ViewerDisplay, AFileThatDoesNotOpenLeavesScreenAndKeyboardAlone) {
    display d;
    // On a fresh screen a wrongly performed clear or colour reset would go unnoticed.
    mess_up(d.screen);
    const auto before = d.screen.cells();
    d.view("MISSING.QRB");

    // The attempt to open is still recorded, so the viewer did ask for the file before it gave up.
    EXPECT_EQ(d.files.opened, std::vector<std::string>{"MISSING.QRB"});
    EXPECT_TRUE(d.keys.shown.empty());
    EXPECT_EQ(d.screen.cells(), before);
    EXPECT_EQ(d.screen.attribute(), 0xCC) << "colours untouched";
}

}  // namespace
}  // namespace qrb
