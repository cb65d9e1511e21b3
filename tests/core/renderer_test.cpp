#include <gtest/gtest.h>

#include <string>

#include "host/renderer.h"
#include "screen/cp437.h"

namespace qrb {
namespace {

std::string frame(renderer& r, const textscreen& screen) {
    std::string out;
    r.render(screen, out);
    return out;
}

// A screen already shown once, so that the next frame is a difference.
struct shown_screen {
    textscreen screen;
    renderer out;
    explicit shown_screen(colourmode mode = colourmode::truecolor) : out(mode) { frame(out, screen); }
};

TEST(Renderer, FirstFrameClearsAndWritesEveryCell) {
    textscreen screen;
    renderer r(colourmode::truecolor);
    std::string out = frame(r, screen);
    EXPECT_EQ(out.rfind("\x1b[?2026h\x1b[0m\x1b[2J", 0), 0u);
    EXPECT_EQ(out.substr(out.size() - 8), "\x1b[?2026l");
    EXPECT_NE(out.find("\x1b[1;1H"), std::string::npos);
    EXPECT_NE(out.find("\x1b[25;1H"), std::string::npos);
    size_t spaces = 0;
    for (char c : out) spaces += c == ' ';
    EXPECT_EQ(spaces, 2000u);
}

TEST(Renderer, UnchangedScreenWritesNothing) {
    shown_screen s;
    EXPECT_EQ(frame(s.out, s.screen), "");
}

TEST(Renderer, OneChangedCellIsOnePositionAndOneGlyph) {
    shown_screen s;
    s.screen._settextposition(3, 5);
    s.screen._outtext("\xdb");
    EXPECT_EQ(frame(s.out, s.screen), "\x1b[?2026h\x1b[3;5H\xe2\x96\x88\x1b[?2026l");
}

TEST(Renderer, CursorMoveAlone) {
    shown_screen s;
    s.screen._settextposition(7, 9);
    EXPECT_EQ(frame(s.out, s.screen), "\x1b[?2026h\x1b[7;9H\x1b[?2026l");
}

TEST(Renderer, InvalidateRepaintsAll) {
    shown_screen s;
    s.out.invalidate();
    EXPECT_GT(frame(s.out, s.screen).size(), 2000u);
}

struct colour_case {
    colourmode mode;
    int16_t text, back;
    std::string sgr;
};

// Light red on red, then white on blue with only what changed.
TEST(Renderer, ColoursInEachMode) {
    const colour_case cases[] = {
        {colourmode::truecolor, 12, 4, "38;2;255;85;85;48;2;170;0;0m"},
        {colourmode::cube256, 12, 4, "38;5;203;48;5;124m"},
        {colourmode::ansi16, 12, 4, "91;41m"},
        {colourmode::ansi16, 6, 3, "33;46m"},
        {colourmode::truecolor, 6, 0, "38;2;170;85;0m"},
        {colourmode::ansi16, 14, 0, "93m"},
    };
    for (const colour_case& c : cases) {
        shown_screen s(c.mode);
        s.screen._settextcolor(c.text);
        s.screen._setbkcolor(c.back);
        s.screen._outtext("X");
        std::string out = frame(s.out, s.screen);
        EXPECT_NE(out.find("\x1b[" + c.sgr + "X"), std::string::npos) << out;
        EXPECT_EQ(out.find(";1m"), std::string::npos);  // never bold
    }
}

TEST(Renderer, OnlyTheChangedColourPartIsSent) {
    shown_screen s(colourmode::ansi16);
    s.screen._settextcolor(12);
    s.screen._outtext("A");  // 12 on 0: only the foreground differs from 7 on 0
    std::string out = frame(s.out, s.screen);
    EXPECT_NE(out.find("\x1b[91mA"), std::string::npos) << out;
}

TEST(Renderer, BlinkBitShowsAsBlink) {
    shown_screen s(colourmode::ansi16);
    s.screen._settextcolor(16 + 14);
    s.screen._outtext("B");
    std::string out = frame(s.out, s.screen);
    EXPECT_NE(out.find("\x1b[5;93mB"), std::string::npos) << out;
}

// Every code is a glyph; none of the program's output is a raw control
// byte other than the ESC of its own sequences.
TEST(Renderer, AllCodesAreGlyphs) {
    textscreen screen;
    for (int code = 0; code < 256; ++code) screen.cells()[2 * code] = static_cast<uint8_t>(code);
    renderer r(colourmode::truecolor);
    std::string out = frame(r, screen);
    for (unsigned char c : out) EXPECT_TRUE(c >= 0x20 || c == 0x1b) << int(c);
    EXPECT_EQ(cp437_utf8(0), " ");
    EXPECT_EQ(cp437_utf8(255), " ");
    EXPECT_NE(out.find(cp437_utf8(1)), std::string::npos);
}

TEST(Renderer, ColourModeFromTheEnvironment) {
    EXPECT_EQ(pick_colourmode("xterm-256color", "truecolor"), colourmode::truecolor);
    EXPECT_EQ(pick_colourmode("xterm", "24bit"), colourmode::truecolor);
    EXPECT_EQ(pick_colourmode("tmux-256color", nullptr), colourmode::cube256);
    EXPECT_EQ(pick_colourmode("xterm-256color", ""), colourmode::cube256);
    EXPECT_EQ(pick_colourmode("linux", nullptr), colourmode::ansi16);
    EXPECT_EQ(pick_colourmode("dumb", nullptr), colourmode::ansi16);
    EXPECT_EQ(pick_colourmode(nullptr, nullptr), colourmode::ansi16);
}

TEST(Renderer, CubeEntriesForThePalette) {
    const int expected[16] = {16, 19, 34, 37, 124, 127, 130, 145, 59, 63, 83, 87, 203, 207, 227, 231};
    for (int colour = 0; colour < 16; ++colour) EXPECT_EQ(cube_index(colour), expected[colour]) << colour;
}

}  // namespace
}  // namespace qrb
