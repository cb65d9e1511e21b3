// A current directory that cannot be listed: one that was removed after
// the program was started in it, and one without read permission. Neither
// may hang the program or send it into the full screen; it says what it
// found and ends.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "e2e/fixture_dir.h"
#include "e2e/ptyterm.h"

namespace e2e {
namespace {

constexpr uid_t nobody = 65534;
// Written by the child when this system cannot set the case up.
constexpr char cannot_prepare[] = "cannot prepare: ";

struct run_result {
    int status = -1;  // exit status, 128 + signal, -1 when it did not end
    std::string out;
    std::string err;
};

[[noreturn]] void give_up(const char* what) {
    std::string message = std::string(cannot_prepare) + what + ": " + std::strerror(errno) + "\n";
    [[maybe_unused]] ssize_t n = write(STDERR_FILENO, message.data(), message.size());
    _exit(125);
}

// The removed directory stays the process's current directory.
void remove_it(const std::string& dir) {
    if (rmdir(dir.c_str()) != 0) give_up("rmdir");
}

// Root reads any directory, so the program runs as nobody then.
void take_away_reading(const std::string&) {
    if (chmod(".", 0) != 0) give_up("chmod");
    if (geteuid() != 0) return;
    if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0) give_up("drop root");
}

void collect(int out_fd, int err_fd, run_result& result) {
    auto end = std::chrono::steady_clock::now() + deadline;
    struct pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
    std::string* into[2] = {&result.out, &result.err};
    while ((fds[0].fd >= 0 || fds[1].fd >= 0) && std::chrono::steady_clock::now() < end) {
        if (poll(fds, 2, 10) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].revents == 0) continue;
            char bytes[1024];
            ssize_t n = read(fds[i].fd, bytes, sizeof bytes);
            if (n > 0) into[i]->append(bytes, static_cast<size_t>(n));
            else fds[i].fd = -1;
        }
    }
}

int wait_for_end(pid_t pid) {
    int status = 0;
    auto end = std::chrono::steady_clock::now() + deadline;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        usleep(1000);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

// Starts the program in dir after prepare has changed it, input from
// /dev/null and output on pipes.
run_result run_in(const std::string& dir, void (*prepare)(const std::string& dir)) {
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    char* argv[] = {const_cast<char*>(QRBVIEW_BINARY), nullptr};
    char term[] = "TERM=xterm-256color";
    char* envp[] = {term, nullptr};
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork");
    if (pid == 0) {
        int null = open("/dev/null", O_RDONLY);
        if (null < 0 || dup2(null, STDIN_FILENO) < 0 || dup2(out[1], STDOUT_FILENO) < 0 ||
            dup2(err[1], STDERR_FILENO) < 0)
            _exit(126);
        if (chdir(dir.c_str()) != 0) give_up("chdir");
        prepare(dir);
        execve(QRBVIEW_BINARY, argv, envp);
        give_up("exec");
    }
    close(out[1]);
    close(err[1]);
    run_result result;
    collect(out[0], err[0], result);
    result.status = wait_for_end(pid);
    close(out[0]);
    close(err[0]);
    return result;
}

struct unreadable_case {
    const char* name;
    void (*prepare)(const std::string& dir);
    int status;
    const char* out;
    const char* err;
};

void PrintTo(const unreadable_case& c, std::ostream* os) { *os << c.name; }

const unreadable_case unreadable[] = {
    // A removed directory lists as empty.
    {"Removed", remove_it, 0, "\nNo *.qrb files\n", ""},
    {"NoReadPermission", take_away_reading, 1, "",
     "qrbview: cannot read the current directory: Permission denied\n"},
};

class UnreadableDirectory : public ::testing::TestWithParam<unreadable_case> {};

TEST_P(UnreadableDirectory, EndsWithoutTheFullScreen) {
    const unreadable_case& c = GetParam();
    fixture_dir dir;
    run_result result = run_in(dir.path(), c.prepare);
    chmod(dir.path().c_str(), 0700);  // so that it can be cleaned up
    if (result.err.starts_with(cannot_prepare)) GTEST_SKIP() << "this system cannot set the case up: " << result.err;
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
}

INSTANTIATE_TEST_SUITE_P(Start, UnreadableDirectory, ::testing::ValuesIn(unreadable),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
