#include "host/console.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <poll.h>
#include <unistd.h>

namespace qrb {
namespace {

constexpr int escape_wait_ms = 30;  // after ESC: the rest of a key's sequence

// The words of text in lines of at most `width` columns, since auto-wrap is
// off; a word longer than a line is cut by the terminal.
void append_wrapped(std::string_view text, int width, std::string& out) {
    size_t col = 0;
    while (!text.empty()) {
        size_t space = text.find(' ');
        std::string_view word = text.substr(0, space);
        text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
        if (col > 0 && col + 1 + word.size() > static_cast<size_t>(width)) {
            out += "\r\n";
            col = 0;
        } else if (col > 0) {
            out += ' ';
            ++col;
        }
        out += word;
        col += word.size();
    }
}

// What a terminal too small for the screen shows instead: the size needed,
// the size it has, and the way out.
std::string too_small_message(int rows, int cols) {
    char sizes[96];
    std::snprintf(sizes, sizeof sizes, "qrbview needs an %dx%d terminal; this one is %dx%d.", screen_cols,
                  screen_rows, cols, rows);
    std::string out = "\x1b[0m\x1b[H\x1b[2J";
    append_wrapped(sizes, cols, out);
    out += "\r\n";
    append_wrapped("Resize it, or press Esc to leave.", cols, out);
    return out;
}

}  // namespace

int user_terminal::wait_for_input(uint8_t* bytes, size_t room, int timeout_ms) {
    struct pollfd fds[3] = {{terminal::keys_fd(), POLLIN, 0}, {terminal::wakeup_fd(), POLLIN, 0}, {also_, POLLIN, 0}};
    int ready = poll(fds, also_ >= 0 ? 3 : 2, timeout_ms);
    if (ready < 0) {
        if (errno == EINTR) return 0;
        terminal::leave(1);
    }
    if (ready == 0) return -1;
    if (fds[1].revents != 0) terminal::drain_wakeups();
    if (fds[0].revents == 0) return 0;
    ssize_t n = read(terminal::keys_fd(), bytes, room);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return 0;
    if (n <= 0) terminal::leave(1);  // the terminal has gone away
    return static_cast<int>(n);
}

user_terminal& the_user_terminal() {
    static user_terminal terminal;
    return terminal;
}

void console::start() {
    port_.setup();
    check_size();
    renderer_.invalidate();
    frame_clock_ = port_.now();
}

void console::check_size() {
    bool fits = !port_.size(rows_, cols_) || (rows_ >= screen_rows && cols_ >= screen_cols);
    if (fits != fits_ || !fits) renderer_.invalidate();
    fits_ = fits;
}

void console::handle_events() {
    terminal_events events = port_.take_events();
    if (events.resized || events.resumed) {
        renderer_.invalidate();
        message_shown_ = false;
        check_size();
    }
}

void console::present() {
    frame_clock_ = port_.now();
    frame_.clear();
    if (!fits_) {
        // Once per resize: it stays on the terminal until the next one.
        if (!message_shown_) port_.write(too_small_message(rows_, cols_));
        message_shown_ = true;
        return;
    }
    renderer_.render(screen_, frame_);
    if (!frame_.empty()) port_.write(frame_);
}

void console::tick() {
    handle_events();
    if (port_.now() - frame_clock_ >= frame_interval) present();
}

uint8_t console::getch() {
    for (;;) {
        handle_events();
        uint8_t code = 0;
        if (decoder_.pop(code)) {
            frame_clock_ = port_.now();  // whatever the key starts is drawn from here
            return code;
        }
        present();
        read_keys();
    }
}

void console::wait_until(terminal_port::clock::time_point then) {
    for (;;) {
        handle_events();
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(then - port_.now()).count();
        if (left <= 0 || !decoder_.empty()) return;
        uint8_t bytes[256];
        size_t room = std::min(sizeof bytes, static_cast<size_t>(decoder_.room()));
        int wait = decoder_.waiting() ? std::min<int>(escape_wait_ms, static_cast<int>(left)) : static_cast<int>(left);
        int n = port_.wait_for_input(bytes, room, wait);
        if (n < 0 && decoder_.waiting()) decoder_.timeout();
        for (int i = 0; i < n; ++i) decoder_.feed(bytes[i]);
    }
}

bool console::key_typed() {
    uint8_t bytes[256];
    while (decoder_.empty()) {
        size_t room = std::min(sizeof bytes, static_cast<size_t>(decoder_.room()));
        bool waiting = decoder_.waiting();
        int n = port_.wait_for_input(bytes, room, waiting ? escape_wait_ms : 0);
        if (n < 0 && waiting) {
            decoder_.timeout();  // a lone ESC is Esc; a sequence cut short is dropped
            continue;
        }
        if (n <= 0) return false;
        for (int i = 0; i < n; ++i) decoder_.feed(bytes[i]);
    }
    return true;
}

void console::wait_for(int fd) {
    handle_events();
    if (port_.now() - frame_clock_ >= frame_interval) present();
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(frame_clock_ + frame_interval - port_.now());
    uint8_t bytes[256];
    size_t room = std::min(sizeof bytes, static_cast<size_t>(decoder_.room()));
    port_.wake_for(fd);
    int n = port_.wait_for_input(bytes, room, std::max(static_cast<int>(left.count()), 1));
    port_.wake_for(-1);
    for (int i = 0; i < n; ++i) decoder_.feed(bytes[i]);
}

// No more than the decoder has room for: a byte gives at most one code,
// and what is not read yet waits in the terminal.
void console::read_keys() {
    uint8_t bytes[256];
    size_t room = std::min(sizeof bytes, static_cast<size_t>(decoder_.room()));
    int n = port_.wait_for_input(bytes, room, decoder_.waiting() ? escape_wait_ms : -1);
    if (n < 0) decoder_.timeout();
    for (int i = 0; i < n; ++i) decoder_.feed(bytes[i]);
}

}  // namespace qrb
