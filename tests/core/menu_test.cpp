/*
 * Runs the file menu to its end on a scripted keyboard and compares the recorded screens and the
 * final menu state with what the keys should have produced. A made-up file table feeds the menu,
 * the keyboard double saves a copy of the screen at each wait for a key, and an Esc follows the
 * script so that the menu returns. Screens are therefore looked up by the wait they belong to: the
 * first is the untouched menu, the last is the one before Esc. Rows and columns count from 1, list
 * rows and table entries from 0.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/fake_search.h"
#include "core/scripted_console.h"
#include "menu/filemenu.h"
#include "menu/matrix.h"

namespace qrb {
namespace {

using testing::memory_files;
using testing::scripted_keys;
using testing::shown_screen;

constexpr uint8_t down[] = {key_extended, scan_down};
constexpr uint8_t up[] = {key_extended, scan_up};
constexpr uint8_t normal_attr = 0x07;
constexpr uint8_t highlight_attr = 0x4C;  // light red on red

// Fills two digits into a seven-character name, so 11 gives "N11.QRB". This holds for 0 to 99; the
// fixed length is what lets the tests compare exactly seven columns.
std::string name_of(int i) {
    std::string name = "N00.QRB";
    name[1] = static_cast<char>('0' + i / 10);
    name[2] = static_cast<char>('0' + i % 10);
    return name;
}

// Names go in by rising number, so entry i of the table is name_of(i), and the tests can turn
// startfile + pos straight into an expected name.
filetable table_of(int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back(name_of(i));
    testing::fake_search search(names);
    filetable table;
    buildfiles(table, search, "*.qrb");
    return table;
}

// An arrow key arrives as two codes, the extended mark and then the scan code, so repeat(down, 12)
// gives 24 bytes and the menu waits 24 times.
std::vector<uint8_t> repeat(const uint8_t (&key)[2], int times) {
    std::vector<uint8_t> keys;
    for (int i = 0; i < times; ++i) keys.insert(keys.end(), key, key + 2);
    return keys;
}

// The whole session happens inside the constructor: once a menu_run exists, the menu has already
// ended. Members are built in the order they are declared, and the keyboard and the menu are
// handed the ones above them, so table, screen and files must stay ahead of keys and menu.
struct menu_run {
    filetable table;
    textscreen screen;
    memory_files files;
    scripted_keys keys;
    filemenu menu;

    // The pictures are the files that can be opened, by name.
    menu_run(int names, std::vector<uint8_t> script, std::map<std::string, std::string> pictures = {})
        : table(table_of(names)), keys(screen, std::move(script)), menu(table, screen, keys, files) {
        // The files have to be in place before run(), because the script may press Enter during
        // it.
        for (auto& [name, bytes] : pictures) files.add(name, bytes);
        menu.run();
    }
    // What the screen showed when the program waited for its last key, Esc.
    const shown_screen& last() const { return keys.shown.back(); }
};

// The list row the highlight is on, or -1.
int highlighted_row(const shown_screen& shown) {
    // Looks at the first column of each list row only, which is enough because a highlighted name
    // starts there.
    for (int i = 0; i < list_rows; ++i)
        if (shown.attr_at(first_list_row + i, list_col) == highlight_attr) return i;
    return -1;
}

// pos is the highlighted row of the list and startfile the table index shown in its first row; the
// highlighted name is their sum. With 15 names, 12 downs spend nine on moving the highlight to row
// 9 and three on scrolling, giving 9 and 3, which is name 12. Scrolling ends at startfile 5, where
// row 9 holds the last name, 14.
struct scroll_case {
    const char* what;
    int names;
    std::vector<uint8_t> keys;
    int pos;
    int startfile;
};

class MenuKeys : public ::testing::TestWithParam<scroll_case> {};

TEST_P(MenuKeys, MoveTheHighlightAndScroll) {
    const scroll_case& c = GetParam();
    menu_run run(c.names, c.keys);
    EXPECT_EQ(run.menu.state().pos, c.pos);
    EXPECT_EQ(run.menu.state().startfile, c.startfile);
    // The state alone could be right while the drawing is stale, so the highlight and the first
    // name are also read back from the screen.
    EXPECT_EQ(highlighted_row(run.last()), c.pos);
    EXPECT_EQ(run.last().text(first_list_row, list_col, 7), name_of(c.startfile));
}

std::vector<uint8_t> concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, MenuKeys,
    ::testing::Values(
        scroll_case{"nine downs reach the last row", 15, repeat(down, 9), 9, 0},
        scroll_case{"then the list scrolls", 15, repeat(down, 12), 9, 3},
        scroll_case{"no sixteenth name", 15, repeat(down, 20), 9, 5},
        scroll_case{"up at the top", 15, repeat(up, 3), 0, 0},
        scroll_case{"up scrolls back", 15, concat(repeat(down, 12), repeat(up, 11)), 0, 1},
        scroll_case{"three names", 3, repeat(down, 5), 2, 0},
        scroll_case{"one name", 1, repeat(down, 2), 0, 0},
        scroll_case{"other extended keys", 15, {key_extended, 75, key_extended, 77, 'x', ' '}, 0, 0}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter's name, so the
        // spaces of the description have to go.
        std::string name = info.param.what;
        for (char& ch : name)
            if (ch == ' ') ch = '_';
        return name;
    });

TEST(MenuScreen, TitlePictureWithTheListOverIt) {
    menu_run run(3, {});
    const shown_screen& shown = run.keys.shown.front();
    for (int row = 1; row <= 25; ++row)
        for (int col = 1; col <= 80; ++col) {
            bool in_list = row >= first_list_row && row < first_list_row + list_rows && col >= list_col &&
                           col < list_col + 12;
            if (in_list) continue;
            // A cell is two bytes, character and then colour, in rows of 80: row 2, column 1 is at
            // 2 * 80 = 160.
            int at = 2 * (80 * (row - 1) + col - 1);
            ASSERT_EQ(shown.char_at(row, col), MATRIX[at]) << row << "," << col;
            ASSERT_EQ(shown.attr_at(row, col), MATRIX[at + 1]) << row << "," << col;
        }
}

// Only the characters of the highlighted name carry its colours; the rest
// of the row and the rows past the table are blanks in light grey.
TEST(MenuScreen, HighlightCoversTheNameOnly) {
    menu_run run(3, {});
    const shown_screen& shown = run.keys.shown.front();
    for (int col = list_col; col < list_col + 12; ++col) {
        // The name fills seven of the twelve columns of the list, which leaves five that must stay
        // in the normal colour even on the highlighted row.
        bool in_name = col < list_col + 7;
        EXPECT_EQ(shown.attr_at(first_list_row, col), in_name ? highlight_attr : normal_attr) << col;
        EXPECT_EQ(shown.attr_at(first_list_row + 1, col), normal_attr) << col;
    }
    EXPECT_EQ(shown.text(first_list_row + 2, list_col, 12), "N02.QRB     ");
    for (int i = 3; i < list_rows; ++i) {
        EXPECT_EQ(shown.text(first_list_row + i, list_col, 12), std::string(12, ' '));
        EXPECT_EQ(shown.attr_at(first_list_row + i, list_col), normal_attr);
    }
}

// Every extended key redraws the list, also one that changes nothing.
TEST(MenuScreen, ExtendedKeyRedrawsTheList) {
    filetable table = table_of(3);
    textscreen screen;
    memory_files files;
    // Spoils the screen from inside getch(), between the two codes of one arrow. The base class
    // has just saved the first screen when size() is 1, so the mark goes in after that copy and
    // before the menu handles the scan code; shown[2] is then the screen after the redraw.
    struct scribbling_keys : scripted_keys {
        using scripted_keys::scripted_keys;
        textscreen* target = nullptr;
        uint8_t getch() override {
            uint8_t key = scripted_keys::getch();
            if (shown.size() == 1) target->cells()[2 * (80 * 11 + 35)] = '#';  // row 12, column 36
            return key;
        }
    } keys(screen, {key_extended, scan_up});
    // Has to be set before run(), since the first getch() already writes through it.
    keys.target = &screen;
    filemenu menu(table, screen, keys, files);
    menu.run();
    EXPECT_EQ(keys.shown[2].text(first_list_row, list_col, 7), "N00.QRB");
}

TEST(MenuEnter, ViewsTheHighlightedNameAndComesBack) {
    std::vector<uint8_t> script = repeat(down, 11);  // pos 9, startfile 2: name 11
    script.push_back(key_enter);
    script.push_back('q');  // ends the picture
    menu_run run(15, script, {{name_of(11), "PICTURE"}});

    ASSERT_EQ(run.files.opened, std::vector<std::string>{name_of(11)});
    // The last screen is the menu waiting for Esc, so the one before it is the picture waiting for
    // 'q'.
    const shown_screen& picture = run.keys.shown[run.keys.shown.size() - 2];
    EXPECT_EQ(picture.text(1, 1, 8), "PICTURE ");
    const shown_screen& back = run.last();
    EXPECT_EQ(highlighted_row(back), 9);
    EXPECT_EQ(back.text(first_list_row + 9, list_col, 7), name_of(11));
    // The picture put its 'P' in this cell, so finding the title's character shows that the
    // background was drawn again, not just the list.
    EXPECT_EQ(back.char_at(1, 1), MATRIX[0]);
    EXPECT_EQ(run.menu.state().pos, 9);
    EXPECT_EQ(run.menu.state().startfile, 2);
}

// The viewer reads only the 0 of an extended key; its scan code reaches the
// menu as a plain key, which does nothing.
TEST(MenuEnter, ExtendedKeyEndingAPictureLeavesItsCodeToTheMenu) {
    // Enter opens name 0, the first extended mark ends the picture, and the scan code after it is
    // ignored by the menu. Only the second, complete arrow moves the highlight; had the stray code
    // counted too, pos would be 2.
    menu_run run(3, {key_enter, key_extended, scan_down, key_extended, scan_down}, {{name_of(0), "X"}});
    EXPECT_EQ(run.menu.state().pos, 1);
}

TEST(MenuEsc, LeavesAClearedScreen) {
    menu_run run(3, repeat(down, 1));
    for (int row = 1; row <= 25; ++row)
        for (int col = 1; col <= 80; ++col) {
            // Reads the live screen after the menu has returned, not a saved one, because the
            // clearing comes after the last wait for a key.
            ASSERT_EQ(run.screen.char_at(row, col), ' ');
            ASSERT_EQ(run.screen.attr_at(row, col), normal_attr);
        }
    EXPECT_EQ(run.keys.shown.size(), 3u);  // two codes of one arrow, then Esc
}

}  // namespace
}  // namespace qrb
