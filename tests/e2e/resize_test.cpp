// A terminal too small for the 80x25 screen gets a message instead, with
// the size it has and the way out, kept up to date as it is resized; the
// menu comes back once the terminal has room again.
#include <gtest/gtest.h>

#include "e2e/fixture_dir.h"
#include "e2e/menu_view.h"
#include "e2e/output_check.h"
#include "e2e/ptyterm.h"

namespace e2e {
namespace {

// The message as a person reads it, whatever lines it was broken into.
std::string too_small(termsize size) {
    return "qrbview needs an 80x25 terminal; this one is " + std::to_string(size.cols) + "x" +
           std::to_string(size.rows) + ". Resize it, or press Esc to leave.";
}

std::string words_on_screen(const ptyterm& term, int rows) {
    std::string text;
    for (int row = 1; row <= rows; ++row) {
        std::string line = term.line(row);
        if (line.empty()) continue;
        text += (text.empty() ? "" : " ") + line;
    }
    return text;
}

bool shows_message(ptyterm& term, termsize size) {
    bool shown = term.wait_for([&] { return words_on_screen(term, size.rows) == too_small(size); });
    EXPECT_TRUE(shown) << "no message for " << size.cols << "x" << size.rows << term.dump();
    return shown;
}

struct size_case {
    const char* name;
    termsize size;
};

void PrintTo(const size_case& c, std::ostream* os) { *os << c.name; }

const size_case small_sizes[] = {
    {"NarrowAndShort", {20, 70}},
    {"OneRowShort", {24, 80}},
    {"OneColumnShort", {25, 79}},
    {"NarrowerThanTheMessage", {25, 30}},
};

class SmallTerminal : public ::testing::TestWithParam<size_case> {
protected:
    void SetUp() override { dir.write("ONLY.QRB", "hello"); }

    fixture_dir dir;
};

TEST_P(SmallTerminal, ShowsTheMessageUntilItIsMadeLargeEnough) {
    ptyterm term(dir.path(), truecolor_env(), GetParam().size);
    ASSERT_TRUE(shows_message(term, GetParam().size));
    term.resize({25, 80});
    wait_for_menu(term, {"ONLY.QRB"}, 0);
    EXPECT_EQ(foreign_output(term.output()), std::vector<std::string>{});
}

TEST_P(SmallTerminal, ShowsTheMessageWhenShrunkAndTheMenuWhenGrownAgain) {
    ptyterm term(dir.path());
    ASSERT_TRUE(wait_for_menu(term, {"ONLY.QRB"}, 0));
    term.resize(GetParam().size);
    ASSERT_TRUE(shows_message(term, GetParam().size));
    term.resize({25, 80});
    wait_for_menu(term, {"ONLY.QRB"}, 0);
}

TEST_P(SmallTerminal, APictureComesBackWhereItWasLeft) {
    dir.write("ONLY.QRB", "\x1b[5;10Hthe picture");
    ptyterm term(dir.path());
    ASSERT_TRUE(wait_for_menu(term, {"ONLY.QRB"}, 0));
    term.send("\r");
    auto picture_shown = [&] { return term.line(5) == "         the picture" && term.line(12).empty(); };
    ASSERT_TRUE(term.wait_for_frame(picture_shown)) << term.dump();
    term.resize(GetParam().size);
    ASSERT_TRUE(shows_message(term, GetParam().size));
    term.resize({25, 80});
    EXPECT_TRUE(term.wait_for_frame(picture_shown)) << term.dump();
    EXPECT_EQ(term.cursor_row(), 5);
    EXPECT_EQ(term.cursor_col(), 21);
}

// Keys still work while the message shows: Esc leaves as usual.
TEST_P(SmallTerminal, EscStillLeaves) {
    ptyterm term(dir.path(), truecolor_env(), GetParam().size);
    ASSERT_TRUE(shows_message(term, GetParam().size));
    term.send("\x1b");
    EXPECT_EQ(term.wait_exit(), 0);
    EXPECT_FALSE(term.altscreen());
}

INSTANTIATE_TEST_SUITE_P(TerminalSize, SmallTerminal, ::testing::ValuesIn(small_sizes),
                         [](const auto& info) { return std::string(info.param.name); });

// Each resize to another size that is still too small shows that size.
TEST(TerminalSize, TheMessageFollowsTheSize) {
    fixture_dir dir;
    dir.write("ONLY.QRB", "hello");
    ptyterm term(dir.path(), truecolor_env(), {24, 80});
    ASSERT_TRUE(shows_message(term, {24, 80}));
    for (termsize size : {termsize{20, 70}, termsize{25, 79}, termsize{10, 40}}) {
        term.resize(size);
        ASSERT_TRUE(shows_message(term, size));
    }
    term.resize({25, 80});
    EXPECT_TRUE(wait_for_menu(term, {"ONLY.QRB"}, 0));
}

// Resizes in quick succession, as when a window's edge is dragged: the
// screen ends up right for the last size.
TEST(TerminalSize, ManyResizesEndOnTheLastSize) {
    fixture_dir dir;
    dir.write("ONLY.QRB", "hello");
    ptyterm term(dir.path());
    ASSERT_TRUE(wait_for_menu(term, {"ONLY.QRB"}, 0));
    for (int i = 0; i < 100; ++i) term.resize(i % 2 ? termsize{25, 80} : termsize{20 + i % 5, 60 + i % 20});
    term.resize({22, 75});
    ASSERT_TRUE(shows_message(term, {22, 75}));
    for (int i = 0; i < 100; ++i) term.resize(i % 2 ? termsize{25, 80} : termsize{20 + i % 5, 60 + i % 20});
    term.resize({25, 80});
    EXPECT_TRUE(wait_for_menu(term, {"ONLY.QRB"}, 0));
}

TEST(TerminalSize, LargerTerminalShowsTheScreenAtTheTopLeft) {
    fixture_dir dir;
    dir.write("ONLY.QRB", "hello");
    ptyterm term(dir.path(), truecolor_env(), {30, 100});
    ASSERT_TRUE(wait_for_menu(term, {"ONLY.QRB"}, 0));
    for (int row = 1; row <= 30; ++row)
        EXPECT_EQ(term.text(row, 81, 20), std::string(20, ' ')) << "row " << row;
    EXPECT_EQ(term.line(26), "");
}

}  // namespace
}  // namespace e2e
