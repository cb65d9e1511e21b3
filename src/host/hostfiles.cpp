#include "host/hostfiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/terminal.h"

namespace qrb {
namespace {

constexpr size_t chunk_size = 64 * 1024;

class hostfile : public artfile {
public:
    hostfile(int fd, console& con) : fd_(fd), console_(con) {}
    ~hostfile() override { close(fd_); }

    // A read error counts as the end of the file. Before the first chunk
    // there is nothing new to show; once one is drawn, a frame may be due.
    std::span<const uint8_t> read() override {
        if (started_) console_.tick();
        started_ = true;
        for (;;) {
            ssize_t n = ::read(fd_, buffer_, sizeof buffer_);
            if (n < 0 && errno == EINTR) continue;
            return {buffer_, n > 0 ? static_cast<size_t>(n) : 0};
        }
    }

private:
    int fd_;
    console& console_;
    bool started_ = false;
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
std::unique_ptr<artfile> hostfiles::open(const char* name) {
    std::string host_name = dir_.host_name(name);
    int fd = ::open(host_name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) cannot_open(name, std::strerror(errno));
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        cannot_open(name, "not a regular file");
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return std::make_unique<hostfile>(fd, console_);
}

}  // namespace qrb
