// Stopped from outside (SIGSTOP, which no program can catch) and left
// alone for a while, the program finds its terminal changed when it runs
// again: another program has written over the screen, gone back to the
// normal screen and put the settings back to cooked. On SIGCONT it sets
// the full screen up again and repaints every cell.
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <termios.h>

#include "e2e/art_screen.h"
#include "e2e/fixture_dir.h"
#include "e2e/menu_view.h"
#include "e2e/output_check.h"
#include "e2e/process_view.h"
#include "e2e/ptyterm.h"
#include "e2e/restored_terminal.h"

namespace e2e {
namespace {

constexpr char shell_text[] = "$ jobs";

bool wait_until_stopped(ptyterm& term) {
    return term.wait_for([&] { return process_state(term.pid()) == 'T'; });
}

// What a shell does with the terminal while a job is stopped.
void scribble_as_the_shell(ptyterm& term) {
    term.write_as_another_program(std::string("\x1b[?1049l\x1b[0m\x1b[H\x1b[2J") + shell_text + "\r\n");
    term.set_settings(term.initial_settings());
}

struct stop_case {
    const char* name;
    bool in_picture;
};

void PrintTo(const stop_case& c, std::ostream* os) { *os << c.name; }

const stop_case stops[] = {
    {"InTheMenu", false},
    {"InAPicture", true},
};

const std::vector<std::string> names = {"FIRST.QRB", "SECOND.QRB"};

class StopAndContinue : public ::testing::TestWithParam<stop_case> {
protected:
    void SetUp() override {
        dir.write(names[0], "\x1b[5;10Hthe picture");
        dir.write(names[1], "the other picture");
        term = std::make_unique<ptyterm>(dir.path());
    }

    bool shows_what_it_showed() {
        if (!GetParam().in_picture) return wait_for_menu(*term, names, 0);
        bool shown = term->wait_for_frame([&] {
            if (term->line(5) != "         the picture") return false;
            for (int row = 1; row <= 25; ++row)
                if (row != 5 && !term->line(row).empty()) return false;
            return true;
        });
        EXPECT_TRUE(shown) << term->dump();
        return shown;
    }

    fixture_dir dir;
    std::unique_ptr<ptyterm> term;
};

TEST_P(StopAndContinue, SetsTheFullScreenUpAgainAndRepaintsIt) {
    ASSERT_TRUE(wait_for_menu(*term, names, 0));
    if (GetParam().in_picture) term->send("\r");
    ASSERT_TRUE(shows_what_it_showed());

    term->send_signal(SIGSTOP);
    ASSERT_TRUE(wait_until_stopped(*term));
    scribble_as_the_shell(*term);
    ASSERT_TRUE(term->wait_for([&] { return term->line(1) == shell_text; })) << term->dump();
    ASSERT_FALSE(term->altscreen());
    size_t before_continue = term->output().size();

    term->send_signal(SIGCONT);
    ASSERT_TRUE(shows_what_it_showed());
    std::string after = term->output().substr(before_continue);
    EXPECT_NE(after.find("\x1b[?1049h"), std::string::npos) << "the alternate screen is not entered again";
    EXPECT_NE(after.find("\x1b[?2026h\x1b[0m\x1b[2J"), std::string::npos) << "no full frame after SIGCONT";
    EXPECT_TRUE(term->altscreen());
    EXPECT_TRUE(term->cursor_visible());
    EXPECT_EQ(term->settings().c_lflag & (ICANON | ECHO), 0u) << "keys must arrive one by one, unechoed";

    // Keys are read raw again: each arrives at once, an arrow as one key.
    if (GetParam().in_picture) {
        term->send("x");
        ASSERT_TRUE(wait_for_menu(*term, names, 0));
    }
    term->send("\x1b[B");
    ASSERT_TRUE(wait_for_menu(*term, names, 1));
    term->send("\x1b");
    EXPECT_EQ(term->wait_exit(), 0);
    EXPECT_EQ(restore_faults(*term), std::vector<std::string>{});
    EXPECT_EQ(foreign_output(term->output()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Signals, StopAndContinue, ::testing::ValuesIn(stops),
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
