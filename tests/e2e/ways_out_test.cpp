// Every way the program can end, from the menu or from a picture, hands
// the terminal back as it was found: Esc, the keys that ask it to quit, a
// file that cannot be opened, and every signal whose default is to end the
// program, a crash among them. A signal still ends the program by that
// signal, so its parent sees why.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "e2e/art_screen.h"
#include "e2e/fixture_dir.h"
#include "e2e/menu_view.h"
#include "e2e/output_check.h"
#include "e2e/restored_terminal.h"

namespace e2e {
namespace {

struct way_out {
    std::string name;
    bool in_picture;
    std::function<void(art_screen& art)> leave;
    int status;  // exit status, or 128 + the signal that ended it
};

void PrintTo(const way_out& c, std::ostream* os) { *os << c.name; }

std::function<void(art_screen&)> press(char key) {
    return [key](art_screen& art) { art.term.send(std::string(1, key)); };
}

void remove_and_open(art_screen& art) {
    art.dir.remove(art_name);
    art.term.send("\r");
}

struct named_signal {
    std::string name;
    int sig;
};

void PrintTo(const named_signal& s, std::ostream* os) { *os << s.name; }

// Every signal that a program can catch and that ends it when it does not:
// Ctrl-C and kill's default, hang-ups and timers, crashes and limits, and
// the real-time signals.
std::vector<named_signal> ending_signals() {
    std::vector<named_signal> signals = {
        {"HangUpSignal", SIGHUP},        {"Interrupt", SIGINT},
        {"QuitSignal", SIGQUIT},         {"IllegalInstruction", SIGILL},
        {"Trap", SIGTRAP},               {"Abort", SIGABRT},
        {"BusError", SIGBUS},            {"FloatingPointError", SIGFPE},
        {"User1", SIGUSR1},              {"SegmentationFault", SIGSEGV},
        {"User2", SIGUSR2},              {"BrokenPipe", SIGPIPE},
        {"Alarm", SIGALRM},              {"Terminate", SIGTERM},
        {"StackFault", SIGSTKFLT},       {"CpuTimeLimit", SIGXCPU},
        {"FileSizeLimit", SIGXFSZ},      {"VirtualTimer", SIGVTALRM},
        {"ProfilingTimer", SIGPROF},     {"InputOutputPossible", SIGIO},
        {"PowerFailure", SIGPWR},        {"BadSystemCall", SIGSYS},
    };
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) signals.push_back({"Realtime" + std::to_string(sig), sig});
    return signals;
}

std::vector<way_out> ways_out() {
    std::vector<way_out> ways = {
        {"EscInTheMenu", false, press('\x1b'), 0},
        {"CtrlCInTheMenu", false, press('\x03'), 128 + SIGINT},
        {"CtrlCInAPicture", true, press('\x03'), 128 + SIGINT},
        {"CtrlBackslashInTheMenu", false, press('\x1c'), 128 + SIGQUIT},
        {"CtrlBackslashInAPicture", true, press('\x1c'), 128 + SIGQUIT},
        {"FileGoneWhenOpened", false, remove_and_open, 1},
    };
    for (const named_signal& s : ending_signals()) {
        for (bool in_picture : {false, true}) {
            int sig = s.sig;
            ways.push_back({s.name + (in_picture ? "InAPicture" : "InTheMenu"), in_picture,
                            [sig](art_screen& art) { art.term.send_signal(sig); }, 128 + sig});
        }
    }
    return ways;
}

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

INSTANTIATE_TEST_SUITE_P(Leaving, WaysOut, ::testing::ValuesIn(ways_out()),
                         [](const auto& info) { return info.param.name; });

// A signal that the program's parent has it ignore, as nohup does with
// SIGHUP and a shell's trap '' with any, stays ignored: the program goes on
// as before and leaves on Esc as usual.
class IgnoredByTheParent : public ::testing::TestWithParam<named_signal> {};

TEST_P(IgnoredByTheParent, StaysIgnored) {
    fixture_dir dir;
    dir.write(art_name, "the picture");
    ptyterm term(dir.path(), truecolor_env(), {}, {}, {GetParam().sig});
    ASSERT_TRUE(wait_for_menu(term, {art_name}, 0));
    term.send_signal(GetParam().sig);
    term.send("\r");
    EXPECT_TRUE(term.wait_for_frame([&] { return term.line(1) == "the picture"; })) << term.dump();
    term.send("x\x1b");
    EXPECT_EQ(term.wait_exit(), 0);
    EXPECT_EQ(restore_faults(term), std::vector<std::string>{});
}

const named_signal ignored_signals[] = {
    {"HangUpSignal", SIGHUP}, {"Interrupt", SIGINT}, {"QuitSignal", SIGQUIT}, {"Terminate", SIGTERM}};

INSTANTIATE_TEST_SUITE_P(Leaving, IgnoredByTheParent, ::testing::ValuesIn(ignored_signals),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace e2e
