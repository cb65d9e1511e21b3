#include "catalog/pack_entry.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <sys/eventfd.h>
#include <unistd.h>

#include "catalog/worker.h"
#include "sauce/sauce.h"

namespace qrb {
namespace {

constexpr size_t block_size = 64 * 1024;
// Blocks decompressed ahead of the reader at the most.
constexpr size_t blocks_ahead = 4;

std::span<const uint8_t> bytes_of(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// The entry's first part, up to entry_read_first bytes and one more: all
// of it (whole) or the start of a larger one. A reading that fails ends it
// there, with the reason.
struct first_part {
    std::string bytes;
    bool whole = false;
    std::string problem;
};

first_part read_first(entry_stream& stream) {
    first_part part;
    std::string error;
    for (;;) {
        if (part.bytes.size() + block_size > part.bytes.capacity())
            part.bytes.reserve(std::min<size_t>(2 * part.bytes.capacity() + block_size, entry_read_first + block_size));
        size_t at = part.bytes.size();
        if (at > entry_read_first) return part;
        part.bytes.resize(at + block_size);
        long n = stream.read(reinterpret_cast<uint8_t*>(part.bytes.data() + at), block_size, error);
        part.bytes.resize(at + static_cast<size_t>(std::max(n, 0L)));
        if (n <= 0) {
            part.whole = true;
            if (n < 0) part.problem = "stopped after " + std::to_string(at) + " bytes: " + error;
            return part;
        }
    }
}

std::optional<sauce> record_at_end_of(std::string_view tail, uint64_t size) {
    if (tail.size() > sauce_tail_size) tail = tail.substr(tail.size() - sauce_tail_size);
    return read_sauce({reinterpret_cast<const uint8_t*>(tail.data()), tail.size()}, size);
}

// An entry read whole ends, as art, where its record starts, as a file
// does.
void art_end(std::string& bytes, const std::optional<sauce>& record) {
    if (record && record->art_size < bytes.size()) bytes.resize(static_cast<size_t>(record->art_size));
}

// The first part of a large entry, once handed out whole.
void release(std::string& kept, size_t& handed) {
    std::string().swap(kept);
    handed = 0;
}

// The last bytes of a stream handed out, for the record at its end.
struct tail_keeper {
    std::string tail;
    uint64_t offset = 0;
    void keep(std::span<const uint8_t> bytes) {
        offset += bytes.size();
        tail.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        if (tail.size() > 2 * sauce_tail_size) tail.erase(0, tail.size() - sauce_tail_size);
    }
};

// Read on the caller's thread: the first part at once, the rest (of a
// large entry) a block a call.
class read_entry final : public art_source {
public:
    read_entry(std::unique_ptr<entry_stream> stream, std::string name)
        : name_(std::move(name)), stream_(std::move(stream)) {
        first_part part = read_first(*stream_);
        kept_ = std::move(part.bytes);
        whole_ = part.whole;
        failure_ = std::move(part.problem);
        if (whole_) {
            stream_.reset();
            record_ = record_at_end_of(kept_, kept_.size());
            art_end(kept_, record_);
        }
    }

    const std::string& name() const override { return name_; }
    bool record_at_end() const override { return !whole_; }
    const std::optional<sauce>& record() const override { return record_; }
    const std::string& problem() const override { return problem_; }

    status read(std::span<const uint8_t>& bytes) override {
        bytes = {};
        if (handed_ < kept_.size()) {
            bytes = bytes_of(kept_).subspan(handed_, std::min(block_size, kept_.size() - handed_));
            handed_ += bytes.size();
            if (!whole_) tail_.keep(bytes);
            return status::data;
        }
        // The first part of a large entry is all handed out: its memory goes.
        if (!whole_ && !kept_.empty()) release(kept_, handed_);
        if (stream_) {
            buffer_.resize(block_size);
            std::string error;
            long n = stream_->read(buffer_.data(), buffer_.size(), error);
            if (n > 0) {
                bytes = std::span<const uint8_t>(buffer_.data(), static_cast<size_t>(n));
                tail_.keep(bytes);
                return status::data;
            }
            if (n < 0) failure_ = "stopped after " + std::to_string(tail_.offset) + " bytes: " + error;
            stream_.reset();
            if (!tail_.tail.empty()) record_ = record_at_end_of(tail_.tail, tail_.offset);
        }
        problem_ = failure_;
        return status::end;
    }

private:
    std::string name_;
    std::unique_ptr<entry_stream> stream_;
    std::string kept_;
    bool whole_ = false;
    size_t handed_ = 0;
    std::vector<uint8_t> buffer_;
    tail_keeper tail_;
    std::optional<sauce> record_;
    std::string failure_;
    std::string problem_;
};

// Read on a thread of its own: the first part, then, for a large entry,
// blocks a few ahead of the reader.
class pack_entry_source final : public art_source {
public:
    pack_entry_source(std::shared_ptr<const pack_level> level, const pack_item& item, std::string name)
        : name_(std::move(name)), ready_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
          worker_([this, level = std::move(level), item](const std::atomic<bool>& stop) { run(*level, item, stop); }) {}
    ~pack_entry_source() override {
        {
            std::lock_guard lock(mutex_);
            gone_ = true;
        }
        worker_.stop();
        room_.notify_all();
    }

    const std::string& name() const override { return name_; }
    int fd() const override { return ready_.fd; }
    bool record_at_end() const override { return !whole_; }
    const std::optional<sauce>& record() const override { return record_; }
    const std::string& problem() const override { return problem_; }
    bool facts_pending() const override {
        std::lock_guard lock(mutex_);
        return !facts_;
    }

    status read(std::span<const uint8_t>& bytes) override {
        bytes = {};
        std::unique_lock lock(mutex_);
        if (!facts_) {
            drain();
            return status::again;
        }
        if (handed_ < kept_.size()) {
            lock.unlock();
            bytes = bytes_of(kept_).subspan(handed_, std::min(block_size, kept_.size() - handed_));
            handed_ += bytes.size();
            if (!whole_) tail_.keep(bytes);
            return status::data;
        }
        if (!whole_ && !kept_.empty()) release(kept_, handed_);
        if (!shown_.empty()) {
            spare_.push_back(std::move(shown_));
            shown_.clear();
        }
        if (blocks_.empty()) {
            if (!finished_) {
                drain();
                return status::again;
            }
            if (!ended_) {
                ended_ = true;
                problem_ = failure_;
                if (!whole_ && !tail_.tail.empty()) record_ = record_at_end_of(tail_.tail, tail_.offset);
            }
            return status::end;
        }
        shown_ = std::move(blocks_.front());
        blocks_.pop_front();
        lock.unlock();
        room_.notify_one();
        bytes = bytes_of(shown_);
        tail_.keep(bytes);
        return status::data;
    }

private:
    // The descriptor that says the facts, a block or the end are there.
    struct event {
        int fd;
        explicit event(int f) : fd(f) {}
        ~event() {
            if (fd >= 0) close(fd);
        }
        void raise() const {
            uint64_t one = 1;
            [[maybe_unused]] ssize_t n = ::write(fd, &one, sizeof one);
        }
    };

    // Drained before the lock is let go: what the worker adds after this
    // makes the descriptor readable again.
    void drain() {
        uint64_t count;
        while (::read(ready_.fd, &count, sizeof count) > 0) {
        }
    }

    void finish(std::string why) {
        {
            std::lock_guard lock(mutex_);
            facts_ = finished_ = true;
            whole_ = whole_ || kept_.empty();
            failure_ = std::move(why);
        }
        ready_.raise();
    }

    void run(const pack_level& level, const pack_item& item, const std::atomic<bool>& stop) {
        std::string error;
        std::unique_ptr<entry_stream> stream = level.open(item, error);
        if (!stream) return finish(error);
        first_part part = read_first(*stream);
        if (stop.load()) return;
        // Counted before the reader may let the first part go.
        uint64_t read_so_far = part.bytes.size();
        {
            std::lock_guard lock(mutex_);
            kept_ = std::move(part.bytes);
            whole_ = part.whole;
            if (whole_) {
                record_ = record_at_end_of(kept_, kept_.size());
                art_end(kept_, record_);
            }
            facts_ = true;
            if (whole_) {
                finished_ = true;
                failure_ = std::move(part.problem);
            }
        }
        ready_.raise();
        if (part.whole) return;
        for (;;) {
            std::string block;
            {
                std::unique_lock lock(mutex_);
                room_.wait(lock, [&] { return gone_ || blocks_.size() < blocks_ahead; });
                if (gone_) return;
                if (!spare_.empty()) {
                    block = std::move(spare_.back());
                    spare_.pop_back();
                }
            }
            block.resize(block_size);
            long n = stop.load() ? -1 : stream->read(reinterpret_cast<uint8_t*>(block.data()), block.size(), error);
            if (n <= 0) {
                std::lock_guard lock(mutex_);
                finished_ = true;
                if (n < 0) failure_ = "stopped after " + std::to_string(read_so_far) + " bytes: " + error;
                break;
            }
            block.resize(static_cast<size_t>(n));
            read_so_far += static_cast<uint64_t>(n);
            {
                std::lock_guard lock(mutex_);
                blocks_.push_back(std::move(block));
            }
            ready_.raise();
        }
        ready_.raise();
    }

    std::string name_;
    // The reader's side; kept_, whole_ and record_ are set by the worker
    // before facts_, and not changed after.
    std::optional<sauce> record_;
    std::string problem_;
    std::string kept_;
    bool whole_ = false;
    size_t handed_ = 0;
    std::string shown_;  // the block last handed out
    tail_keeper tail_;
    bool ended_ = false;
    // Shared with the worker, under the mutex.
    mutable std::mutex mutex_;
    std::condition_variable room_;
    std::deque<std::string> blocks_;
    std::vector<std::string> spare_;  // blocks read, to be filled again
    bool facts_ = false;
    bool finished_ = false;
    bool gone_ = false;
    std::string failure_;
    event ready_;
    worker worker_;  // last: it stops and is waited for before the rest goes
};

}  // namespace

std::unique_ptr<art_source> open_pack_entry(std::shared_ptr<const pack_level> level, const pack_item& item,
                                            std::string name) {
    return std::make_unique<pack_entry_source>(std::move(level), item, std::move(name));
}

std::unique_ptr<art_source> read_pack_entry(std::unique_ptr<entry_stream> stream, std::string name) {
    return std::make_unique<read_entry>(std::move(stream), std::move(name));
}

}  // namespace qrb
