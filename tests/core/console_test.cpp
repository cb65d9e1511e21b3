// The console's presents on a scripted terminal with a clock the test
// moves: one frame for each key, and during a long draw one whenever a
// frame's time has passed since the key or since the frame before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/console.h"
#include "screen/textscreen.h"

namespace qrb {
namespace {

using namespace std::chrono_literals;

class scripted_terminal : public terminal_port {
public:
    explicit scripted_terminal(std::vector<std::string> keys) : keys_(std::move(keys)) {}

    void setup() override {}
    void write(std::string_view bytes) override { writes.emplace_back(bytes); }
    bool size(int& rows, int& cols) override {
        rows = 25;
        cols = 80;
        return true;
    }
    terminal_events take_events() override { return {}; }
    int wait_for_input(uint8_t* bytes, size_t room, int timeout_ms) override {
        if (timeout_ms >= 0 || next_ == keys_.size()) return -1;
        const std::string& key = keys_[next_++];
        EXPECT_LE(key.size(), room);
        std::copy(key.begin(), key.end(), bytes);
        return static_cast<int>(key.size());
    }
    clock::time_point now() override { return time; }

    std::vector<std::string> writes;
    clock::time_point time{};

private:
    std::vector<std::string> keys_;
    size_t next_ = 0;
};

struct Console : ::testing::Test {
    textscreen screen;
    scripted_terminal terminal{{"\r", "\x1b[B"}};
    console con{screen, colourmode::ansi16, terminal};

    void draw(const char* text) {
        screen._settextposition(1, 1);
        screen._outtext(text);
    }
};

TEST_F(Console, PresentsOnceForEachKey) {
    con.start();
    draw("menu");
    EXPECT_EQ(con.getch(), key_enter);
    EXPECT_EQ(terminal.writes.size(), 1u);
    draw("next");
    EXPECT_EQ(con.getch(), key_extended);
    EXPECT_EQ(con.getch(), scan_down) << "the second code of a key is read without a present";
    EXPECT_EQ(terminal.writes.size(), 2u);
}

TEST_F(Console, FrameComesDuringALongDrawOnceItsTimeHasPassed) {
    con.start();
    draw("menu");
    terminal.time += 10s;  // the menu waits for a key for a long time
    ASSERT_EQ(con.getch(), key_enter);
    ASSERT_EQ(terminal.writes.size(), 1u);

    const struct {
        std::chrono::milliseconds at;  // since the key
        size_t writes;
    } ticks[] = {{0ms, 1}, {32ms, 1}, {33ms, 2}, {60ms, 2}, {66ms, 3}, {67ms, 3}};
    auto key_time = terminal.time;
    for (const auto& t : ticks) {
        terminal.time = key_time + t.at;
        draw(("drawn at " + std::to_string(t.at.count())).c_str());
        con.tick();
        EXPECT_EQ(terminal.writes.size(), t.writes) << "at " << t.at.count() << " ms";
    }
}

}  // namespace
}  // namespace qrb
