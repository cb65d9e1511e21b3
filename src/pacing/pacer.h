// Bytes at modem speed: how many of a file's bytes are due at a moment
// when they arrive at N bits per second (ten bits a byte, as a serial line
// with a start and a stop bit sends them), and the moments at which the
// terminal is shown what has arrived, about sixty a second. The clock is
// the caller's, so that tests can run it by hand.
#pragma once

#include <chrono>
#include <cstdint>
#include <limits>

namespace qrb {

class pacer {
public:
    using clock = std::chrono::steady_clock;
    static constexpr auto tick = std::chrono::microseconds(16667);  // 60 a second

    // baud 0: no pacing, everything is due at once.
    pacer(int baud, clock::time_point start) : baud_(baud), start_(start) {}

    // Bytes due in all by then, counted from the start.
    uint64_t due(clock::time_point now) const;
    // Bytes that may be handed on now: due, less those already taken.
    uint64_t allowance(clock::time_point now) const {
        uint64_t d = due(now);
        return d > taken_ ? d - taken_ : 0;
    }
    void take(uint64_t bytes) { taken_ += bytes; }
    uint64_t taken() const { return taken_; }

    // The rest at once (Space or Enter).
    void skip() { skipped_ = true; }
    bool paced() const { return baud_ > 0 && !skipped_; }

    // The next moment to show the terminal after now, and the last one at
    // or before it.
    clock::time_point next_tick(clock::time_point now) const;
    clock::time_point last_tick(clock::time_point now) const;

private:
    int baud_;
    clock::time_point start_;
    uint64_t taken_ = 0;
    bool skipped_ = false;
};

}  // namespace qrb
