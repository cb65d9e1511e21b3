// A terminal that has stopped reading, as over a stalled link, blocks the
// program's writes. A quit signal must still end it, without anyone reading
// what it writes.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <random>
#include <string>
#include <thread>

#include "e2e/art_screen.h"

namespace e2e {
namespace {

// A colour change on every cell, so that each frame is tens of kilobytes
// and a few of them fill what the terminal buffers.
std::string busy_picture() {
    std::mt19937 random(7);
    std::string bytes;
    for (int cell = 0; cell < 60000; ++cell) {
        bytes += "\x1b[" + std::to_string(30 + random() % 8) + ";" + std::to_string(40 + random() % 8) + "m";
        bytes += static_cast<char>(0xB0 + random() % 3);
    }
    return bytes;
}

// Waits for the end of the program without reading its terminal.
bool ends_unread(ptyterm& term) {
    auto end = std::chrono::steady_clock::now() + deadline;
    while (term.running()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

class StalledTerminal : public ::testing::TestWithParam<int> {};

TEST_P(StalledTerminal, QuitSignalStillEndsTheProgram) {
    art_screen art(busy_picture());
    ASSERT_TRUE(art.view());
    // Nothing is read from here on: the program's writes block.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    art.term.send_signal(GetParam());
    EXPECT_TRUE(ends_unread(art.term));
    EXPECT_EQ(art.term.wait_exit(), 128 + GetParam());
}

INSTANTIATE_TEST_SUITE_P(Signals, StalledTerminal, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) { return "signal" + std::to_string(info.param); });

}  // namespace
}  // namespace e2e
