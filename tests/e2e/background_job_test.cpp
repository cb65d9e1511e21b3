// qrbview as a job of an interactive shell with job control, in the
// background of the terminal: started with &, or stopped with Ctrl-Z and
// sent on with bg. Such a job stops when it wants the terminal ("Stopped
// (tty output)"), as any job does. A signal that ends the program must end
// it there, at once, by that signal, and leave the terminal, which is the
// shell's now, alone; not stop it again until it is brought back to the
// foreground. The shell's kill sends SIGCONT after SIGHUP and SIGTERM to a
// stopped job; for the others it is sent by hand, as a stopped job takes
// no signal until it runs again.
#include <gtest/gtest.h>

#include <cctype>
#include <csignal>
#include <memory>
#include <string>
#include <termios.h>
#include <tuple>

#include "e2e/fixture_dir.h"
#include "e2e/process_view.h"
#include "e2e/ptyterm.h"
#include "e2e/restored_terminal.h"

namespace e2e {
namespace {

constexpr char prompt[] = "qrb-test$ ";

struct mode_case {
    const char* name;
    const char* args;  // after the program's name on the command line
};

struct way_case {
    const char* name;
    bool started_with_ampersand;  // otherwise Ctrl-Z, then bg
};

struct signal_case {
    const char* name;
    int sig;
    bool continued_by_kill;  // the shell's kill sends SIGCONT after it
};

const mode_case modes[] = {{"Pager", " PICTURE.ANS"}, {"Menu", ""}};
const way_case ways[] = {{"StartedWithAmpersand", true}, {"SentOnWithBg", false}};
const signal_case signals[] = {
    {"HangUp", SIGHUP, true},
    {"Interrupt", SIGINT, false},
    {"Terminate", SIGTERM, true},
};

void PrintTo(const mode_case& c, std::ostream* os) { *os << c.name; }
void PrintTo(const way_case& c, std::ostream* os) { *os << c.name; }
void PrintTo(const signal_case& c, std::ostream* os) { *os << c.name; }

using job_case = std::tuple<mode_case, way_case, signal_case>;

// The number the shell printed after the label, looking from `from` on;
// -1 while there is none. The label also comes in the echo of the
// command line, followed by no digit there.
long number_after(const std::string& out, size_t from, const std::string& label) {
    for (size_t at = out.find(label, from); at != std::string::npos; at = out.find(label, at + 1)) {
        size_t digits = at + label.size();
        size_t end = digits;
        while (end < out.size() && std::isdigit(static_cast<unsigned char>(out[end]))) ++end;
        if (end > digits && end < out.size()) return std::stol(out.substr(digits, end - digits));
    }
    return -1;
}

class BackgroundJob : public ::testing::TestWithParam<job_case> {
protected:
    void SetUp() override {
        dir.write("PICTURE.ANS", "the picture\r\n");
        dir.write("PICTURE.QRB", "the picture\r\n");
        shell = std::make_unique<ptyterm>(
            other_program{"/bin/bash", {"--norc", "--noprofile", "-i"}}, dir.path(),
            std::vector<std::string>{"TERM=xterm-256color", "COLORTERM=truecolor", "PATH=/usr/bin:/bin",
                                     "HOME=" + home.path(), std::string("PS1=") + prompt});
        ASSERT_TRUE(shell->wait_for([&] { return shell->output().find(prompt) != std::string::npos; }))
            << shell->dump();
    }

    // Types a command line; the shell's answer is looked for after it.
    size_t type(const std::string& line) {
        size_t from = shell->output().size();
        shell->send(line + "\r");
        return from;
    }

    long wait_for_number(size_t from, const std::string& label) {
        long n = -1;
        shell->wait_for([&] { return (n = number_after(shell->output(), from, label)) >= 0; });
        return n;
    }

    bool prompt_after(size_t from, const std::string& what) {
        return shell->wait_for([&] {
            size_t at = shell->output().find(what, from);
            return at != std::string::npos && shell->output().find(prompt, at) != std::string::npos;
        });
    }

    // The shell is in a read of its own, not its line editor, which has
    // the terminal's echo and lines off.
    bool reading_in_the_foreground() {
        return shell->wait_for([&] { return reading_input(shell->pid()) && (shell->settings().c_lflag & ICANON) != 0; });
    }

    // Still stopped at the end of the wait: it cannot be left behind.
    static void kill_stopped_job(pid_t pid) { kill(pid, SIGKILL); }

    fixture_dir dir, home;
    std::unique_ptr<ptyterm> shell;
};

TEST_P(BackgroundJob, EndsAtOnceBySignal) {
    const auto& [mode, way, signal] = GetParam();
    std::string command = std::string("'") + QRBVIEW_BINARY + "'" + mode.args;
    long job = -1;
    size_t from = 0;
    if (way.started_with_ampersand) {
        from = type(command + " & echo \"job=$!\"; wait %1; echo \"stopped=$?\"");
        job = wait_for_number(from, "job=");
    } else {
        type(command);
        ASSERT_TRUE(shell->wait_for_frame([&] { return shell->altscreen(); })) << shell->dump();
        from = shell->output().size();
        shell->send("\x1a");
        ASSERT_TRUE(prompt_after(from, "Stopped")) << shell->dump();
        from = type("echo \"job=$(jobs -p %1)\"; bg %1; wait %1; echo \"stopped=$?\"");
        job = wait_for_number(from, "job=");
    }
    ASSERT_GT(job, 0) << shell->dump();
    auto pid = static_cast<pid_t>(job);
    EXPECT_EQ(wait_for_number(from, "stopped="), 128 + SIGTTOU) << "the job did not stop for the terminal"
                                                                 << shell->dump();
    ASSERT_TRUE(prompt_after(from, "stopped=")) << shell->dump();

    // The signal goes while the shell runs a command in the foreground
    // that reads a line, with the terminal's settings as that command
    // has made them.
    std::string kill = "kill -" + std::to_string(signal.sig) + " %1" + (signal.continued_by_kill ? "" : "; kill -CONT %1");
    size_t sent = type("read -r first; " + kill + "; read -r second; wait -f %1; echo \"status=$?\"");
    ASSERT_TRUE(reading_in_the_foreground()) << shell->dump();
    struct termios theirs = shell->settings();
    theirs.c_lflag ^= ECHOCTL;
    shell->set_settings(theirs);
    shell->send("\r");
    bool ended = shell->wait_for([&] {
        char state = process_state(pid);
        return state == '?' || state == 'Z';
    });
    if (!ended) kill_stopped_job(pid);
    ASSERT_TRUE(ended) << "the job is in state " << process_state(pid) << shell->dump();
    EXPECT_EQ(settings_differences(theirs, shell->settings()), std::vector<std::string>{})
        << "the settings of the terminal were changed under the shell";
    shell->send("\r");
    EXPECT_EQ(wait_for_number(sent, "status="), 128 + signal.sig) << shell->dump();

    // Nothing of the program reached the shell's terminal on the way out.
    std::string after = shell->output().substr(sent);
    EXPECT_EQ(after.find("\x1b[?1049"), std::string::npos) << "the screen was switched under the shell";
    EXPECT_EQ(after.find('\x18'), std::string::npos) << "a restore was written under the shell";
}

std::string case_name(const ::testing::TestParamInfo<job_case>& info) {
    return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name + std::get<2>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Signals, BackgroundJob,
                         ::testing::Combine(::testing::ValuesIn(modes), ::testing::ValuesIn(ways),
                                            ::testing::ValuesIn(signals)),
                         case_name);

}  // namespace
}  // namespace e2e
