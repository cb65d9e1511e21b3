// Work done on a thread of its own, so that a long step of libarchive
// (skipping a huge entry, a slow disk) never holds up the keys. The thread
// takes no signals: they stay with the main thread, whose waits they are
// to interrupt. Its owner going tells it to stop and waits for it.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace qrb {

class worker {
public:
    using job = std::function<void(const std::atomic<bool>& stop)>;
    explicit worker(job work);
    ~worker();
    worker(const worker&) = delete;
    worker& operator=(const worker&) = delete;

    // Asks the job to stop; it sees this between any two reads.
    void stop() { stop_.store(true); }

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace qrb
