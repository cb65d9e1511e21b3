// Which terminals, by the name TERM gives them, can be drawn on at all: the
// ones that cannot move the cursor, or that the name does not tell, are
// turned away before anything is written.
#include <gtest/gtest.h>

#include "host/terminal.h"

namespace qrb {
namespace {

struct name_case {
    const char* name;
    const char* term;  // null: TERM is not set
    bool addressable;
};

void PrintTo(const name_case& c, std::ostream* os) { *os << c.name; }

const name_case names[] = {
    {"Unset", nullptr, false},
    {"Empty", "", false},
    {"Dumb", "dumb", false},
    {"DumbEmacsAnsi", "dumb-emacs-ansi", false},
    {"Unknown", "unknown", false},
    {"Xterm", "xterm", true},
    {"Xterm256", "xterm-256color", true},
    {"Linux", "linux", true},
    {"Vt100", "vt100", true},
};

class TerminalName : public ::testing::TestWithParam<name_case> {};

TEST_P(TerminalName, TellsWhetherTheCursorMoves) {
    EXPECT_EQ(terminal::cursor_addressable(GetParam().term), GetParam().addressable);
}

INSTANTIATE_TEST_SUITE_P(Terminal, TerminalName, ::testing::ValuesIn(names),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qrb
