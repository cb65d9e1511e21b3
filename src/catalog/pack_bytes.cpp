#include "catalog/pack_bytes.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qrb {
namespace {

thread_local const std::atomic<bool>* thread_stop = nullptr;

bool stopped(std::string& error) {
    if (!reading_stopped()) return false;
    error = "stopped";
    return true;
}

class file_bytes final : public pack_bytes {
public:
    file_bytes(int fd, uint64_t size) : fd_(fd), size_(size) {}
    ~file_bytes() override { close(fd_); }

    uint64_t size() const override { return size_; }

    long read_at(uint64_t at, uint8_t* into, size_t room, std::string& error) override {
        if (at >= size_ || room == 0) return 0;
        if (stopped(error)) return -1;
        room = static_cast<size_t>(std::min<uint64_t>(room, size_ - at));
        std::lock_guard lock(mutex_);
        size_t done = 0;
        while (done < room) {
            const block* b = block_at((at + done) / pack_block_size, error);
            if (b == nullptr) return done > 0 ? static_cast<long>(done) : -1;
            size_t in = static_cast<size_t>((at + done) % pack_block_size);
            if (in >= b->bytes.size()) break;  // the file is shorter than it was
            size_t n = std::min(room - done, b->bytes.size() - in);
            std::memcpy(into + done, b->bytes.data() + in, n);
            done += n;
        }
        return static_cast<long>(done);
    }

private:
    struct block {
        uint64_t number = UINT64_MAX;
        std::vector<uint8_t> bytes;
        uint64_t used = 0;  // when last read, for the one to give up
    };

    const block* block_at(uint64_t number, std::string& error) {
        ++clock_;
        block* oldest = &blocks_[0];
        for (block& b : blocks_) {
            if (b.number == number) {
                b.used = clock_;
                return &b;
            }
            if (b.used < oldest->used) oldest = &b;
        }
        // Only as much room as the file has there: a small pack costs a
        // small block, not a whole one filled and given back.
        uint64_t from = number * pack_block_size;
        size_t want = static_cast<size_t>(std::min<uint64_t>(pack_block_size, size_ > from ? size_ - from : 0));
        oldest->bytes.resize(want);
        size_t got = 0;
        while (got < want) {
            ssize_t n = pread(fd_, oldest->bytes.data() + got, want - got, static_cast<off_t>(from + got));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                error = std::strerror(errno);
                oldest->number = UINT64_MAX;
                return nullptr;
            }
            if (n == 0) break;
            got += static_cast<size_t>(n);
        }
        oldest->bytes.resize(got);
        oldest->number = number;
        oldest->used = clock_;
        return oldest;
    }

    int fd_;
    uint64_t size_;
    std::mutex mutex_;
    // A few blocks: the directory's, and one for each entry being read.
    std::array<block, 4> blocks_;
    uint64_t clock_ = 0;
};

class window final : public pack_bytes {
public:
    window(std::shared_ptr<pack_bytes> outer, uint64_t at, uint64_t size)
        : outer_(std::move(outer)), at_(at), size_(size) {}
    uint64_t size() const override { return size_; }
    long read_at(uint64_t at, uint8_t* into, size_t room, std::string& error) override {
        if (at >= size_) return 0;
        room = static_cast<size_t>(std::min<uint64_t>(room, size_ - at));
        return outer_->read_at(at_ + at, into, room, error);
    }

private:
    std::shared_ptr<pack_bytes> outer_;
    uint64_t at_, size_;
};

class memory final : public pack_bytes {
public:
    explicit memory(std::string bytes) : bytes_(std::move(bytes)) {}
    uint64_t size() const override { return bytes_.size(); }
    long read_at(uint64_t at, uint8_t* into, size_t room, std::string&) override {
        if (at >= bytes_.size()) return 0;
        size_t n = std::min(room, static_cast<size_t>(bytes_.size() - at));
        std::memcpy(into, bytes_.data() + at, n);
        return static_cast<long>(n);
    }

private:
    std::string bytes_;
};

class decoded_entry final : public pack_bytes {
public:
    decoded_entry(stream_opener reopen, uint64_t keep) : reopen_(std::move(reopen)), keep_(keep) {}

