/*
 * Answers each question by opening the process's stat, syscall or status entry under /proc afresh,
 * so nothing is cached and two reads within one answer may see different moments. The checks for a
 * blocked call share in_call, which compares the system call number and, when asked, the
 * descriptor.
 */
#include "e2e/process_view.h"

#include <fstream>
#include <sstream>
#include <sys/syscall.h>

namespace e2e {
namespace {

std::string proc_path(pid_t pid, const char* file) { return "/proc/" + std::to_string(pid) + "/" + file; }

// The number of the system call the process is in, and its first argument;
// false when it is running or gone.
bool current_call(pid_t pid, long& number, unsigned long& first) {
    std::ifstream in(proc_path(pid, "syscall"));
    std::string call, arg;
    if (!(in >> call >> arg) || call == "running") return false;
    // A process blocked outside a system call shows -1 here, which matches no SYS_ number.
    number = std::stol(call);
    first = std::stoul(arg, nullptr, 16);
    return true;
}

bool in_call(pid_t pid, std::initializer_list<long> calls, long fd = -1) {
    long number = -1;
    unsigned long first = 0;
    if (!current_call(pid, number, first)) return false;
    // A negative fd accepts any first argument; poll's is a pointer, not a descriptor.
    if (fd >= 0 && first != static_cast<unsigned long>(fd)) return false;
    for (long call : calls)
        if (call == number) return true;
    return false;
}

// An empty mask counts as zero, so a process that is gone has no signal pending.
bool all_zero(const std::string& mask) { return mask.find_first_not_of('0') == std::string::npos; }

}  // namespace

char process_state(pid_t pid) {
    std::ifstream stat(proc_path(pid, "stat"));
    std::string line;
    std::getline(stat, line);
    // The name may itself hold ") ", so the last one counts: "7 (a) b) S 1" gives 'S'.
    size_t after_name = line.rfind(") ");
    return after_name == std::string::npos ? '?' : line[after_name + 2];
}

bool blocked_writing(pid_t pid) { return process_state(pid) == 'S' && in_call(pid, {SYS_write}, 1); }

bool waiting_for_input(pid_t pid) {
#ifdef SYS_poll
    return in_call(pid, {SYS_poll, SYS_ppoll});
#else
    return in_call(pid, {SYS_ppoll});
#endif
}

bool reading_input(pid_t pid) { return process_state(pid) == 'S' && in_call(pid, {SYS_read}, 0); }

bool signal_pending(pid_t pid) {
    // SigPnd covers the thread, ShdPnd the whole process, where kill() puts its signals.
    return !all_zero(status_field(pid, "SigPnd")) || !all_zero(status_field(pid, "ShdPnd"));
}

std::string status_field(pid_t pid, const std::string& name) {
    std::ifstream status(proc_path(pid, "status"));
    for (std::string line; std::getline(status, line);) {
        if (!line.starts_with(name + ":")) continue;
        // Only the first word is kept: "VmHWM:  1234 kB" gives "1234".
        std::istringstream value(line.substr(name.size() + 1));
        std::string word;
        value >> word;
        return word;
    }
    return "";
}

}  // namespace e2e
