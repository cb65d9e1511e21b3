#include "catalog/pack_entry.h"

#include <archive_entry.h>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <sys/eventfd.h>
#include <unistd.h>

#include "catalog/pack_stream.h"
#include "catalog/worker.h"
#include "sauce/sauce.h"

namespace qrb {
namespace {

constexpr size_t block_size = 64 * 1024;
// Blocks decompressed ahead of the reader at the most.
constexpr size_t blocks_ahead = 4;

class pack_entry_source : public art_source {
public:
    pack_entry_source(const pack_place& place, uint64_t position, std::string name)
        : name_(std::move(name)), ready_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
          worker_([this, place, position](const std::atomic<bool>& stop) { run(place, position, stop); }) {}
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
    bool record_at_end() const override { return true; }
    const std::optional<sauce>& record() const override { return record_; }
    const std::string& problem() const override { return problem_; }

    status read(std::span<const uint8_t>& bytes) override {
        bytes = {};
        std::unique_lock lock(mutex_);
        if (!shown_.empty()) {
            spare_.push_back(std::move(shown_));
            shown_.clear();
        }
        if (blocks_.empty()) {
            if (!finished_) {
                // Drained before the lock is let go: a block the worker
                // adds after this makes the descriptor readable again.
                uint64_t count;
                while (::read(ready_.fd, &count, sizeof count) > 0) {
                }
                return status::again;
            }
            if (!ended_) {
                ended_ = true;
                problem_ = failure_;
                if (!tail_.empty()) {
                    auto tail = std::span(reinterpret_cast<const uint8_t*>(tail_.data()), tail_.size());
                    if (tail.size() > sauce_tail_size) tail = tail.subspan(tail.size() - sauce_tail_size);
                    record_ = read_sauce(tail, offset_);
                }
            }
            return status::end;
        }
        shown_ = std::move(blocks_.front());
        blocks_.pop_front();
        lock.unlock();
        room_.notify_one();
        bytes = {reinterpret_cast<const uint8_t*>(shown_.data()), shown_.size()};
        offset_ += bytes.size();
        keep_tail(bytes);
        return status::data;
    }

private:
    // The descriptor that says a block is there (or the end).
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

    void keep_tail(std::span<const uint8_t> bytes) {
        tail_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        if (tail_.size() > 2 * sauce_tail_size) tail_.erase(0, tail_.size() - sauce_tail_size);
    }

    void finish(std::string why) {
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
            failure_ = std::move(why);
        }
        ready_.raise();
    }

    void run(const pack_place& place, uint64_t position, const std::atomic<bool>& stop) {
        pack_stream pack(stop);
        std::string error;
        if (!pack.open(place.path, place.route, error)) return finish("the pack cannot be read: " + error);
        if (pack.seek(position, error) == nullptr)
            return finish(error.empty() ? "the entry is no longer in the pack" : "the pack cannot be read: " + error);
        uint64_t read_so_far = 0;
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
            long n = pack.read(reinterpret_cast<uint8_t*>(block.data()), block.size(), error);
            if (n <= 0)
                return finish(n == 0 ? std::string() : "stopped after " + std::to_string(read_so_far) + " bytes: " + error);
            block.resize(static_cast<size_t>(n));
            read_so_far += static_cast<uint64_t>(n);
            {
                std::lock_guard lock(mutex_);
                blocks_.push_back(std::move(block));
            }
            ready_.raise();
        }
    }

    std::string name_;
    // The reader's side.
    std::optional<sauce> record_;
    std::string problem_;
    std::string shown_;  // the block last handed out
    std::string tail_;
    uint64_t offset_ = 0;
    bool ended_ = false;
    // Shared with the worker, under the mutex.
    std::mutex mutex_;
    std::condition_variable room_;
    std::deque<std::string> blocks_;
    std::vector<std::string> spare_;  // blocks read, to be filled again
    bool finished_ = false;
    bool gone_ = false;
    std::string failure_;
    event ready_;
    worker worker_;  // last: it stops and is waited for before the rest goes
};

}  // namespace

std::unique_ptr<art_source> open_pack_entry(const pack_place& place, uint64_t position, std::string name) {
    pack_stream::prepare();
    return std::make_unique<pack_entry_source>(place, position, std::move(name));
}

}  // namespace qrb
