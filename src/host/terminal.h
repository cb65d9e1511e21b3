// The user's terminal: raw keyboard input, the alternate screen, and one
// place that puts everything back, reached by every way out of the program.
#pragma once

#include <string_view>

namespace qrb {

// What a signal asked the main loop to do. Handlers only set these flags
// and wake the loop; a stop (Ctrl-Z) and a fatal signal are handled in the
// handler itself with async-signal-safe calls.
struct terminal_events {
    int quit_signal = 0;     // SIGINT, SIGTERM, SIGHUP or SIGQUIT arrived
    bool resized = false;    // SIGWINCH
    bool resumed = false;    // SIGCONT: the terminal was set up again
};

namespace terminal {

// True when standard input and standard output are both terminals.
bool available();

// Saves the terminal's settings, installs the signal handlers and sets the
// terminal up for full-screen drawing.
void setup();

// Puts the terminal back as setup found it. Safe to call more than once.
void restore();

// Restores the terminal and ends the process with the status; for a quit
// signal, ends it by that signal so the shell sees why.
[[noreturn]] void leave(int status);

// Writes all of the bytes. A terminal that has gone away (EIO, EPIPE, a
// hang-up) ends the program quietly with status 1.
void write_all(std::string_view bytes);

// The terminal's size in rows and columns; false when it cannot be told.
bool size(int& rows, int& cols);

// Events that signals raised since the last call. Each is read and cleared
// in one step, so that one arriving meanwhile waits for the next call.
terminal_events take_events();

// A descriptor that becomes readable when a signal wants the loop's
// attention; drain it with drain_wakeups.
int wakeup_fd();
void drain_wakeups();

}  // namespace terminal
}  // namespace qrb
