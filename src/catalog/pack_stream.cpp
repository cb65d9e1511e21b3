#include "catalog/pack_stream.h"

#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/namedfile.h"

namespace qrb {
namespace {

constexpr size_t block_size = 8192;

using level = pack_stream::level;

// The outermost pack: the file, read and moved in with the system calls,
// so that a stop is seen between any two reads.
la_ssize_t read_file(archive* a, void* data, const void** buffer) {
    auto* l = static_cast<level*>(data);
    if (l->stop->load(std::memory_order_relaxed)) {
        archive_set_error(a, ECANCELED, "stopped");
        return -1;
    }
    ssize_t n;
    do n = ::read(l->fd, l->buffer.get(), block_size);
    while (n < 0 && errno == EINTR);
    if (n < 0) archive_set_error(a, errno, "%s", std::strerror(errno));
    *buffer = l->buffer.get();
    return n;
}

la_int64_t seek_file(archive*, void* data, la_int64_t offset, int whence) {
    auto* l = static_cast<level*>(data);
    if (l->stop->load(std::memory_order_relaxed)) return ARCHIVE_FATAL;
    off_t at = lseek(l->fd, static_cast<off_t>(offset), whence);
    return at < 0 ? ARCHIVE_FATAL : at;
}

// Nothing skipped makes libarchive read past instead.
la_int64_t skip_file(archive* a, void* data, la_int64_t request) {
    return seek_file(a, data, request, SEEK_CUR) < 0 ? 0 : request;
}

// A pack inside a pack: the outer entry's bytes as they are decompressed.
la_ssize_t read_entry(archive* a, void* data, const void** buffer) {
    auto* l = static_cast<level*>(data);
    *buffer = l->buffer.get();
    if (l->stop->load(std::memory_order_relaxed)) {
        archive_set_error(a, ECANCELED, "stopped");
        return -1;
    }
    la_ssize_t n = archive_read_data(l->outer->a, l->buffer.get(), block_size);
    if (n < 0) {
        l->failed = true;
        const char* why = archive_error_string(l->outer->a);
        l->outer_error = why != nullptr ? why : "cannot be read";
        archive_set_error(a, EIO, "%s", l->outer_error.c_str());
        return -1;
    }
    return n;
}

archive* new_reader() {
    archive* a = archive_read_new();
    archive_read_support_filter_all(a);
    archive_read_support_format_all(a);
    return a;
}

std::string error_of(archive* a) {
    const char* why = archive_error_string(a);
    return printable_name(why != nullptr ? why : "cannot be read");
}

}  // namespace

// libarchive turns the DOS time of each zip or lha entry into a time_t
// with mktime, and glibc reads the zone file again at every call while TZ
// is unset: a stat an entry, a third of the listing's time. TZ naming the
// same file makes it read once. Set before any thread can read it.
void pack_stream::prepare() {
    static std::once_flag once;
    std::call_once(once, [] { setenv("TZ", ":/etc/localtime", 0); });
}

pack_stream::~pack_stream() {
    for (auto it = levels_.rbegin(); it != levels_.rend(); ++it) archive_read_free((*it)->a);
    if (fd_ >= 0) close(fd_);
}

bool pack_stream::open(const std::string& path, const std::vector<uint64_t>& route, std::string& error) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat st {};
    if (fd_ < 0 || fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = fd_ < 0 ? std::strerror(errno) : "is not a regular file";
        return false;
    }
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    auto outermost = std::make_unique<level>();
    outermost->a = new_reader();
    outermost->stop = &stop_;
    outermost->fd = fd_;
    outermost->buffer = std::make_unique<uint8_t[]>(block_size);
    level* l = outermost.get();
    levels_.push_back(std::move(outermost));
    archive_read_set_callback_data(l->a, l);
    archive_read_set_read_callback(l->a, read_file);
    archive_read_set_seek_callback(l->a, seek_file);
    archive_read_set_skip_callback(l->a, skip_file);
    if (archive_read_open1(l->a) != ARCHIVE_OK) {
        error = error_of(l->a);
        return false;
    }
    for (uint64_t position : route) {
        if (seek(position, error) == nullptr) {
            if (error.empty()) error = "the pack inside it is gone";
            return false;
        }
        auto inner = std::make_unique<level>();
        inner->a = new_reader();
        inner->stop = &stop_;
        inner->outer = levels_.back().get();
        inner->buffer = std::make_unique<uint8_t[]>(block_size);
        l = inner.get();
        levels_.push_back(std::move(inner));
        if (archive_read_open(l->a, l, nullptr, read_entry, nullptr) != ARCHIVE_OK) {
            error = error_of(l->a);
            return false;
        }
    }
    return true;
}

archive_entry* pack_stream::next_of(level& l, std::string& error) {
    archive_entry* entry = nullptr;
    for (;;) {
        int r = archive_read_next_header(l.a, &entry);
        if (r == ARCHIVE_EOF) return nullptr;
        ++l.at;
        // A warning (a name in another character set) still gives the entry.
        if (r == ARCHIVE_OK || r == ARCHIVE_WARN) return entry;
        if (r == ARCHIVE_FATAL || l.failed || stop_.load(std::memory_order_relaxed)) {
            error = l.failed ? printable_name(l.outer_error) : error_of(l.a);
            return nullptr;
        }
        // ARCHIVE_RETRY, ARCHIVE_FAILED: this header is lost, the next may not be.
    }
}

archive_entry* pack_stream::next(std::string& error) {
    error.clear();
    if (levels_.empty()) return nullptr;
    return next_of(*levels_.back(), error);
}

archive_entry* pack_stream::seek(uint64_t position, std::string& error) {
    error.clear();
    level& l = *levels_.back();
    archive_entry* entry = nullptr;
    while (l.at <= position) {
        entry = next_of(l, error);
        if (entry == nullptr) return nullptr;
    }
    return l.at == position + 1 ? entry : nullptr;
}

long pack_stream::read(uint8_t* into, size_t room, std::string& error) {
    level& l = *levels_.back();
    la_ssize_t n = archive_read_data(l.a, into, room);
    if (n < 0) {
        error = error_of(l.a);
        return -1;
    }
    return static_cast<long>(n);
}

uint64_t pack_stream::position() const { return levels_.empty() ? 0 : levels_.back()->at - 1; }

std::string pack_stream::format_name() const {
    const char* name = levels_.empty() ? nullptr : archive_format_name(levels_.back()->a);
    return name != nullptr ? name : "";
}

}  // namespace qrb
