// The file menu as a person at the terminal sees it: the names in byte
// order over the title picture, a highlight that the arrows move and that
// scrolls the list, Enter to view a file and back, Esc to leave.
#include <gtest/gtest.h>

#include <cstdio>

#include "e2e/fixture_dir.h"
#include "e2e/menu_view.h"
#include "e2e/output_check.h"
#include "e2e/pc_colours.h"
#include "e2e/ptyterm.h"

namespace e2e {
namespace {

constexpr char down[] = "\x1b[B";
constexpr char up[] = "\x1b[A";

std::string repeat(const char* key, int times) {
    std::string keys;
    for (int i = 0; i < times; ++i) keys += key;
    return keys;
}

// Each file shows its own name, so a test can tell which one is on screen.
void write_art_files(const fixture_dir& dir, const std::vector<std::string>& names) {
    for (const std::string& name : names) dir.write(name, "picture of " + name + "\r\n");
}

TEST(Menu, ListsTheNamesInByteOrderOverTheTitlePicture) {
    fixture_dir dir;
    write_art_files(dir, {"zeta.qrb", "A.QRB", "AB.QRB", "A-B.QRB", "mid.qrb", "B.QRB"});
    ptyterm term(dir.path());
    wait_for_menu(term, {"A-B.QRB", "A.QRB", "AB.QRB", "B.QRB", "mid.qrb", "zeta.qrb"}, 0);
    EXPECT_TRUE(term.altscreen());
    EXPECT_EQ(term.settings().c_lflag & (ICANON | ECHO), 0u) << "keys must arrive one by one, unechoed";
}

TEST(Menu, HighlightsInLightRedOnRedOnlyTheNameItself) {
    fixture_dir dir;
    write_art_files(dir, {"AB.QRB", "LONGNAME.QRB"});
    ptyterm term(dir.path());
    ASSERT_TRUE(wait_for_menu(term, {"AB.QRB", "LONGNAME.QRB"}, 0));
    EXPECT_EQ(term.at(12, 34).fg, (qrb::rgb{255, 85, 85}));
    EXPECT_EQ(term.at(12, 34).bg, (qrb::rgb{170, 0, 0}));
    EXPECT_EQ(term.at(12, 40).bg, (qrb::rgb{0, 0, 0})) << "past the name the row is not lit";
    EXPECT_EQ(term.at(13, 45).fg, (qrb::rgb{170, 170, 170}));
    EXPECT_EQ(term.at(13, 45).glyph, U'B');
}

// A name longer than 12 characters or with bytes outside printable ASCII
// is listed under an alias, so none of its bytes reaches the terminal, and
// Enter on the alias views the file behind it.
TEST(Menu, ListsNamesThatDoNotFitUnderAliases) {
    fixture_dir dir;
    dir.write("a very long name.qrb", "the long one");
    dir.write("\xc3\xbcmlaut.qrb", "the umlaut");
    dir.write("\x1b[2J.qrb", "the escape");
    dir.write("tab\tname.qrb", "the tab");
    dir.write("FITS.QRB", "the short one");
    ptyterm term(dir.path());
    std::vector<std::string> aliases = {"2J~1.QRB", "AVERYL~1.QRB", "FITS.QRB", "MLAUT~1.QRB", "TABNAM~1.QRB"};
    ASSERT_TRUE(wait_for_menu(term, aliases, 0));
    term.send("\r");
    EXPECT_TRUE(term.wait_for_frame([&] { return term.line(1) == "the escape"; })) << term.dump();
    term.send("x");
    ASSERT_TRUE(wait_for_menu(term, aliases, 0));
    term.send(std::string(down) + "\r");
    EXPECT_TRUE(term.wait_for_frame([&] { return term.line(1) == "the long one"; })) << term.dump();
    EXPECT_EQ(foreign_output(term.output()), std::vector<std::string>{});
}

struct scroll_case {
    const char* name;
    std::string keys;
    int first_shown;  // index of the name on the first list row
    int highlighted;  // list row
};

void PrintTo(const scroll_case& c, std::ostream* os) { *os << c.name; }

// Fifteen names, ten rows: the highlight moves down to the last row, then
// the list scrolls, and neither goes past the last name or above the first.
const scroll_case scrolls[] = {
    {"AtStart", "", 0, 0},
    {"ThreeDown", repeat(down, 3), 0, 3},
    {"DownToTheLastRow", repeat(down, 9), 0, 9},
    {"DownScrollsPastTheLastRow", repeat(down, 12), 3, 9},
    {"DownStopsAtTheLastName", repeat(down, 20), 5, 9},
    {"UpAtTheTopDoesNothing", repeat(up, 2), 0, 0},
    {"UpScrollsBackAtTheFirstRow", repeat(down, 12) + repeat(up, 10), 2, 0},
    {"LeftAndRightDoNothing", std::string(down) + "\x1b[C\x1b[D", 0, 1},
};

class MenuScrolling : public ::testing::TestWithParam<scroll_case> {};

TEST_P(MenuScrolling, ShowsTenNamesWithTheHighlightInPlace) {
    fixture_dir dir;
    std::vector<std::string> names;
    for (int i = 0; i < 15; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "N%02d.QRB", i);
        names.push_back(name);
    }
    write_art_files(dir, names);
    ptyterm term(dir.path());
    ASSERT_TRUE(wait_for_menu(term, {names.begin(), names.begin() + 10}, 0));
    // Enter comes after the other keys, so the picture it shows tells that
    // all of them have been handled, and which name was highlighted.
    term.send(GetParam().keys + "\r");
    const std::string& chosen = names[GetParam().first_shown + GetParam().highlighted];
    EXPECT_TRUE(term.wait_for_frame([&] { return term.line(1) == "picture of " + chosen; })) << term.dump();
    term.send("x");
    auto first = names.begin() + GetParam().first_shown;
    wait_for_menu(term, {first, first + 10}, GetParam().highlighted);
}

INSTANTIATE_TEST_SUITE_P(Menu, MenuScrolling, ::testing::ValuesIn(scrolls),
                         [](const auto& info) { return std::string(info.param.name); });

bool shows_picture_of(ptyterm& term, const std::string& name) {
    bool shown = term.wait_for_frame([&] {
        if (term.line(1) != "picture of " + name) return false;
        for (int row = 2; row <= 25; ++row)
            if (!term.line(row).empty()) return false;
        return true;
    });
    EXPECT_TRUE(shown) << "no picture of " << name << term.dump();
    return shown;
}

const std::vector<std::string> three_names = {"A.QRB", "B.QRB", "C.QRB"};

struct key_case {
    const char* name;
    const char* key;
};

void PrintTo(const key_case& c, std::ostream* os) { *os << c.name; }

// The viewer reads one key and does not look at it: for an arrow only the
// first of its two codes, so the menu then reads the scan code as a plain
// key and ignores it; an Esc there does not end the program.
const key_case keys_after_a_picture[] = {
    {"Letter", "x"},
    {"Space", " "},
    {"Enter", "\r"},
    {"DownArrow", "\x1b[B"},
    {"Esc", "\x1b"},
};

class BackFromAPicture : public ::testing::TestWithParam<key_case> {};

TEST_P(BackFromAPicture, ShowsTheMenuAgainWithTheSameRowHighlighted) {
    fixture_dir dir;
    write_art_files(dir, three_names);
    ptyterm term(dir.path());
    ASSERT_TRUE(wait_for_menu(term, three_names, 0));
    term.send(down);
    ASSERT_TRUE(wait_for_menu(term, three_names, 1));
    term.send("\r");
    ASSERT_TRUE(shows_picture_of(term, "B.QRB"));
    term.send(GetParam().key);
    ASSERT_TRUE(wait_for_menu(term, three_names, 1));
    term.send("\r");
    shows_picture_of(term, "B.QRB");
    EXPECT_TRUE(term.running());
}

INSTANTIATE_TEST_SUITE_P(Menu, BackFromAPicture, ::testing::ValuesIn(keys_after_a_picture),
                         [](const auto& info) { return std::string(info.param.name); });

// Everything the program changed is put back, and the banner is printed
// on the normal screen.
void expect_left_cleanly(ptyterm& term) {
    EXPECT_FALSE(term.altscreen());
    EXPECT_TRUE(term.cursor_visible());
    struct termios now = term.settings();
    EXPECT_EQ(now.c_lflag, term.initial_settings().c_lflag);
    EXPECT_EQ(now.c_iflag, term.initial_settings().c_iflag);
    EXPECT_EQ(now.c_lflag & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO));
    EXPECT_EQ(foreign_output(term.output()), std::vector<std::string>{});
}

TEST(Menu, EscLeavesWithTheTerminalRestoredAndPrintsTheBanner) {
    fixture_dir dir;
    write_art_files(dir, three_names);
    ptyterm term(dir.path());
    ASSERT_TRUE(wait_for_menu(term, three_names, 0));
    term.send("\r");
    ASSERT_TRUE(shows_picture_of(term, "A.QRB"));
    term.send("x");
    ASSERT_TRUE(wait_for_menu(term, three_names, 0));
    term.send("\x1b");
    EXPECT_EQ(term.wait_exit(), 0);
    expect_left_cleanly(term);
    // The cursor and auto-wrap modes come back first, then the banner.
    const std::string modes = "\x1b[?25h\x1b[?7h";
    std::string banner = term.output_after_altscreen();
    ASSERT_TRUE(banner.starts_with(modes)) << banner;
    banner.erase(0, modes.size());
    EXPECT_TRUE(banner.starts_with("\r\n") && banner.ends_with("\r\n")) << banner;
    EXPECT_NE(banner.find("qrbview"), std::string::npos) << banner;
    EXPECT_NE(term.line(2).find("qrbview"), std::string::npos) << term.dump();
    EXPECT_EQ(term.errors(), "");
}

}  // namespace
}  // namespace e2e
