// A terminal that has stopped reading, as over a stalled link or in a
// paused pane, blocks the program in the middle of writing a frame. A signal
// that ends the program still ends it at once, and once the terminal reads
// again it gets its normal screen, its modes and its settings back, with the
// shell's next bytes shown as text, not taken into a sequence cut short.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <random>
#include <string>
#include <thread>

#include "e2e/art_screen.h"
#include "e2e/process_view.h"
#include "e2e/restored_terminal.h"

namespace e2e {
namespace {

// A colour change on every cell, so that a frame of it is tens of
// kilobytes, more than a terminal buffers.
std::string busy_picture() {
    std::mt19937 random(7);
    std::string bytes;
    for (int cell = 0; cell < 60000; ++cell) {
        bytes += "\x1b[" + std::to_string(30 + random() % 8) + ";" + std::to_string(40 + random() % 8) + "m";
        bytes += static_cast<char>(0xB0 + random() % 3);
    }
    return bytes;
}

// Waits without reading the terminal.
bool wait_unread(const std::function<bool()>& ready) {
    auto end = std::chrono::steady_clock::now() + deadline;
    while (!ready()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// From the menu, Enter views the picture and nothing is read from then on.
// Where one frame still fits, going back to the menu and to the picture
// again adds more, until a write blocks.
bool stall(art_screen& art) {
    if (!art.view()) return false;
    pid_t pid = art.term.pid();
    return wait_unread([&] {
        if (waiting_for_input(pid)) art.term.send(" \r");
        return blocked_writing(pid);
    });
}

template <int sig>
void send_signal(ptyterm& term) {
    term.send_signal(sig);
}

template <char key>
void type(ptyterm& term) {
    term.send(std::string(1, key));
}

struct stalled_case {
    const char* name;
    bool stop_first;  // Ctrl-Z before the signal that ends the program
    void (*end)(ptyterm& term);
    int status;
};

void PrintTo(const stalled_case& c, std::ostream* os) { *os << c.name; }

const stalled_case stalled_cases[] = {
    {"Terminate", false, send_signal<SIGTERM>, 128 + SIGTERM},
    {"Interrupt", false, send_signal<SIGINT>, 128 + SIGINT},
    {"HangUpSignal", false, send_signal<SIGHUP>, 128 + SIGHUP},
    {"QuitSignal", false, send_signal<SIGQUIT>, 128 + SIGQUIT},
    {"CtrlC", false, type<'\x03'>, 128 + SIGINT},
    {"CtrlBackslash", false, type<'\x1c'>, 128 + SIGQUIT},
    {"StopThenTerminate", true, send_signal<SIGTERM>, 128 + SIGTERM},
};

class StalledTerminal : public ::testing::TestWithParam<stalled_case> {};

TEST_P(StalledTerminal, OneSignalEndsItAndTheTerminalComesBack) {
    const stalled_case& c = GetParam();
    art_screen art(busy_picture());
    ptyterm& term = art.term;
    ASSERT_TRUE(stall(art)) << "the program never blocked writing";
    if (c.stop_first) {
        // It leads a session of its own, so the kernel does not stop it: it
        // hands the terminal back, sets it up again and goes on drawing,
        // into a write that blocks again.
        term.send_signal(SIGTSTP);
        ASSERT_TRUE(wait_unread([&] { return !signal_pending(term.pid()) && blocked_writing(term.pid()); }));
    }
    c.end(term);
    EXPECT_TRUE(wait_unread([&] { return !term.running(); })) << "one signal did not end the program";
    EXPECT_EQ(term.wait_exit(), c.status);
    EXPECT_EQ(restore_faults(term), std::vector<std::string>{});
    term.write_after_exit("$ echo ok");
    EXPECT_EQ(term.line(term.cursor_row()), "$ echo ok") << term.dump();
}

INSTANTIATE_TEST_SUITE_P(Leaving, StalledTerminal, ::testing::ValuesIn(stalled_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
