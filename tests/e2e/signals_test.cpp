// Ending the program from outside, by Ctrl-C or a signal, in the menu or
// while a picture shows: the terminal is put back, and the program then
// dies of that signal so that its parent sees why.
#include <gtest/gtest.h>

#include <csignal>

#include "e2e/art_screen.h"
#include "e2e/output_check.h"

namespace e2e {
namespace {

struct signal_case {
    const char* name;
    bool in_picture;
    std::string keys;  // sent, or empty to send the signal directly
    int sig;
};

void PrintTo(const signal_case& c, std::ostream* os) { *os << c.name; }

const signal_case signals[] = {
    {"CtrlCInTheMenu", false, "\x03", SIGINT},
    {"CtrlCInAPicture", true, "\x03", SIGINT},
    {"CtrlBackslash", false, "\x1c", SIGQUIT},
    {"Terminate", false, "", SIGTERM},
    {"HangUpInAPicture", true, "", SIGHUP},
};

class Signals : public ::testing::TestWithParam<signal_case> {};

TEST_P(Signals, RestoreTheTerminalThenEndTheProgram) {
    const signal_case& c = GetParam();
    art_screen art("the picture");
    ptyterm& term = art.term;
    if (c.in_picture) {
        ASSERT_TRUE(art.view());
        ASSERT_TRUE(term.wait_for_frame([&] { return term.line(1) == "the picture"; })) << term.dump();
    } else {
        ASSERT_TRUE(art.wait_listed());
    }
    if (c.keys.empty())
        term.send_signal(c.sig);
    else
        term.send(c.keys);
    EXPECT_EQ(term.wait_exit(), 128 + c.sig);
    EXPECT_FALSE(term.altscreen());
    EXPECT_TRUE(term.cursor_visible());
    EXPECT_EQ(term.settings().c_lflag, term.initial_settings().c_lflag);
    EXPECT_EQ(term.settings().c_iflag, term.initial_settings().c_iflag);
    EXPECT_EQ(foreign_output(term.output()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Leaving, Signals, ::testing::ValuesIn(signals),
                         [](const auto& info) { return std::string(info.param.name); });

// Here the program leads a session of its own, as it does when a terminal
// emulator or ssh starts it directly, so the kernel will not stop it on
// Ctrl-Z. It must go on in full screen with raw keys, not in a terminal it
// has handed back.
TEST(Leaving, CtrlZThatCannotStopKeepsTheFullScreen) {
    art_screen art("the picture");
    ptyterm& term = art.term;
    ASSERT_TRUE(art.wait_listed());
    term.send("\x1a");
    term.send("\r");
    EXPECT_TRUE(term.wait_for_frame([&] { return term.line(1) == "the picture"; })) << term.dump();
    EXPECT_TRUE(term.altscreen());
    EXPECT_EQ(term.settings().c_lflag & (ICANON | ECHO), 0u);
    term.send("\x1b");
    EXPECT_TRUE(term.wait_for_frame([&] { return term.text(12, 34, 7) == art_name; })) << term.dump();
}

}  // namespace
}  // namespace e2e
