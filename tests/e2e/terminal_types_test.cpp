// Whatever TERM and COLORTERM name, among the terminals that can move their
// cursor, the menu shows with its highlight and Esc hands the terminal back.
// The colours differ from terminal to terminal, so the glyphs are what is
// compared. The other terminals are turned away before anything reaches them.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "e2e/fixture_dir.h"
#include "e2e/menu_view.h"
#include "e2e/output_check.h"
#include "e2e/ptyterm.h"
#include "e2e/restored_terminal.h"
#include "e2e/utf8.h"
#include "menu/matrix.h"
#include "screen/cp437.h"

namespace e2e {
namespace {

const std::vector<std::string> names = {"FIRST.QRB", "SECOND.QRB"};

struct terminal_case {
    std::string name;
    std::vector<std::string> env;
};

void PrintTo(const terminal_case& c, std::ostream* os) { *os << c.name; }

std::vector<terminal_case> terminals() {
    const std::pair<const char*, const char*> terms[] = {
        {"Linux", "linux"},     {"Screen", "screen"},         {"Tmux256", "tmux-256color"},
        {"Vt100", "vt100"},     {"Xterm256", "xterm-256color"},
    };
    std::vector<terminal_case> cases;
    for (auto [name, term] : terms) {
        for (bool truecolor : {false, true}) {
            terminal_case c{std::string(name) + (truecolor ? "WithTrueColor" : ""), {}};
            c.env.push_back(std::string("TERM=") + term);
            if (truecolor) c.env.push_back("COLORTERM=truecolor");
            cases.push_back(c);
        }
    }
    return cases;
}

// The title picture's glyphs, codes 0 and 255 blank, with the names over
// it from row 12, column 34.
std::string expected_row(int row) {
    std::string text;
    for (int col = 1; col <= 80; ++col) {
        uint8_t code = qrb::MATRIX[2 * (80 * (row - 1) + (col - 1))];
        char32_t glyph = (code == 0 || code == 255) ? U' ' : qrb::cp437_codepoint(code);
        size_t index = static_cast<size_t>(row - first_list_row), column = static_cast<size_t>(col - list_col);
        if (row >= first_list_row && row < first_list_row + 10 && col >= list_col && col < list_col + list_width)
            glyph = index < names.size() && column < names[index].size() ? names[index][column] : U' ';
        append_utf8(glyph, text);
    }
    return text;
}

bool shows_menu_glyphs(const ptyterm& term) {
    for (int row = 1; row <= 25; ++row)
        if (term.row_text(row) != expected_row(row)) return false;
    return true;
}

// The art directory, and the program started in it on the case's terminal.
class OnTerminal : public ::testing::TestWithParam<terminal_case> {
protected:
    ptyterm& started() {
        for (const std::string& name : names) dir.write(name, "picture of " + name);
        term = std::make_unique<ptyterm>(dir.path(), GetParam().env);
        return *term;
    }

    fixture_dir dir;
    std::unique_ptr<ptyterm> term;
};

class TerminalTypes : public OnTerminal {};

TEST_P(TerminalTypes, ShowTheMenuAndGetItBackOnEsc) {
    ptyterm& term = started();
    ASSERT_TRUE(term.wait_for_frame([&] { return shows_menu_glyphs(term); })) << term.dump();
    EXPECT_TRUE(term.altscreen());
    cell lit = term.at(first_list_row, list_col), unlit = term.at(first_list_row + 1, list_col);
    EXPECT_NE(lit.fg, unlit.fg) << "the highlight does not show";
    EXPECT_NE(lit.bg, unlit.bg) << "the highlight does not show";
    term.send("\x1b");
    EXPECT_EQ(term.wait_exit(), 0);
    EXPECT_EQ(restore_faults(term), std::vector<std::string>{});
    EXPECT_EQ(foreign_output(term.output()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalTypes, ::testing::ValuesIn(terminals()),
                         [](const auto& info) { return info.param.name; });

// A terminal that cannot move its cursor, by its name, or one that TERM
// does not name, is told so on standard error and nothing reaches it: not
// the full screen, not a change to its settings.
std::vector<terminal_case> unaddressable_terminals() {
    const std::pair<const char*, const char*> terms[] = {
        {"Dumb", "dumb"}, {"DumbEmacsAnsi", "dumb-emacs-ansi"}, {"Unknown", "unknown"}, {"Empty", ""}, {"NoTerm", nullptr},
    };
    std::vector<terminal_case> cases;
    for (auto [name, term] : terms) {
        terminal_case c{name, {"COLORTERM=truecolor"}};
        if (term != nullptr) c.env.push_back(std::string("TERM=") + term);
        cases.push_back(c);
    }
    return cases;
}

class CannotMoveTheCursor : public OnTerminal {};

TEST_P(CannotMoveTheCursor, GetsOneLineOnStandardErrorAndNothingElse) {
    ptyterm& term = started();
    EXPECT_EQ(term.wait_exit(), 1);
    EXPECT_EQ(term.output(), "");
    EXPECT_TRUE(term.errors().starts_with("qrbview: ")) << term.errors();
    EXPECT_NE(term.errors().find("cursor"), std::string::npos) << term.errors();
    EXPECT_EQ(std::count(term.errors().begin(), term.errors().end(), '\n'), 1) << term.errors();
    EXPECT_TRUE(term.errors().ends_with("\n"));
    EXPECT_EQ(term.settings().c_lflag, term.initial_settings().c_lflag);
}

INSTANTIATE_TEST_SUITE_P(Terminals, CannotMoveTheCursor, ::testing::ValuesIn(unaddressable_terminals()),
                         [](const auto& info) { return info.param.name; });

// With no art files there is only the message, which such a terminal gets
// without the clearing before it.
TEST(Terminals, NoFilesOnADumbTerminalIsTheMessageAlone) {
    fixture_dir dir;
    ptyterm term(dir.path(), {"TERM=dumb"});
    EXPECT_EQ(term.wait_exit(), 0);
    EXPECT_EQ(term.output(), "\r\nNo *.qrb files\r\n");
}

}  // namespace
}  // namespace e2e
