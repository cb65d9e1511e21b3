// The user's terminal: raw keyboard input, the alternate screen, and one
// place that puts everything back, reached by every way out of the program.
#pragma once

#include <string_view>

namespace qrb {

// What a signal asked the main loop to do. These handlers only set flags
// and wake the loop; the signals that stop or end the program are handled
// in their handlers, with async-signal-safe calls only.
struct terminal_events {
    bool resized = false;  // SIGWINCH
    bool resumed = false;  // SIGCONT: the terminal was set up again
};

namespace terminal {

// True when the keyboard and standard output are both terminals.
bool available();

// The keyboard is standard input, unless standard input is not a terminal
// (art piped in): then it is the process's terminal, /dev/tty. False when
// there is none. Call before setup().
bool keys_from_terminal_device();
// Where the keys come from.
int keys_fd();

// Whether a terminal of this name (TERM) can move its cursor. Not "dumb"
// and the names made from it ("dumb-emacs-ansi"), nor "unknown", which is
// what a system sets when it does not know the terminal; nor an empty or
// missing name, which tells nothing of what the terminal can do and comes
// from an environment emptied of settings. Every other name is taken to be
// a terminal that can.
bool cursor_addressable(const char* term);

// Saves the terminal's settings, installs the signal handlers and sets the
// terminal up for full-screen drawing. A terminal that cannot move its
// cursor gets a line on standard error instead, and the status is 1.
void setup();

// Puts the terminal back as setup found it, even when it has stopped
// reading: what it has not taken of the output is dropped, and the restore
// is given a bounded time. Safe to call more than once.
void restore();

// Bytes written first on every way out while the full screen is left, such
// as the deletes of images still uploaded (up to 1024 bytes; empty for
// none). Safe against the signal handlers that read them.
void set_farewell(std::string_view bytes);

// Restores the terminal and ends the process with the status.
[[noreturn]] void leave(int status);

// Writes all of the bytes. A terminal that has gone away (EIO, a hang-up)
// ends the program quietly with status 1.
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
