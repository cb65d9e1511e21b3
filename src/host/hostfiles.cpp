#include "host/hostfiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/terminal.h"
#include "pacing/pacer.h"
#include "screen/keyboard.h"

namespace qrb {
namespace {

constexpr size_t chunk_size = 64 * 1024;

class hostfile : public artfile {
public:
    hostfile(int fd, off_t size, console& con, int baud)
        : fd_(fd), size_(static_cast<uint64_t>(std::max<off_t>(size, 0))), console_(con), pacer_(baud, pacer::clock::now()) {}
    ~hostfile() override { close(fd_); }

    // Before the first chunk there is nothing new to show; once one is
    // drawn, a frame may be due.
    std::span<const uint8_t> read() override {
        if (pacer_.paced()) return paced_read();
        if (started_) console_.tick();
        started_ = true;
        return {buffer_, read_more(sizeof buffer_)};
    }

private:
    // Up to `wanted` bytes; 0 at the end of the file, on a read error, and
    // when a key ends the reading. A file is read to its end, whatever is
    // typed meanwhile, as long as it holds no more than the size it had
    // when it was opened: the keys wait in the terminal, as they always
    // have. One that runs on past that size (those of /proc say 0, and
    // some never end) or that has had nothing to read is a stream: the keys
    // are looked at before each chunk, and one that has been typed ends the
    // picture there, shown as far as it came; while nothing comes, the keys
    // and the file are waited for together, a frame shown now and then.
    size_t read_more(size_t wanted) {
        for (;;) {
            if ((stalled_ || taken_ > size_) && console_.key_typed()) {
                console_.present();
                return 0;
            }
            ssize_t n = ::read(fd_, buffer_, wanted);
            if (n > 0) {
                taken_ += static_cast<uint64_t>(n);
                return static_cast<size_t>(n);
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno == EAGAIN) {
                stalled_ = true;
                console_.wait_for(fd_);
                continue;
            }
            return 0;
        }
    }

    // At modem speed: at each tick the bytes that have arrived by then,
    // and the screen shown once they are drawn. Space or Enter takes the
    // rest at once; q or Esc ends the picture here, and is left for the
    // viewer, which then goes back to the menu.
    std::span<const uint8_t> paced_read() {
        for (;;) {
            auto tick = pacer_.last_tick(pacer::clock::now());
            uint64_t allowed = pacer_.allowance(tick);
            if (allowed > 0 && tick != drawn_tick_) {
                size_t n = read_more(static_cast<size_t>(std::min<uint64_t>(allowed, sizeof buffer_)));
                pacer_.take(n);
                if (allowed <= sizeof buffer_) drawn_tick_ = tick;
                return {buffer_, n};
            }
            console_.present();
            console_.wait_until(pacer_.next_tick(pacer::clock::now()));
            uint8_t key = 0;
            if (!console_.peek_key(key)) continue;
            if (key == ' ' || key == key_enter) {
                console_.getch();
                pacer_.skip();
                return read();
            }
            if (key == 'q' || key == 'Q' || key == key_esc) return {};
        }
    }

    int fd_;
    uint64_t size_;       // as the file said when it was opened
    uint64_t taken_ = 0;  // bytes read so far
    bool stalled_ = false;  // a read found nothing yet
    console& console_;
    bool started_ = false;
    pacer pacer_;
    pacer::clock::time_point drawn_tick_{};
    uint8_t buffer_[chunk_size];
};

[[noreturn]] void cannot_open(const char* name, const char* reason) {
    terminal::restore();
    std::fprintf(stderr, "qrbview: cannot open %s: %s\n", name, reason);
    std::exit(1);
}

}  // namespace

// Opened without blocking and checked to be a regular file, so that a name
// that became a FIFO or a device since the list was made cannot hang here.
// It stays without blocking, for the files of /proc and /sys that wait for
// what they tell.
std::unique_ptr<artfile> hostfiles::open(const char* name) {
    std::string host_name = dir_.host_name(name);
    int fd = ::open(host_name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) cannot_open(name, std::strerror(errno));
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        cannot_open(name, "not a regular file");
    }
    return reader(fd, st.st_size, console_, baud_);
}

std::unique_ptr<artfile> hostfiles::reader(int fd, off_t size, console& con, int baud) {
    return std::make_unique<hostfile>(fd, size, con, baud);
}

}  // namespace qrb
