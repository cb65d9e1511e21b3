#include "host/namedfile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qrb {
namespace {

constexpr size_t chunk_size = 64 * 1024;

// The file opened for reading when it is a regular file; -1, with the
// message for standard error, when not. Without blocking, so that a FIFO
// named here cannot hang the open.
int open_regular(const std::string& name, std::string& error) {
    int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = "qrbview: cannot open " + printable_name(name) + ": " + std::strerror(errno);
        return -1;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        error = "qrbview: " + printable_name(name) + " is not a regular file";
        return -1;
    }
    return fd;
}

}  // namespace

std::string printable_name(const std::string& name) {
    std::string out;
    for (size_t i = 0; i < name.size();) {
        auto lead = static_cast<unsigned char>(name[i]);
        int extra = lead < 0x80 ? 0 : lead >= 0xC2 && lead < 0xE0 ? 1 : lead >= 0xE0 && lead < 0xF0 ? 2
                                  : lead >= 0xF0 && lead < 0xF5 ? 3 : -1;
        bool whole = extra >= 0 && i + static_cast<size_t>(extra) < name.size();
        for (int k = 1; whole && k <= extra; ++k) whole = (static_cast<unsigned char>(name[i + k]) & 0xC0) == 0x80;
        // C1 controls (U+0080-U+009F) are two bytes from 0xC2 0x80.
        bool control = lead < 0x20 || lead == 0x7F ||
                       (extra == 1 && whole && lead == 0xC2 && static_cast<unsigned char>(name[i + 1]) < 0xA0);
        if (!whole || control) {
            out += '?';
            i += whole ? static_cast<size_t>(extra) + 1 : 1;
            continue;
        }
        out.append(name, i, static_cast<size_t>(extra) + 1);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

std::unique_ptr<named_file> named_file::open(const std::string& name, std::string& error) {
    if (name == "-") {
        std::unique_ptr<named_file> f(new named_file(name, STDIN_FILENO, true));
        // A pipe is read without blocking; a terminal is left as it is, since
        // the shell shares it and would find it changed.
        if (!isatty(STDIN_FILENO)) {
            f->nonblocking_ = true;
            fcntl(STDIN_FILENO, F_SETFL, fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
        }
        struct stat st {};
        if (fstat(STDIN_FILENO, &st) == 0 && S_ISREG(st.st_mode) && lseek(STDIN_FILENO, 0, SEEK_CUR) == 0)
            f->read_record();
        f->buffer_ = std::make_unique<uint8_t[]>(chunk_size);
        return f;
    }
    int fd = open_regular(name, error);
    if (fd < 0) return nullptr;
    std::unique_ptr<named_file> f(new named_file(name, fd, false));
    f->read_record();
    f->buffer_ = std::make_unique<uint8_t[]>(chunk_size);
    return f;
}

bool named_file::check(const std::string& name, std::string& error) {
    if (name == "-") return true;
    int fd = open_regular(name, error);
    if (fd < 0) return false;
    close(fd);
    return true;
}

named_file::~named_file() {
    if (nonblocking_) fcntl(STDIN_FILENO, F_SETFL, fcntl(STDIN_FILENO, F_GETFL) & ~O_NONBLOCK);
    if (!stdin_) close(fd_);
}

// From the end of a file that can be read there. A file whose size the
// system does not tell (those of /proc say 0) has no record found here.
void named_file::read_record() {
    struct stat st {};
    if (fstat(fd_, &st) != 0 || st.st_size <= 0) return;
    auto size = static_cast<uint64_t>(st.st_size);
    size_t tail = static_cast<size_t>(std::min<uint64_t>(size, sauce_tail_size));
    std::string bytes(tail, '\0');
    ssize_t n = pread(fd_, bytes.data(), tail, static_cast<off_t>(size - tail));
    if (n != static_cast<ssize_t>(tail)) return;
    record_ = read_sauce({reinterpret_cast<const uint8_t*>(bytes.data()), tail}, size);
    if (record_) art_end_ = record_->art_size;
}

// A stream keeps its last bytes, where a record would be.
void named_file::keep_tail(std::span<const uint8_t> bytes) {
    tail_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (tail_.size() > 2 * sauce_tail_size) tail_.erase(0, tail_.size() - sauce_tail_size);
}

named_file::status named_file::read(std::span<const uint8_t>& bytes) {
    bytes = {};
    if (ended_) return status::end;
    size_t wanted = chunk_size;
    if (art_end_) {
        if (offset_ >= *art_end_) {
            ended_ = true;
            return status::end;
        }
        wanted = static_cast<size_t>(std::min<uint64_t>(wanted, *art_end_ - offset_));
    }
    ssize_t n = ::read(fd_, buffer_.get(), wanted);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return status::again;
    if (n <= 0) {
        ended_ = true;
        if (stdin_ && !record_ && !tail_.empty()) {
            auto tail = std::span(reinterpret_cast<const uint8_t*>(tail_.data()), tail_.size());
            if (tail.size() > sauce_tail_size) tail = tail.subspan(tail.size() - sauce_tail_size);
            record_ = read_sauce(tail, offset_);
        }
        return status::end;
    }
    bytes = {buffer_.get(), static_cast<size_t>(n)};
    offset_ += static_cast<uint64_t>(n);
    if (stdin_ && !art_end_) keep_tail(bytes);
    return status::data;
}

}  // namespace qrb
