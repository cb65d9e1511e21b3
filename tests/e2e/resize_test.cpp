// A terminal too small for the 80x25 screen gets a message instead, and
// the menu comes back once the terminal has room again.
#include <gtest/gtest.h>

#include "e2e/fixture_dir.h"
#include "e2e/menu_view.h"
#include "e2e/output_check.h"
#include "e2e/ptyterm.h"

namespace e2e {
namespace {

constexpr char too_small[] = "qrbview needs an 80x25 terminal";

struct size_case {
    const char* name;
    termsize size;
};

void PrintTo(const size_case& c, std::ostream* os) { *os << c.name; }

const size_case small_sizes[] = {
    {"NarrowAndShort", {20, 70}},
    {"OneRowShort", {24, 80}},
    {"OneColumnShort", {25, 79}},
};

class SmallTerminal : public ::testing::TestWithParam<size_case> {
protected:
    void SetUp() override { dir.write("ONLY.QRB", "hello"); }

    bool shows_message(ptyterm& term) {
        bool shown = term.wait_for([&] { return term.line(1) == too_small; });
        EXPECT_TRUE(shown) << term.dump();
        return shown;
    }

    fixture_dir dir;
};

TEST_P(SmallTerminal, ShowsTheMessageUntilItIsMadeLargeEnough) {
    ptyterm term(dir.path(), truecolor_env(), GetParam().size);
    ASSERT_TRUE(shows_message(term));
    term.resize({25, 80});
    wait_for_menu(term, {"ONLY.QRB"}, 0);
    EXPECT_EQ(foreign_output(term.output()), std::vector<std::string>{});
}

TEST_P(SmallTerminal, ShowsTheMessageWhenShrunkAndTheMenuWhenGrownAgain) {
    ptyterm term(dir.path());
    ASSERT_TRUE(wait_for_menu(term, {"ONLY.QRB"}, 0));
    term.resize(GetParam().size);
    ASSERT_TRUE(shows_message(term));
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
    ASSERT_TRUE(shows_message(term));
    term.resize({25, 80});
    EXPECT_TRUE(term.wait_for_frame(picture_shown)) << term.dump();
    EXPECT_EQ(term.cursor_row(), 5);
    EXPECT_EQ(term.cursor_col(), 21);
}

// Keys still work while the message shows: Esc leaves as usual.
TEST_P(SmallTerminal, EscStillLeaves) {
    ptyterm term(dir.path(), truecolor_env(), GetParam().size);
    ASSERT_TRUE(shows_message(term));
    term.send("\x1b");
    EXPECT_EQ(term.wait_exit(), 0);
    EXPECT_FALSE(term.altscreen());
}

INSTANTIATE_TEST_SUITE_P(TerminalSize, SmallTerminal, ::testing::ValuesIn(small_sizes),
                         [](const auto& info) { return std::string(info.param.name); });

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
