// What the program under test is doing, as /proc shows it: stopped, blocked
// in a write to the terminal, waiting for a key, with signals not yet taken.
// It lets a test wait for a state without reading the terminal.
#pragma once

#include <string>
#include <sys/types.h>

namespace e2e {

// The state letter of /proc/PID/stat: 'T' once a stop has taken hold.
char process_state(pid_t pid);

// In a write to standard output that the terminal does not take.
bool blocked_writing(pid_t pid);

// In poll, waiting for a key or a signal's event.
bool waiting_for_input(pid_t pid);

// In a read of standard input, waiting for what is typed, as a shell does.
bool reading_input(pid_t pid);

// A signal sent to the process that it has not taken yet.
bool signal_pending(pid_t pid);

// A field of /proc/PID/status ("VmHWM", "SigPnd"), empty when absent.
std::string status_field(pid_t pid, const std::string& name);

}  // namespace e2e