    // The first reading, to its end: the bytes kept whole, or the size and
    // the last block.
    bool read_through(std::unique_ptr<entry_stream> first, std::string& error) {
        stream_ = std::move(first);
        if (!stream_) stream_ = reopen_(error);
        if (!stream_) return false;
        std::vector<uint8_t> piece(pack_block_size);
        bool whole = true;
        for (;;) {
            long n = stream_->read(piece.data(), piece.size(), error);
            if (n < 0) return false;
            if (n == 0) break;
            auto got = static_cast<size_t>(n);
            decoded_ += got;
            size_ += got;
            if (whole && whole_.size() + got <= keep_) {
                whole_.append(reinterpret_cast<const char*>(piece.data()), got);
                continue;
            }
            if (whole) {
                whole = false;
                tail_ = std::move(whole_);
                whole_.clear();
            }
            tail_.append(reinterpret_cast<const char*>(piece.data()), got);
            if (tail_.size() > 2 * pack_block_size) tail_.erase(0, tail_.size() - pack_block_size);
        }
        kept_whole_ = whole;
        tail_at_ = size_ - tail_.size();
        stream_.reset();
        pos_ = 0;
        return true;
    }

    uint64_t size() const override { return size_; }
    uint64_t decoded() const override {
        std::lock_guard lock(mutex_);
        return decoded_;
    }

    long read_at(uint64_t at, uint8_t* into, size_t room, std::string& error) override {
        if (at >= size_ || room == 0) return 0;
        if (stopped(error)) return -1;
        room = static_cast<size_t>(std::min<uint64_t>(room, size_ - at));
        std::lock_guard lock(mutex_);
        if (kept_whole_) {
            std::memcpy(into, whole_.data() + at, room);
            return static_cast<long>(room);
        }
        if (at >= tail_at_) {
            std::memcpy(into, tail_.data() + (at - tail_at_), room);
            return static_cast<long>(room);
        }
        if (!stream_ || at < pos_) {
            stream_ = reopen_(error);
            pos_ = 0;
            if (!stream_) return -1;
        }
        std::vector<uint8_t> skip;
        while (pos_ < at) {
            skip.resize(static_cast<size_t>(std::min<uint64_t>(at - pos_, pack_block_size)));
            long n = stream_->read(skip.data(), skip.size(), error);
            if (n <= 0) return fail(n, error);
            pos_ += static_cast<uint64_t>(n);
            decoded_ += static_cast<uint64_t>(n);
        }
        long n = stream_->read(into, room, error);
        if (n <= 0) return fail(n, error);
        pos_ += static_cast<uint64_t>(n);
        decoded_ += static_cast<uint64_t>(n);
        return n;
    }

private:
    long fail(long n, std::string& error) {
        stream_.reset();
        if (n == 0) error = "the entry is shorter the second time it is read";
        return -1;
    }

    stream_opener reopen_;
    uint64_t keep_;
    mutable std::mutex mutex_;
    std::string whole_;
    bool kept_whole_ = true;
    std::string tail_;
    uint64_t tail_at_ = 0;
    uint64_t size_ = 0;
    uint64_t decoded_ = 0;
    std::unique_ptr<entry_stream> stream_;
    uint64_t pos_ = 0;
};

}  // namespace

void set_reading_stop(const std::atomic<bool>* stop) { thread_stop = stop; }
bool reading_stopped() { return thread_stop != nullptr && thread_stop->load(std::memory_order_relaxed); }

bool read_exactly(pack_bytes& bytes, uint64_t at, std::vector<uint8_t>& into, size_t size, std::string& error) {
    return read_upto(bytes, at, into, size, error) == size;
}

size_t read_upto(pack_bytes& bytes, uint64_t at, std::vector<uint8_t>& into, size_t size, std::string& error) {
    into.resize(size);
    size_t got = 0;
    while (got < size) {
        long n = bytes.read_at(at + got, into.data() + got, size - got, error);
        if (n <= 0) break;
        got += static_cast<uint64_t>(n);
    }
    return got;
}

std::shared_ptr<pack_bytes> open_file_bytes(const std::string& path, std::string& error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = fd < 0 ? std::strerror(errno) : "is not a regular file";
        if (fd >= 0) close(fd);
        return nullptr;
    }
    return std::make_shared<file_bytes>(fd, static_cast<uint64_t>(st.st_size));
}

std::shared_ptr<pack_bytes> window_bytes(std::shared_ptr<pack_bytes> outer, uint64_t at, uint64_t size) {
    uint64_t whole = outer->size();
    at = std::min(at, whole);
    size = std::min(size, whole - at);
    return std::make_shared<window>(std::move(outer), at, size);
}

std::shared_ptr<pack_bytes> memory_bytes(std::string bytes) { return std::make_shared<memory>(std::move(bytes)); }

std::shared_ptr<pack_bytes> decoded_bytes(stream_opener reopen, std::unique_ptr<entry_stream> first, uint64_t keep,
                                          std::string& error) {
    auto bytes = std::make_shared<decoded_entry>(std::move(reopen), keep);
    if (!bytes->read_through(std::move(first), error)) return nullptr;
    return bytes;
}

}  // namespace qrb
