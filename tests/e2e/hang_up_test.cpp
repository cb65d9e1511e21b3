// The terminal goes away under the program, as when the window is closed
// or the network link of a remote session drops: the master side of its
// pseudo-terminal is closed while it waits for a key. It has to end, not
// wait for ever nor spin on a terminal that gives only errors.
#include <gtest/gtest.h>

#include <csignal>

#include "e2e/art_screen.h"

namespace e2e {
namespace {

struct hang_up_case {
    const char* name;
    bool in_picture;
};

void PrintTo(const hang_up_case& c, std::ostream* os) { *os << c.name; }

const hang_up_case hang_ups[] = {
    {"InTheMenu", false},
    {"InAPicture", true},
};

class TerminalGone : public ::testing::TestWithParam<hang_up_case> {};

// The kernel hangs the terminal up and sends SIGHUP to the program, which
// leads the terminal's session, so it ends by that signal.
TEST_P(TerminalGone, EndsTheProgram) {
    art_screen art("the picture");
    ptyterm& term = art.term;
    if (GetParam().in_picture) {
        ASSERT_TRUE(art.view());
        ASSERT_TRUE(term.wait_for_frame([&] { return term.line(1) == "the picture"; })) << term.dump();
    } else {
        ASSERT_TRUE(art.wait_listed());
    }
    term.hang_up();
    EXPECT_EQ(term.wait_exit(), 128 + SIGHUP);
}

INSTANTIATE_TEST_SUITE_P(Leaving, TerminalGone, ::testing::ValuesIn(hang_ups),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
