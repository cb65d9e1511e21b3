#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "host/renderer.h"
#include "screen/cp437.h"
#include "screen/frame.h"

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

// Frames of any size, as the pager presents them.
qrb::frame blank_frame(int rows, int cols) {
    qrb::frame f;
    f.resize(rows, cols);
    f.cursor_visible = false;
    return f;
}

std::string present(renderer& r, const qrb::frame& f) {
    std::string out;
    r.render(f, out);
    return out;
}

TEST(Renderer, DirectColoursInEachMode) {
    const struct {
        colourmode mode;
        std::string sgr;
    } cases[] = {
        {colourmode::truecolor, "38;2;1;2;250;48;2;250;128;0m"},
        {colourmode::cube256, "38;5;21;48;5;208m"},
        {colourmode::ansi16, "34;43m"},  // nearest of the PC palette: blue on brown
    };
    for (const auto& c : cases) {
        renderer r(c.mode);
        qrb::frame f = blank_frame(2, 3);
        present(r, f);
        cell& x = f.at(0, 1);
        x.ch = 'X';
        x.direct = cell::direct_fg | cell::direct_bg;
        x.fg_rgb = {1, 2, 250};
        x.bg_rgb = {250, 128, 0};
        std::string out = present(r, f);
        EXPECT_NE(out.find("\x1b[" + c.sgr + "X"), std::string::npos) << out;
    }
}

TEST(Renderer, NearestColoursOfThe256AndThePc) {
    EXPECT_EQ(nearest_256({0, 0, 0}), 16);
    EXPECT_EQ(nearest_256({255, 255, 255}), 231);
    EXPECT_EQ(nearest_256({128, 128, 128}), 244);  // the grey ramp is nearer than the cube
    EXPECT_EQ(nearest_256({255, 0, 0}), 196);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(nearest_pc(palette_rgb(i)), i);
}

// With iCE colours the blink bit is a bright background, never blinking.
TEST(Renderer, IceBitIsABrightBackground) {
    renderer r(colourmode::ansi16);
    qrb::frame f = blank_frame(1, 2);
    f.ice = true;
    present(r, f);
    f.at(0, 0) = {'I', 0x80 | 0x10 | 14, 0, {}, {}};
    std::string out = present(r, f);
    EXPECT_NE(out.find("\x1b[93;104mI"), std::string::npos) << out;
    EXPECT_EQ(out.find("5;"), std::string::npos) << out;
}

TEST(Renderer, HiddenCursorIsSaidOnceAndNotMoved) {
    renderer r(colourmode::truecolor);
    qrb::frame f = blank_frame(3, 4);
    std::string first = present(r, f);
    EXPECT_NE(first.find("\x1b[?25l"), std::string::npos);
    f.cursor_row = 2;
    EXPECT_EQ(present(r, f), "");
    f.cursor_visible = true;
    EXPECT_EQ(present(r, f), "\x1b[?2026h\x1b[?25h\x1b[2;1H\x1b[?2026l");
}

TEST(Renderer, OtherSizeRepaintsAll) {
    renderer r(colourmode::truecolor);
    present(r, blank_frame(3, 4));
    std::string out = present(r, blank_frame(4, 4));
    EXPECT_NE(out.find("\x1b[2J"), std::string::npos);
}

// A one-row scroll: the terminal moves the rows itself and only the row
// that comes in is written, its glyphs and its colours.
TEST(Renderer, ScrollWritesOnlyTheRowThatComesIn) {
    const int rows = 6, cols = 10;
    auto page = [&](int first) {
        qrb::frame f = blank_frame(rows, cols);
        for (int r = 0; r < rows - 1; ++r)
            for (int c = 0; c < cols; ++c) f.at(r, c) = {static_cast<uint8_t>('A' + (first + r) % 26), 0x1f, 0, {}, {}};
        for (int c = 0; c < cols; ++c) f.at(rows - 1, c) = {'=', 0x70, 0, {}, {}};  // a status line stays
        return f;
    };
    renderer r(colourmode::ansi16);
    present(r, page(0));
    r.scroll(1, rows - 1, 1);
    std::string down = present(r, page(1));
    EXPECT_EQ(down, "\x1b[?2026h\x1b[0m\x1b[1;5r\x1b[1S\x1b[r\x1b[5;1H\x1b[0;97;44mFFFFFFFFFF\x1b[?2026l");
    r.scroll(1, rows - 1, -1);
    std::string up = present(r, page(0));
    EXPECT_EQ(up, "\x1b[?2026h\x1b[0m\x1b[1;5r\x1b[1T\x1b[r\x1b[1;1H\x1b[0;97;44mAAAAAAAAAA\x1b[?2026l");
}

