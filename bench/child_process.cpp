#include "child_process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include "peak_memory.h"
#include "side_by_side.h"

extern char** environ;

namespace qrb::bench {
namespace {

std::vector<char*> c_argv(const std::vector<std::string>& argv) {
    std::vector<char*> out;
    for (const std::string& a : argv) out.push_back(const_cast<char*>(a.c_str()));
    out.push_back(nullptr);
    return out;
}

std::string describe(int status) {
    if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return std::string("ended by ") + strsignal(WTERMSIG(status));
    return "stopped";
}

int wait_for(pid_t pid, int& status) {
    int got;
    while ((got = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    return got;
}

}  // namespace

child_result run_timed(const std::vector<std::string>& argv) {
    child_result result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args = c_argv(argv);
    pid_t pid = -1;
    int status = 0, spawned = 0, reaped = 0;
    result.seconds = timed([&] {
        spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
        if (spawned == 0) reaped = wait_for(pid, status);
    });
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        result.error = argv[0] + ": " + std::strerror(spawned);
    } else if (reaped != pid) {
        result.error = argv[0] + ": " + std::strerror(errno);
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        result.error = argv[0] + ": " + describe(status);
    } else {
        result.ok = true;
    }
    return result;
}

child_result run_measured(const std::vector<std::string>& argv) {
    child_result result;
    std::vector<char*> args = c_argv(argv);
    int status = 0;
    pid_t pid = -1;
    std::string status_path;
    result.seconds = timed([&] {
        pid = fork();
        if (pid == 0) {
            int in = open("/dev/null", O_RDONLY), out = open("/dev/null", O_WRONLY);
            dup2(in, STDIN_FILENO);
            dup2(out, STDOUT_FILENO);
            ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
            execv(args[0], args.data());  // stops with SIGTRAP once the new image is in
            _exit(127);
        }
        if (pid < 0 || wait_for(pid, status) != pid) return;
        status_path = "/proc/" + std::to_string(pid) + "/status";
        if (WIFSTOPPED(status))
            ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL));
        // Until it ends: at the exit stop its peak is read; any signal on the
        // way is handed on to it as it came.
        while (WIFSTOPPED(status)) {
            int pass = 0;
            if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) result.peak_kib = vm_hwm_kib(status_path.c_str());
            else if (WSTOPSIG(status) != SIGTRAP) pass = WSTOPSIG(status);
            ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(pass)));
            if (wait_for(pid, status) != pid) return;
        }
    });
    if (pid < 0) result.error = std::string("fork: ") + std::strerror(errno);
    else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) result.error = argv[0] + ": " + describe(status);
    else if (result.peak_kib < 0) result.error = argv[0] + ": no peak read at its exit (ptrace not allowed?)";
    else result.ok = true;
    return result;
}

std::string find_program(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    for (size_t start = 0; start <= dirs.size();) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return "";
}

}  // namespace qrb::bench
