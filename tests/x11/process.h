// The programs the X11 tests start: an X server, a terminal, xwd and
// xdotool. Each runs in a process group of its own and is told to end when
// the test process ends, so that a test that dies leaves nothing running.
#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace x11 {

// The full path of a program found on PATH, or empty.
std::string find_program(const std::string& name);

class child {
public:
    child() = default;
    // argv[0] is looked up on PATH. The environment is env alone; standard
    // output and error go to the files named (/dev/null when empty), and
    // keep_fd, when not -1, stays open in the child under its own number.
    child(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& out_path = {},
          const std::string& err_path = {}, int keep_fd = -1);
    ~child();
    child(child&& other) noexcept;
    child& operator=(child&& other) noexcept;

    pid_t pid() const { return pid_; }
    // Whether it is still running; once it has ended, its status.
    bool running();
    int status() const { return status_; }
    // SIGTERM to its group, then SIGKILL when it has not ended in time.
    void stop();

private:
    pid_t pid_ = -1;
    int status_ = -1;  // exit status, or 128 + signal
};

struct captured {
    int status = -1;
    std::string out, err;
};

// Runs a short program to its end with its output collected; one that
// has not ended by the deadline is killed and reported with status -1.
captured run_captured(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                      std::chrono::milliseconds deadline = std::chrono::seconds(60));

}  // namespace x11
