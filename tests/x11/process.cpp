/*
 * Starts programs with fork and execve, each leading its own process group, and ends them by
 * signalling the whole group. A child object owns one such process: running() polls it and stop()
 * ends it, and whichever reaps it stores the status and sets pid_ to -1, after which both do
 * nothing more. run_captured() uses the same spawn() but reads the output through two pipes and
 * waits itself.
 */
#include "x11/process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace x11 {
namespace {

using clock = std::chrono::steady_clock;

// A program ended by SIGKILL, signal 9, gives 137.
int status_of(int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw); }

// The pointers borrow the strings' own storage, so the vector passed in must outlive their use;
// the null at the end is what execve needs to find the end of the list.
std::vector<char*> pointers(const std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (const std::string& s : strings) out.push_back(const_cast<char*>(s.c_str()));
    out.push_back(nullptr);
    return out;
}

// Forks a child in a group of its own that ends with this process, its
// standard input /dev/null; in_child sets up its other descriptors.
template <class Setup>
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, Setup in_child) {
    if (argv.empty()) throw std::runtime_error("no program to run");
    // Looked up before the fork, since the search allocates memory and the child may only make
    // system calls. A name containing a slash is used as it stands.
    std::string path = argv[0].find('/') == std::string::npos ? find_program(argv[0]) : argv[0];
    if (path.empty()) throw std::runtime_error(argv[0] + " is not on PATH");
    std::vector<char*> args = pointers(argv), envp = pointers(env);
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        // Plain system calls only, from here to exec.
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent ended before prctl took effect, no signal would ever come; a changed
        // parent pid reveals that.
        if (getppid() != parent) _exit(127);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        in_child(null);
        execve(path.c_str(), args.data(), envp.data());
        // Reached only when execve fails, so the caller sees status 127 and not an exception.
        _exit(127);
    }
    setpgid(pid, pid);  // also here, so that it holds before stop() whatever runs first
    return pid;
}

void redirect(int fd, const std::string& path, int null) {
    if (path.empty()) {
        dup2(null, fd);
        return;
    }
    // dup2 does not copy the close-on-exec flag, so after exec the file stays open only as fd. A
    // file that cannot be opened falls back to /dev/null.
    int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    dup2(file < 0 ? null : file, fd);
}

}  // namespace

std::string find_program(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string candidate = dirs.substr(start, end - start) + "/" + name;
        // An empty entry in PATH, as between two colons, is skipped and not taken as the current
        // directory.
        if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

child::child(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& out_path,
             const std::string& err_path, int keep_fd) {
    pid_ = spawn(argv, env, [&](int null) {
        redirect(1, out_path, null);
        redirect(2, err_path, null);
        // Clears close-on-exec in the child's copy alone; the parent's descriptor keeps its flag.
        if (keep_fd >= 0) fcntl(keep_fd, F_SETFD, 0);
    });
}

child::~child() { stop(); }

// The source gives up the pid, or its destructor would stop the process that now belongs here.
child::child(child&& other) noexcept : pid_(other.pid_), status_(other.status_) { other.pid_ = -1; }

child& child::operator=(child&& other) noexcept {
    if (this != &other) {
        stop();
        pid_ = other.pid_;
        status_ = other.status_;
        other.pid_ = -1;
    }
    return *this;
}

bool child::running() {
    if (pid_ < 0) return false;
    int raw = 0;
    // WNOHANG returns 0 while the process is alive, and its pid once, when it is reaped.
    pid_t got = waitpid(pid_, &raw, WNOHANG);
    if (got == 0) return true;
    if (got == pid_) status_ = status_of(raw);
    kill(-pid_, SIGTERM);  // whatever it left running in its group
    pid_ = -1;
    return false;
}

void child::stop() {
    if (pid_ < 0) return;
    kill(-pid_, SIGTERM);
    auto give_up = clock::now() + std::chrono::seconds(10);
    int raw = 0;
    pid_t got = 0;
    // Checks every 10 ms for up to ten seconds, so a program that ends promptly on SIGTERM costs
    // little waiting.
    while ((got = waitpid(pid_, &raw, WNOHANG)) == 0 && clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (got == 0) {
        kill(-pid_, SIGKILL);
        got = waitpid(pid_, &raw, 0);
    }
    if (got == pid_) status_ = status_of(raw);
    kill(-pid_, SIGKILL);  // the group's other members, if any are left
    pid_ = -1;
}

captured run_captured(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                      std::chrono::milliseconds deadline) {
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    if (pipe2(err, O_CLOEXEC) != 0) {
        close(out[0]);
        close(out[1]);
        throw std::runtime_error("pipe failed");
    }
    pid_t pid = spawn(argv, env, [&](int) {
        dup2(out[1], 1);
        dup2(err[1], 2);
    });
    // The parent's write ends must go, or the reads below would never see end of file.
    close(out[1]);
    close(err[1]);
    captured result;
    // Both pipes are polled together: reading one to its end first could leave the program blocked
    // on the other once that was full.
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open_pipes = 2;
    auto give_up = clock::now() + deadline;
    char buffer[65536];
    while (open_pipes > 0) {
        // Worked out afresh on each pass, so neither output nor interrupted calls extend the
        // deadline.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(give_up - clock::now()).count();
        if (left <= 0) break;
        int ready = poll(fds, 2, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                close(fds[i].fd);
                // poll ignores a negative descriptor, so the closed pipe can keep its place in the
                // array.
                fds[i].fd = -1;
                --open_pipes;
            }
        }
    }
    for (pollfd& p : fds)
        if (p.fd >= 0) close(p.fd);
    int raw = 0;
    if (open_pipes > 0) {
        kill(-pid, SIGKILL);
        waitpid(pid, &raw, 0);
        return result;  // status -1: it did not end in time
    }
    waitpid(pid, &raw, 0);
    result.status = status_of(raw);
    return result;
}

}  // namespace x11
