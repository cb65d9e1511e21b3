#include "pacing/pacer.h"

namespace qrb {

// From the start, not from the last call, so that no rounding adds up.
uint64_t pacer::due(clock::time_point now) const {
    if (!paced()) return std::numeric_limits<uint64_t>::max();
    if (now <= start_) return 0;
    auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(now - start_).count();
    return static_cast<uint64_t>(elapsed) * static_cast<uint64_t>(baud_) / 10'000'000u;
}

pacer::clock::time_point pacer::last_tick(clock::time_point now) const {
    if (now < start_) return start_;
    auto ticks = (now - start_) / tick;
    return start_ + ticks * std::chrono::duration_cast<clock::duration>(tick);
}

pacer::clock::time_point pacer::next_tick(clock::time_point now) const {
    if (now < start_) return start_;
    return last_tick(now) + std::chrono::duration_cast<clock::duration>(tick);
}

}  // namespace qrb
