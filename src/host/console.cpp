#include "host/console.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <unistd.h>

#include "host/terminal.h"

namespace qrb {
namespace {

constexpr auto frame_interval = std::chrono::milliseconds(33);
constexpr int escape_wait_ms = 30;  // after ESC: the rest of a key's sequence
constexpr std::string_view too_small = "\x1b[0m\x1b[H\x1b[2Jqrbview needs an 80x25 terminal";

}  // namespace

void console::start() {
    terminal::setup();
    check_size();
    renderer_.invalidate();
}

void console::check_size() {
    int rows = 0, cols = 0;
    bool fits = !terminal::size(rows, cols) || (rows >= screen_rows && cols >= screen_cols);
    if (fits != fits_ || !fits) renderer_.invalidate();
    fits_ = fits;
}

void console::handle_events() {
    terminal_events events = terminal::take_events();
    if (events.resized || events.resumed) {
        renderer_.invalidate();
        message_shown_ = false;
        check_size();
    }
}

void console::present() {
    last_present_ = std::chrono::steady_clock::now();
    frame_.clear();
    if (!fits_) {
        // Once per resize: it stays on the terminal until the next one.
        if (!message_shown_) terminal::write_all(too_small);
        message_shown_ = true;
        return;
    }
    renderer_.render(screen_, frame_);
    if (!frame_.empty()) terminal::write_all(frame_);
}

void console::tick() {
    handle_events();
    if (std::chrono::steady_clock::now() - last_present_ >= frame_interval) present();
}

uint8_t console::getch() {
    for (;;) {
        handle_events();
        uint8_t code = 0;
        if (decoder_.pop(code)) return code;
        present();
        wait_for_input();
    }
}

void console::wait_for_input() {
    struct pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {terminal::wakeup_fd(), POLLIN, 0}};
    int ready = poll(fds, 2, decoder_.waiting() ? escape_wait_ms : -1);
    if (ready < 0) {
        if (errno == EINTR) return;
        terminal::leave(1);
    }
    if (ready == 0) {
        decoder_.timeout();
        return;
    }
    if (fds[1].revents != 0) terminal::drain_wakeups();
    if (fds[0].revents == 0) return;
    // No more than the decoder has room for: a byte gives at most one code,
    // and what is not read yet waits in the terminal.
    uint8_t bytes[256];
    size_t wanted = std::min(sizeof bytes, static_cast<size_t>(decoder_.room()));
    ssize_t n = read(STDIN_FILENO, bytes, wanted);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (n <= 0) terminal::leave(1);  // the terminal has gone away
    for (ssize_t i = 0; i < n; ++i) decoder_.feed(bytes[i]);
}

}  // namespace qrb
