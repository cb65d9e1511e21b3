// The browser on in-memory lists of entries, with scripted keys: where the
// highlight goes, what it asks the host to do, how a list that grows keeps
// its highlight, what each row says, and the preview pane.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "browser/browser.h"
#include "canvas/look.h"
#include "screen/keyboard.h"

namespace qrb {
namespace {

catalog_entry art(std::string name) { return {std::move(name), entry_kind::art, 100, {}}; }
catalog_entry folder(std::string name) { return {std::move(name), entry_kind::folder, 0, {}}; }

// Entries named e00 to e(n-1).
std::vector<catalog_entry> numbered(int n) {
    std::vector<catalog_entry> entries;
    // The added zero keeps the names in order as text, "e09" before "e10". Up to 100 entries, the
    // position in the sorted list is thus also the index in `entries`, and the tests can compare
    // either.
    for (int i = 0; i < n; ++i) entries.push_back(art((i < 10 ? "e0" : "e") + std::to_string(i)));
    return entries;
}

// Reads columns `from` up to but not including `to`, where a negative `to` means the right edge.
// Trailing spaces are dropped, so a blank stretch reads as "". The bytes are the cells' own codes,
// not UTF-8; a cell that is_other() has to be looked up in f.others instead.
std::string row_text(const frame& f, int row, int from = 0, int to = -1) {
    std::string text;
    for (int c = from; c < (to < 0 ? f.cols : to); ++c) text += static_cast<char>(f.at(row, c).ch);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// The pairs are the two arguments of browser::key: a plain key has its code and a scan of 0, an
// extended one has key_extended and its scan code.
constexpr std::pair<uint8_t, uint8_t> plain(char c) { return {static_cast<uint8_t>(c), 0}; }
constexpr std::pair<uint8_t, uint8_t> extended(uint8_t scan) { return {key_extended, scan}; }

struct move_case {
    const char* name;
    std::vector<std::pair<uint8_t, uint8_t>> keys;
    int highlighted;  // the position in the list
    int top;          // the position on the first row
};

// Found by GoogleTest through the type's namespace, so a failing case is printed by name and not
// as raw bytes.
void PrintTo(const move_case& c, std::ostream* os) { *os << c.name; }

// 100 entries in a 25-row terminal: 24 rows of the list.
const move_case moves[] = {
    {"Start", {}, 0, 0},
    {"Down", {extended(scan_down), extended(scan_down)}, 2, 0},
    {"UpAtTheTop", {extended(scan_up), plain('k')}, 0, 0},
    {"DownToTheLastRow", std::vector(23, extended(scan_down)), 23, 0},
    {"DownPastTheLastRow", std::vector(24, extended(scan_down)), 24, 1},
    {"PageDown", {extended(scan_pgdn)}, 24, 1},
    {"PageDownTwice", {extended(scan_pgdn), extended(scan_pgdn)}, 48, 25},
    {"PageUpAfter", {extended(scan_pgdn), extended(scan_pgdn), extended(scan_pgup)}, 24, 24},
    {"End", {extended(scan_end)}, 99, 76},
    {"EndThenDown", {extended(scan_end), extended(scan_down), plain('j')}, 99, 76},
    {"HomeAfterEnd", {extended(scan_end), extended(scan_home)}, 0, 0},
    {"GAndg", {plain('G'), plain('k'), plain('g')}, 0, 0},
    {"PageDownAtTheEnd", {plain('G'), extended(scan_pgdn)}, 99, 76},
    {"UnknownKeys", {plain('x'), plain('7'), extended(scan_f1)}, 0, 0},
};

class BrowserKeys : public ::testing::TestWithParam<move_case> {};

// With 24 rows the view holds positions 0 to 23, so the 24th Down puts the highlight on 24 and
// scrolls the top to 1. A second PageDown reaches 48 with the top at 48 - 23 = 25; PageUp then
// goes back to 24, above that view, so 24 becomes the top. End gives 99 with the top at 99 - 23 =
// 76.
TEST_P(BrowserKeys, MoveTheHighlight) {
    std::vector<catalog_entry> entries = numbered(100);
    browser b;
    b.resize(25, 80);
    b.show("art/", entries);
    // Moves are handled inside the browser, and unknown keys are ignored, so the host is asked for
    // nothing in either case.
    for (auto [code, scan] : GetParam().keys) EXPECT_EQ(b.key(code, scan), browser_command::none);
    EXPECT_EQ(b.highlighted(), static_cast<size_t>(GetParam().highlighted));
    EXPECT_EQ(b.in_view().front(), static_cast<size_t>(GetParam().top));
    EXPECT_EQ(b.in_view().size(), 24u);
}

// GoogleTest builds test names from these, so the names in the table have to be unique and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Browser, BrowserKeys, ::testing::ValuesIn(moves),
                         [](const auto& info) { return std::string(info.param.name); });

// The list reads sub, a.ans, broken.ans, the same order as the vector. There is no resize here, so
// reading the status line at row 24 relies on the browser starting out with 25 rows.
TEST(Browser, CommandsToTheHost) {
    std::vector<catalog_entry> entries = {folder("sub"), art("a.ans")};
    entries.push_back(art("broken.ans"));
    entries.back().problem = "encrypted";
    browser b;
    b.show("p.zip", entries);
    EXPECT_EQ(b.key(key_enter), browser_command::open_folder);  // folders first
    EXPECT_EQ(b.key(key_extended, scan_right), browser_command::open_folder);
    b.key('j');
    EXPECT_EQ(b.key(key_enter), browser_command::open);
    EXPECT_EQ(b.highlighted(), 1u);
    // Terminals differ in what Backspace sends, 8 or 127, and both have to go up a folder.
    EXPECT_EQ(b.key(8), browser_command::up);
    EXPECT_EQ(b.key(127), browser_command::up);
    EXPECT_EQ(b.key(key_extended, scan_left), browser_command::up);
    EXPECT_EQ(b.key('q'), browser_command::quit);
    // Asking to go up or to quit leaves the highlight on a.ans, since it is the host that acts on
    // the command. The next 'j' therefore lands on broken.ans.
    EXPECT_EQ(b.key(key_esc), browser_command::quit);
    // An entry that cannot be read says why, and opens nothing.
    b.key('j');
    EXPECT_EQ(b.key(key_enter), browser_command::none);
    frame f;
    b.compose(f, nullptr);
    EXPECT_TRUE(row_text(f, 24).starts_with(" broken.ans: encrypted ")) << row_text(f, 24);
    // Moving off the entry takes its message away, and the status line begins with the name of the
    // place again.
    b.key('k');
    b.compose(f, nullptr);
    EXPECT_EQ(row_text(f, 24).substr(0, 6), " p.zip");
}

TEST(Browser, AnEmptyListOpensNothing) {
    std::vector<catalog_entry> entries;
    browser b;
    b.show("empty/", entries);
    // Ends the listing without an error, so that the list is known to be empty and not just still
    // waiting for its first slice.
    b.listed(false, {});
    EXPECT_EQ(b.highlighted(), browser::npos);
    EXPECT_EQ(b.key(key_enter), browser_command::none);
    // Going to the end must allow for an empty list, where size() - 1 would wrap round to a huge
    // position.
    EXPECT_EQ(b.key('G'), browser_command::none);
    frame f;
    b.compose(f, nullptr);
    EXPECT_NE(row_text(f, 24).find("no art here"), std::string::npos) << row_text(f, 24);
}

// The listing comes in slices, in the catalog's order; the list is kept in
// its own order, and the highlight on its entry.
TEST(Browser, AGrowingListKeepsTheHighlightOnItsEntry) {
    std::vector<catalog_entry> entries = {art("m.ans"), art("c.ans")};
    browser b;
    b.resize(25, 80);
    b.show("art/", entries);
    b.key('j');
    ASSERT_EQ(b.highlighted(), 0u);  // m.ans, after c.ans
    // The vector is changed in place and only announced with listed(), without a second show().
    // The browser reads the caller's vector, which must therefore outlive its use there.
    entries.push_back(art("a.ans"));
    entries.push_back(folder("z"));
    entries.push_back(art("FILE_ID.DIZ"));
    b.listed(true, {});
    EXPECT_EQ(b.highlighted(), 0u);
    // order() turns positions into indices of `entries`: FILE_ID.DIZ (4) comes first, then the
    // folder z (3), then a.ans, c.ans and m.ans. The highlight went from the second position to
    // the fifth, yet its index is still 0.
    EXPECT_EQ(b.order(), (std::vector<size_t>{4, 3, 2, 1, 0}));
    frame f;
    b.compose(f, nullptr);
    // The status line ends with the highlight's position and the number of entries; the plus says
    // that more may come.
    EXPECT_NE(row_text(f, 24).find("5/5+"), std::string::npos) << row_text(f, 24);
    b.listed(false, "the listing stopped: Input/output error");
    b.compose(f, nullptr);
    EXPECT_TRUE(row_text(f, 24).starts_with(" art/  the listing stopped: Input/output error ")) << row_text(f, 24);
    EXPECT_TRUE(row_text(f, 24).ends_with(" 5/5")) << row_text(f, 24);
}

TEST(Browser, UntilMovedTheHighlightStaysAtTheTopOfAGrowingList) {
    std::vector<catalog_entry> entries = {art("m.ans")};
    browser b;
    b.show("art/", entries);
    entries.push_back(art("c.ans"));
    b.listed(true, {});
    EXPECT_EQ(b.highlighted(), 1u);  // c.ans, now first
    // Down to m.ans and up again ends on the same entry, but the highlight now counts as moved.
    // When a.ans arrives and sorts first, the highlight stays with index 1 and does not go to the
    // new top.
    b.key(key_extended, scan_down);
    b.key(key_extended, scan_up);
    entries.push_back(art("a.ans"));
    b.listed(false, {});
    EXPECT_EQ(b.highlighted(), 1u);  // moved onto c.ans, kept there
}

// The rows are old/, gone.ans and night.ans, while the indices are 1, 2 and 0. set_details takes
// the index, so details given for 0 appear on row 2.
TEST(Browser, RowsWaitForTheirDetailsThenShowThem) {
    std::vector<catalog_entry> entries = {art("night.ans"), folder("old"), art("gone.ans")};
    browser b;
    b.resize(25, 80);
    b.show("art/", entries);
    frame f;
    b.compose(f, nullptr);
    // Folders are known at once; the others show an ellipsis for now.
    EXPECT_EQ(row_text(f, 0), " old/          folder");
    // Stops short of column 15, where the ellipsis is: its cell holds an index into f.others and
    // not a readable code.
    EXPECT_EQ(row_text(f, 1, 0, 14), " gone.ans");
    ASSERT_NE(f.others, nullptr);
    EXPECT_TRUE(f.at(1, 15).is_other());
    EXPECT_EQ((*f.others)[static_cast<size_t>(f.at(1, 15).other())], U'\u2026');
    // The format begins at column 15 and the size at column 28, and each has an ellipsis of its
    // own until the details are known.
    EXPECT_TRUE(f.at(1, 28).is_other());
    entry_details night;
    night.known = true;
    night.format = "XBin";
    night.cols = 160;
    night.rows = 50;
    night.title = "Night";
    night.author = "ane";
    night.group = "crew";
    b.set_details(0, night);
    entry_details gone;
    gone.known = true;
    // A problem takes the place of the format, size and title, from the same column 15 on.
    gone.problem = "No such file or directory";
    b.set_details(2, gone);
    b.compose(f, nullptr);
    EXPECT_EQ(row_text(f, 2), " night.ans     XBin         160x50      Night by ane / crew");
    EXPECT_EQ(row_text(f, 1), " gone.ans      No such file or directory");
    EXPECT_FALSE(f.at(1, 15).is_other());
    // Light red on black, the attribute that sets a problem apart from ordinary details.
    EXPECT_EQ(f.at(1, 15).attr, 0x0C);
    // The highlighted row, on blue.
    EXPECT_EQ(f.at(0, 0).attr & 0xF0, 0x10);
    EXPECT_EQ(f.at(2, 0).attr & 0xF0, 0x00);
}

TEST(Browser, LongNamesAreCutAtTwoFifthsOfTheList) {
    std::vector<catalog_entry> entries = {art(std::string(50, 'n') + ".ans")};
    browser b;
    b.resize(25, 80);
    b.show("art/", entries);
    frame f;
    b.compose(f, nullptr);
    // Two fifths of 80 columns are 32. The name has 54 characters, so 31 of them are kept and the
    // last column goes to the mark 0xAF, which is » in code page 437. One blank column comes
    // before the name.
    EXPECT_EQ(row_text(f, 0, 0, 34), " " + std::string(31, 'n') + "\xaf");
}

struct find_case {
    const char* name;
    std::vector<uint8_t> keys;
    size_t highlighted;
    bool typing;  // the status line still shows the text
};

void PrintTo(const find_case& c, std::ostream* os) { *os << c.name; }

// alpha, bravo, charlie, delta, echo; the find starts on bravo.
const find_case finds[] = {
    {"Letters", {'/', 'e', 'c'}, 4, true},
    {"EitherCase", {'/', 'D', 'E', 'L'}, 3, true},
    {"FromTheHighlight", {'/', 'a'}, 1, true},  // bravo has an 'a'
    {"RoundToTheTop", {'/', 'l', 'p'}, 0, true},
    {"EnterKeeps", {'/', 'e', 'c', key_enter}, 4, false},
    {"EscTakesBack", {'/', 'e', 'c', key_esc}, 1, false},
    {"BackspaceTakesALetter", {'/', 'e', 'c', 8}, 2, true},  // "e": charlie, from bravo
    {"BackspaceOnNothingEnds", {'/', 8}, 1, false},
    {"NotFoundStays", {'/', 'z', 'z'}, 1, true},
    {"CtrlUStartsAgain", {'/', 'e', 'c', 21}, 1, true},
};

class BrowserFind : public ::testing::TestWithParam<find_case> {};

// Each search starts from the entry that was highlighted when '/' was typed, here bravo, and not
// from the last match. So "ec" finds echo, and taking the 'c' back searches for "e" from bravo
// again and finds charlie. "lp" is in alpha alone, which is reached by going past the end and
// round to the top. Esc, or emptying the text, returns to bravo.
TEST_P(BrowserFind, GoesToTheFirstNameWithTheText) {
    std::vector<catalog_entry> entries = {art("alpha"), art("bravo"), art("charlie"), art("delta"), art("echo")};
    browser b;
    b.resize(25, 80);
    b.show("art/", entries);
    b.key('j');
    for (uint8_t k : GetParam().keys) EXPECT_EQ(b.key(k), browser_command::none);
    EXPECT_EQ(b.highlighted(), GetParam().highlighted);
    frame f;
    b.compose(f, nullptr);
    // While the find is being typed the status line starts with the slash and the cursor shows;
    // Enter, Esc, or Backspace with no text end both.
    EXPECT_EQ(row_text(f, 24)[0] == '/', GetParam().typing) << row_text(f, 24);
    EXPECT_EQ(f.cursor_visible, GetParam().typing);
}

INSTANTIATE_TEST_SUITE_P(Browser, BrowserFind, ::testing::ValuesIn(finds),
                         [](const auto& info) { return std::string(info.param.name); });

// cab.ans sorts first, so the highlight starts on index 1 and moves to 0 once "caf" rules that
// name out. The é comes as two keys, one for each UTF-8 byte, and one Backspace has to remove
// both, or half a character would stay in the text.
TEST(Browser, BackspaceTakesAWholeCharacterBack) {
    std::vector<catalog_entry> entries = {art("caf\xc3\xa9.ans"), art("cab.ans")};
    browser b;
    b.show("art/", entries);
    for (uint8_t k : std::string("/caf\xc3\xa9")) b.key(k);
    EXPECT_EQ(b.highlighted(), 0u);
    frame f;
    b.compose(f, nullptr);
    EXPECT_EQ(row_text(f, 24), "/caf\x82");  // é in code page 437
    b.key(8);
    b.compose(f, nullptr);
    EXPECT_EQ(row_text(f, 24), "/caf");
}

TEST(Browser, NotFoundIsSaidWhileTyping) {
    std::vector<catalog_entry> entries = {art("alpha")};
    browser b;
    b.show("art/", entries);
    for (uint8_t k : {'/', 'z'}) b.key(k);
    frame f;
    b.compose(f, nullptr);
    EXPECT_EQ(row_text(f, 24), "/z  (no name has it)");
    // Counted from 1, column 3 is right after "/z", ahead of the message.
    EXPECT_EQ(f.cursor_col, 3);
}

// A canvas of `rows` rows, each of its letter and colour.
canvas lettered(int rows, int width) {
    canvas c(width);
    for (int r = 0; r < rows; ++r) {
        cell* row = c.row(r);
        // The row can be told from either value: row 3 is 'D' in attribute 4. Past row 25 the
        // codes run on beyond 'Z', so row 28 shows code 93.
        for (int col = 0; col < width; ++col) row[col] = cell{static_cast<uint8_t>('A' + r), static_cast<uint8_t>(1 + r), 0, {}, {}};
    }
    return c;
}

TEST(Browser, ThePreviewPaneFromATerminalOf120Columns) {
    std::vector<catalog_entry> entries = {art("a.ans")};
    canvas wide = lettered(40, 80);
    document doc{"a.ans", &wide, nullptr, false, false};
    browser b;
    // One column too few for the pane: the list's 39, the line and the picture's 80 make 120. The
    // document passed to compose is then left undrawn.
    b.resize(30, 119);
    b.show("art/", entries);
    EXPECT_FALSE(b.has_preview());
    frame f;
    b.compose(f, &doc);
    EXPECT_EQ(row_text(f, 0, 40), "");
    b.resize(30, 120);
    EXPECT_TRUE(b.has_preview());
    b.compose(f, &doc);
    // The list's 39 columns, a line, then the picture's top: 29 rows.
    EXPECT_EQ(f.at(0, 39).ch, 0xB3);
    EXPECT_EQ(row_text(f, 0, 40), std::string(80, 'A'));
    EXPECT_EQ(row_text(f, 28, 40), std::string(80, 'A' + 28));
    EXPECT_EQ(f.at(3, 40).attr, 4);
    EXPECT_NE(row_text(f, 29).find("1/1"), std::string::npos);
    // A narrower picture in the middle, a wider one cut at the right.
    canvas narrow = lettered(2, 20);
    document small{"n.ans", &narrow, nullptr, false, false};
    b.compose(f, &small);
    // The picture is 20 columns wide in a pane of 80, which leaves (80 - 20) / 2 = 30 blank
    // columns before it.
    EXPECT_EQ(row_text(f, 0, 40), std::string(30, ' ') + std::string(20, 'A'));
    // The small picture has two rows. The same frame held the larger one before, so this also
    // shows that its old rows are wiped.
    EXPECT_EQ(row_text(f, 2, 40), "");
    canvas broad = lettered(1, 160);
    document big{"b.ans", &broad, nullptr, false, false};
    b.compose(f, &big);
    EXPECT_EQ(row_text(f, 0, 40), std::string(80, 'A'));
}

// The pane draws cells as the pager does: the picture's own palette, its
// code page's glyphs, its iCE colours; the list's ellipsis comes after the
// picture's own characters.
TEST(Browser, ThePreviewIsDrawnAsThePagerDrawsIt) {
    std::vector<catalog_entry> entries = {art("a.ans"), art("b.ans")};
    canvas art866 = lettered(1, 80);
    art866.look().codepage = 866;
    art866.row(0)[0].ch = 0x80;
    // Row 0 is drawn in attribute 1, so entry 1 of this palette is its foreground and has to reach
    // the frame as an RGB value.
    art866.look().palette.emplace();
    (*art866.look().palette)[1] = rgb{1, 2, 3};
    document doc{"a.ans", &art866, nullptr, true, false};
    browser b;
    // The pane keeps 80 columns and the list gets the rest: 49 columns and the line at 49 put the
    // picture's first column at 50.
    b.resize(30, 130);
    b.show("art/", entries);
    frame f;
    b.compose(f, &doc);
    EXPECT_TRUE(f.ice);
    ASSERT_NE(f.others, nullptr);
    const cell& c = f.at(0, 50);
    ASSERT_TRUE(c.is_other());
    EXPECT_EQ((*f.others)[static_cast<size_t>(c.other())], U'\u0410');  // А, code 0x80 of page 866
    EXPECT_EQ(c.fg_rgb, (rgb{1, 2, 3}));
    // Picture and list share the frame's one table of other characters. If the ellipsis took an
    // index the picture already used, one of the two would show the wrong character.
    const cell& waiting = f.at(1, 15);  // b.ans, not known yet
    ASSERT_TRUE(waiting.is_other());
    EXPECT_EQ((*f.others)[static_cast<size_t>(waiting.other())], U'\u2026');
}

TEST(Browser, ResizeKeepsTheHighlightInView) {
    std::vector<catalog_entry> entries = numbered(50);
    browser b;
    b.resize(25, 80);
    b.show("art/", entries);
    b.key(key_extended, scan_end);
    b.resize(10, 80);
    EXPECT_EQ(b.highlighted(), 49u);
    // Ten rows leave nine for the list, so with the highlight on 49 the top is 49 - 8 = 41.
    EXPECT_EQ(b.in_view().front(), 41u);
    EXPECT_EQ(b.in_view().size(), 9u);
    b.resize(60, 80);
    // 59 rows are more than the 50 entries need, so the view goes back to the top and leaves no
    // entry hidden above it.
    EXPECT_EQ(b.in_view().front(), 0u);
    EXPECT_EQ(b.in_view().size(), 50u);
}

TEST(Browser, TheHighlightGoesToAnEntryAskedFor) {
    std::vector<catalog_entry> entries = numbered(100);
    browser b;
    b.resize(25, 80);
    b.show("art/", entries);
    // The view scrolls just far enough: downwards the entry ends up on the last row, and upwards,
    // as for 5 below, on the first.
    b.highlight(60);
    EXPECT_EQ(b.highlighted(), 60u);
    EXPECT_EQ(b.in_view().back(), 60u);
    b.highlight(5);
    EXPECT_EQ(b.in_view().front(), 5u);
}

}  // namespace
}  // namespace qrb
