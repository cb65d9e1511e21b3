// The pager on in-memory canvases: where each key puts the window, what the
// status line says, and what the terminal is asked to scroll.
#include <gtest/gtest.h>

#include "pager/pager.h"
#include "screen/keyboard.h"

namespace qrb {
namespace {

// A canvas whose row r starts with the letter 'A' + r % 26.
canvas lettered(int rows, int width = 80) {
    canvas c(width);
    for (int r = 0; r < rows; ++r) {
        cell* row = c.row(r);
        for (int col = 0; col < width; ++col) row[col].ch = static_cast<uint8_t>('A' + (r + col) % 26);
    }
    return c;
}

std::string row_text(const frame& f, int row) {
    std::string text;
    for (int c = 0; c < f.cols; ++c) text += static_cast<char>(f.at(row, c).ch);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

struct key_case {
    const char* name;
    std::vector<std::pair<uint8_t, uint8_t>> keys;
    int top, left;
};

void PrintTo(const key_case& c, std::ostream* os) { *os << c.name; }

constexpr std::pair<uint8_t, uint8_t> plain(char c) { return {static_cast<uint8_t>(c), 0}; }
constexpr std::pair<uint8_t, uint8_t> extended(uint8_t scan) { return {key_extended, scan}; }

// A 100-row, 200-column canvas in a 25x80 terminal: 24 picture rows.
const key_case keys[] = {
    {"Start", {}, 0, 0},
    {"DownArrow", {extended(scan_down)}, 1, 0},
    {"J", {plain('j'), plain('j'), plain('j')}, 3, 0},
    {"UpAtTheTop", {extended(scan_up), plain('k')}, 0, 0},
    {"Enter", {plain(key_enter)}, 1, 0},
    {"Space", {plain(' ')}, 24, 0},
    {"PageDown", {extended(scan_pgdn), extended(scan_pgdn)}, 48, 0},
    {"PageUpBack", {plain(' '), plain(' '), plain('b')}, 24, 0},
    {"PageUpKey", {plain(' '), extended(scan_pgup)}, 0, 0},
    {"End", {extended(scan_end)}, 76, 0},
    {"G", {plain('G')}, 76, 0},
    {"PastTheEnd", {plain('G'), plain(' '), plain('j')}, 76, 0},
    {"HomeAfterEnd", {plain('G'), extended(scan_home)}, 0, 0},
    {"GAfterEnd", {plain('G'), plain('g')}, 0, 0},
    {"HalfPages", {plain('d'), plain('d'), plain('u')}, 12, 0},
    {"PanRight", {plain('l')}, 0, 40},
    {"PanToTheEdge", {plain('l'), plain('l'), plain('l'), plain('l')}, 0, 120},
    {"PanBack", {plain('l'), plain('l'), plain('h')}, 0, 40},
    {"ArrowsPan", {extended(scan_right), extended(scan_right), extended(scan_left)}, 0, 40},
    {"UnknownKeysDoNothing", {plain('x'), plain('7'), extended(scan_f1)}, 0, 0},
};

class PagerKeys : public ::testing::TestWithParam<key_case> {};

TEST_P(PagerKeys, MoveTheWindow) {
    canvas art = lettered(100, 200);
    document doc{"tall.ans", &art, nullptr, false, false};
    pager p;
    p.resize(25, 80);
    p.open(doc, 0, 1);
    for (auto [code, scan] : GetParam().keys) EXPECT_EQ(p.key(code, scan), pager_command::none);
    EXPECT_EQ(p.top(), GetParam().top);
    EXPECT_EQ(p.left(), GetParam().left);
}

INSTANTIATE_TEST_SUITE_P(Pager, PagerKeys, ::testing::ValuesIn(keys),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Pager, CommandsToTheHost) {
    canvas art = lettered(10);
    document doc{"a.ans", &art, nullptr, false, false};
    pager p;
    p.open(doc, 0, 2);
    EXPECT_EQ(p.key('n'), pager_command::next_file);
    EXPECT_EQ(p.key('p'), pager_command::previous_file);
    EXPECT_EQ(p.key('q'), pager_command::quit);
    EXPECT_EQ(p.key(key_esc), pager_command::quit);
}

TEST(Pager, ComposesTheWindowAndTheStatusLine) {
    canvas art = lettered(100);
    sauce record;
    record.title = "Night";
    record.author = "ane";
    record.group = "crew";
    document doc{"night.ans", &art, &record, false, false};
    pager p;
    p.resize(25, 80);
    p.open(doc, 1, 3);
    p.key(' ');
    frame f;
    p.compose(f);
    EXPECT_EQ(f.rows, 25);
    EXPECT_EQ(f.cols, 80);
    EXPECT_FALSE(f.cursor_visible);
    EXPECT_EQ(row_text(f, 0).substr(0, 3), "YZA");  // canvas row 24
    std::string status = row_text(f, 24);
    EXPECT_EQ(status.substr(0, 30), " night.ans  Night by ane / cre") << status;
    EXPECT_NE(status.find("25-48/100  2/3"), std::string::npos) << status;
    EXPECT_EQ(f.at(24, 0).attr, 0x70);
}

// A short picture, a narrow terminal and rows past the end.
TEST(Pager, BlankPastThePictureAndCutAtTheTerminal) {
    canvas art = lettered(3, 80);
    document doc{"short.ans", &art, nullptr, false, true};
    pager p;
    p.resize(10, 40);
    p.open(doc, 0, 1);
    frame f;
    p.compose(f);
    EXPECT_EQ(row_text(f, 0), "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMN");
    EXPECT_EQ(row_text(f, 3), "");
    std::string status = row_text(f, 9);
    EXPECT_NE(status.find("1-3/3+"), std::string::npos) << status;  // still loading
    EXPECT_NE(status.find("col 1-40"), std::string::npos) << status;
}

TEST(Pager, ScrollsAreReportedForTheTerminal) {
    canvas art = lettered(100, 200);
    document doc{"a.ans", &art, nullptr, false, false};
    pager p;
    p.resize(25, 80);
    p.open(doc, 0, 1);
    EXPECT_EQ(p.take_scroll(), 0);  // a new document is drawn whole
    p.key('j');
    EXPECT_EQ(p.take_scroll(), 1);
    p.key('k');
    p.key('k');  // the second one does nothing at the top
    EXPECT_EQ(p.take_scroll(), -1);
    p.key('j');
    p.key('l');  // sideways: the whole frame is new
    EXPECT_EQ(p.take_scroll(), 0);
}

TEST(Pager, InfoBoxShowsTheRecordAndAnyKeyClosesIt) {
    canvas art = lettered(30);
    sauce record;
    record.title = "Night";
    record.comments = {"made for the party"};
    document doc{"a.ans", &art, &record, false, false};
    pager p;
    p.resize(25, 80);
    p.open(doc, 0, 1);
    p.key('i');
    EXPECT_TRUE(p.showing_info());
    frame f;
    p.compose(f);
    std::string all;
    for (int r = 0; r < 24; ++r) all += row_text(f, r) + "\n";
    EXPECT_NE(all.find("Title:   Night"), std::string::npos) << all;
    EXPECT_NE(all.find("Comment: made for the party"), std::string::npos) << all;
    EXPECT_EQ(p.key('j'), pager_command::none);
    EXPECT_FALSE(p.showing_info());
    EXPECT_EQ(p.top(), 0);  // the key only closed the box
}

TEST(Pager, NamesWithControlBytesShowAsQuestionMarks) {
    canvas art = lettered(1);
    document doc{"a\x1b[2Jb\xff.ans", &art, nullptr, false, false};
    pager p;
    p.resize(5, 80);
    p.open(doc, 0, 1);
    frame f;
    p.compose(f);
    EXPECT_EQ(row_text(f, 4).substr(0, 11), " a?[2Jb?.an");
}

}  // namespace
}  // namespace qrb
