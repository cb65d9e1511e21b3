// Every way the program can end, from the menu or from a picture, hands
// the terminal back as it was found: Esc, the keys and signals that ask it
// to quit, a file that cannot be opened, and a crash. A signal still ends
// the program by that signal, so its parent sees why.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

#include "e2e/art_screen.h"
#include "e2e/output_check.h"
#include "e2e/restored_terminal.h"

namespace e2e {
namespace {

struct way_out {
    const char* name;
    bool in_picture;
    void (*leave)(art_screen& art);
    int status;  // exit status, or 128 + the signal that ended it
};

void PrintTo(const way_out& c, std::ostream* os) { *os << c.name; }

template <int sig>
void send_signal(art_screen& art) {
    art.term.send_signal(sig);
}

template <char key>
void press(art_screen& art) {
    art.term.send(std::string(1, key));
}

void remove_and_open(art_screen& art) {
    art.dir.remove(art_name);
    art.term.send("\r");
}

const way_out ways_out[] = {
    {"EscInTheMenu", false, press<'\x1b'>, 0},
    {"CtrlCInTheMenu", false, press<'\x03'>, 128 + SIGINT},
    {"CtrlCInAPicture", true, press<'\x03'>, 128 + SIGINT},
    {"CtrlBackslashInTheMenu", false, press<'\x1c'>, 128 + SIGQUIT},
    {"TerminateInTheMenu", false, send_signal<SIGTERM>, 128 + SIGTERM},
    {"TerminateInAPicture", true, send_signal<SIGTERM>, 128 + SIGTERM},
    {"HangUpSignalInTheMenu", false, send_signal<SIGHUP>, 128 + SIGHUP},
    {"HangUpSignalInAPicture", true, send_signal<SIGHUP>, 128 + SIGHUP},
    {"FileGoneWhenOpened", false, remove_and_open, 1},
    {"SegmentationFaultInTheMenu", false, send_signal<SIGSEGV>, 128 + SIGSEGV},
    {"SegmentationFaultInAPicture", true, send_signal<SIGSEGV>, 128 + SIGSEGV},
    {"BusErrorInTheMenu", false, send_signal<SIGBUS>, 128 + SIGBUS},
    {"BusErrorInAPicture", true, send_signal<SIGBUS>, 128 + SIGBUS},
    {"FloatingPointErrorInTheMenu", false, send_signal<SIGFPE>, 128 + SIGFPE},
    {"FloatingPointErrorInAPicture", true, send_signal<SIGFPE>, 128 + SIGFPE},
    {"AbortInTheMenu", false, send_signal<SIGABRT>, 128 + SIGABRT},
    {"AbortInAPicture", true, send_signal<SIGABRT>, 128 + SIGABRT},
    {"IllegalInstructionInAPicture", true, send_signal<SIGILL>, 128 + SIGILL},
};

class WaysOut : public ::testing::TestWithParam<way_out> {
protected:
    // A crash would otherwise leave a core file in the art directory.
    void SetUp() override {
        struct rlimit none {};
        setrlimit(RLIMIT_CORE, &none);
    }
};

TEST_P(WaysOut, HandTheTerminalBackAsItWasFound) {
    const way_out& c = GetParam();
    art_screen art("the picture");
    ptyterm& term = art.term;
    if (c.in_picture) {
        ASSERT_TRUE(art.view());
        ASSERT_TRUE(term.wait_for_frame([&] { return term.line(1) == "the picture"; })) << term.dump();
    } else {
        ASSERT_TRUE(art.wait_listed());
    }
    c.leave(art);
    EXPECT_EQ(term.wait_exit(), c.status);
    EXPECT_EQ(restore_faults(term), std::vector<std::string>{});
    EXPECT_EQ(foreign_output(term.output()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Leaving, WaysOut, ::testing::ValuesIn(ways_out),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