// Rows that share most of their cells: after a scroll either way, the row
// that comes in is written whole, since the terminal brought it in blank,
// and the rows that moved are not written at all.
TEST(Renderer, RowThatComesInIsWrittenWholeWhateverItShares) {
    const int rows = 5, cols = 8;
    auto page = [&](int first) {
        qrb::frame f = blank_frame(rows, cols);
        for (int r = 0; r < rows - 1; ++r) {
            for (int c = 0; c < cols; ++c) f.at(r, c) = {'=', 0x1f, 0, {}, {}};
            f.at(r, cols - 1).ch = static_cast<uint8_t>('0' + first + r);
        }
        for (int c = 0; c < cols; ++c) f.at(rows - 1, c) = {'-', 0x70, 0, {}, {}};
        return f;
    };
    renderer r(colourmode::ansi16);
    present(r, page(0));
    r.scroll(1, rows - 1, 1);
    EXPECT_EQ(present(r, page(1)), "\x1b[?2026h\x1b[0m\x1b[1;4r\x1b[1S\x1b[r\x1b[4;1H\x1b[0;97;44m=======4\x1b[?2026l");
    r.scroll(1, rows - 1, -1);
    EXPECT_EQ(present(r, page(0)), "\x1b[?2026h\x1b[0m\x1b[1;4r\x1b[1T\x1b[r\x1b[1;1H\x1b[0;97;44m=======0\x1b[?2026l");
    r.scroll(1, rows - 1, -2);
    EXPECT_EQ(present(r, page(-2)),
              "\x1b[?2026h\x1b[0m\x1b[1;4r\x1b[2T\x1b[r\x1b[1;1H\x1b[0;97;44m=======.\x1b[2;1H=======/\x1b[?2026l");
}

// Cells that number other characters stay equal from frame to frame while
// the characters they number change: the next file's list may be filled in
// the same place, or in one at the old list's address. Each frame must show
// the characters of its own list; one that only grew repaints nothing.
TEST(Renderer, CellsOfOtherCharactersFollowTheirList) {
    struct step {
        const char* what;
        std::vector<char32_t> list;  // the list after the step
        bool same_object;            // refilled in place, not a new list
        const char* shown;           // a glyph the frame must write, or "" for none
    };
    const step steps[] = {
        {"first list", {U'\u20ac'}, true, "\xe2\x82\xac"},                       // €
        {"grown: nothing to repaint", {U'\u20ac', U'\u2713'}, true, ""},
        {"refilled in place", {U'\u2714', U'\u2713'}, true, "\xe2\x9c\x94"},    // ✔
        {"another list", {U'\u2603'}, false, "\xe2\x98\x83"},                    // ☃
        {"no list", {}, false, "?"},
    };
    renderer r(colourmode::truecolor);
    qrb::frame f;
    f.resize(2, 4);
    f.cells[1].set_other(0);
    std::vector<char32_t> in_place;
    std::vector<std::vector<char32_t>> others;
    others.reserve(std::size(steps));
    std::string out;
    r.render(f, out);
    for (const step& s : steps) {
        const std::vector<char32_t>* list = nullptr;
        if (s.same_object) {
            in_place = s.list;
            list = &in_place;
        } else if (!s.list.empty()) {
            list = &others.emplace_back(s.list);
        }
        f.others = list;
        out.clear();
        r.render(f, out);
        if (*s.shown == 0) EXPECT_EQ(out, "") << s.what;
        else EXPECT_NE(out.find(s.shown), std::string::npos) << s.what << ": " << out;
    }
}

}  // namespace
}  // namespace qrb
