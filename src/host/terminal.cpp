#include "host/terminal.h"

#include <atomic>
#include <csignal>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace qrb::terminal {
namespace {

// Set-up and restore are mirrored, one mode a line:
//   alternate screen    ?1049h  /  ?1049l
//   auto-wrap           ?7l     /  ?7h
//   cursor visible      ?25h    /  ?25h
//   colours             (set per frame)  /  0m
//   synchronized output (per frame)      /  ?2026l
//   termios raw input   (tcsetattr)      /  saved settings
// The modes are put back after leaving the alternate screen, for terminals
// that keep them per screen.
constexpr char setup_sequence[] = "\x1b[?1049h\x1b[?7l\x1b[?25h\x1b[0m\x1b[H\x1b[2J";
constexpr char restore_sequence[] = "\x1b[?2026l\x1b[0m\x1b[?1049l\x1b[?25h\x1b[?7h";

struct termios saved;
volatile sig_atomic_t active = 0;  // the terminal is set up
volatile sig_atomic_t quit_signal = 0;
// Set by the handlers, taken by the main loop with an exchange, so that a
// signal that comes while they are being taken is kept for the next time.
std::atomic<bool> resized{false};
std::atomic<bool> resumed{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the handlers need a lock-free flag");
volatile sig_atomic_t continues = 0;  // SIGCONTs seen
int wake_pipe[2] = {-1, -1};

const int quit_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
const int fatal_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGABRT, SIGILL};

// Async-signal-safe: write(2) only, errors ignored. A quit signal gives up
// on a terminal that does not take the bytes.
void raw_write(const char* bytes, size_t size) {
    while (size > 0) {
        ssize_t n = write(STDOUT_FILENO, bytes, size);
        if (n < 0 && errno == EINTR && quit_signal == 0) continue;
        if (n <= 0) return;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
}

void wake() {
    int saved_errno = errno;
    char byte = 0;
    [[maybe_unused]] ssize_t n = write(wake_pipe[1], &byte, 1);
    errno = saved_errno;
}

struct termios raw_settings() {
    struct termios raw = saved;
    raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP | BRKINT | PARMRK);
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);  // ISIG stays: Ctrl-C works
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    return raw;
}

// Async-signal-safe halves of set-up and restore, for the handlers.
void enter_full_screen() {
    struct termios raw = raw_settings();
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    raw_write(setup_sequence, sizeof setup_sequence - 1);
}

void leave_full_screen() {
    raw_write(restore_sequence, sizeof restore_sequence - 1);
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

void on_quit(int sig) {
    quit_signal = sig;
    wake();
}

void on_resize(int) {
    resized = true;
    wake();
}

// Running again after a stop: the terminal is set up anew and the next
// frame repaints it all.
void on_continue(int) {
    int saved_errno = errno;
    continues = continues + 1;
    if (active) enter_full_screen();
    resumed = true;
    wake();
    errno = saved_errno;
}

// Ctrl-Z: hand the terminal back, then stop as the default action would.
// A process group without a parent shell (xterm -e, ssh -t) is not stopped
// at all: the kernel drops the signal, no SIGCONT follows, and the full
// screen has to be set up again here.
void on_stop(int) {
    int saved_errno = errno;
    sig_atomic_t continues_before = continues;
    if (active) leave_full_screen();
    signal(SIGTSTP, SIG_DFL);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    raise(SIGTSTP);
    if (continues == continues_before) on_continue(SIGCONT);
    struct sigaction again {};
    again.sa_handler = on_stop;
    again.sa_flags = SA_RESTART;
    sigemptyset(&again.sa_mask);
    sigaction(SIGTSTP, &again, nullptr);
    errno = saved_errno;
}

// A crash still hands the terminal back, then dies of the same signal.
void on_fatal(int sig) {
    if (active) leave_full_screen();
    signal(sig, SIG_DFL);
    raise(sig);
}

void handle(int sig, void (*handler)(int), int flags = SA_RESTART) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, nullptr);
}

void install_handlers() {
    if (pipe(wake_pipe) == 0) {
        for (int fd : wake_pipe) {
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
            fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    }
    // Without SA_RESTART, so that a write to a terminal that has stopped
    // reading is interrupted and the signal still ends the program.
    for (int sig : quit_signals) handle(sig, on_quit, 0);
    for (int sig : fatal_signals) handle(sig, on_fatal, SA_RESETHAND);
    handle(SIGWINCH, on_resize);
    handle(SIGTSTP, on_stop);
    handle(SIGCONT, on_continue);
    signal(SIGPIPE, SIG_IGN);
}

}  // namespace

bool available() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

void setup() {
    if (tcgetattr(STDIN_FILENO, &saved) != 0) {
        raw_write("qrbview: needs a terminal\n", 26);
        std::_Exit(1);
    }
    install_handlers();
    active = 1;
    struct termios raw = raw_settings();
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw);
    write_all(setup_sequence);
}

// The settings are put back at once (TCSANOW): the output that is still
// under way goes on as before, and a terminal that has stopped reading
// cannot hold the program here.
void restore() {
    if (!active) return;
    active = 0;
    raw_write(restore_sequence, sizeof restore_sequence - 1);
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

void leave(int status) {
    int sig = quit_signal;
    if (sig != 0) {
        // Best effort only: the terminal may be why the user gave up.
        int flags = fcntl(STDOUT_FILENO, F_GETFL);
        fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK);
        restore();
        fcntl(STDOUT_FILENO, F_SETFL, flags);
    }
    restore();
    if (sig != 0) {
        signal(sig, SIG_DFL);
        sigset_t unblock;
        sigemptyset(&unblock);
        sigaddset(&unblock, sig);
        sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
        raise(sig);
    }
    std::exit(status);
}

void write_all(std::string_view bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        // A signal that cuts a write short returns the bytes written so
        // far rather than EINTR, so the flag is looked at on every round.
        if (quit_signal != 0) leave(128 + quit_signal);
        ssize_t n = write(STDOUT_FILENO, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            // Standard output was left non-blocking by someone else: wait.
            struct pollfd out = {STDOUT_FILENO, POLLOUT, 0};
            poll(&out, 1, -1);
            continue;
        }
        if (n <= 0) {
            // The output is gone. The keyboard may still be a terminal,
            // so its settings go back; there is nothing to write on.
            active = 0;
            tcsetattr(STDIN_FILENO, TCSANOW, &saved);
            std::_Exit(1);
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
}

bool size(int& rows, int& cols) {
    struct winsize ws {};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return false;
    rows = ws.ws_row;
    cols = ws.ws_col;
    return true;
}

terminal_events take_events() {
    terminal_events events;
    events.quit_signal = quit_signal;
    events.resized = resized.exchange(false);
    events.resumed = resumed.exchange(false);
    return events;
}

int wakeup_fd() { return wake_pipe[0]; }

void drain_wakeups() {
    char sink[64];
    while (read(wake_pipe[0], sink, sizeof sink) > 0) {
    }
}

}  // namespace qrb::terminal
