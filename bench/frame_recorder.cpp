#include "frame_recorder.h"

#include <cstring>
#include <stdexcept>

namespace qrb::bench {

size_t key_output::written() const {
    size_t sum = 0;
    for (const present& p : presents) sum += p.written;
    return sum;
}

size_t key_output::needed() const {
    size_t sum = 0;
    for (const present& p : presents) sum += p.needed;
    return sum;
}

void frame_recorder::write(std::string_view bytes) {
    frame_of(screen_, wanted_);
    outputs_.back().presents.push_back({bytes.size(), needed_bytes(shown_, wanted_, mode_)});
    shown_ = terminal_view(wanted_);
}

bool frame_recorder::size(int& rows, int& cols) {
    rows = screen_rows;
    cols = screen_cols;
    return true;
}

// A wait with a time limit is the console waiting for the rest of a key's
// sequence after ESC: nothing more comes.
int frame_recorder::wait_for_input(uint8_t* bytes, size_t room, int timeout_ms) {
    if (timeout_ms >= 0) return -1;
    if (next_key_ > keys_.size()) throw std::logic_error("the session went on after Esc");
    std::string key = next_key_ < keys_.size() ? keys_[next_key_] : "\x1b";
    ++next_key_;
    if (key.size() > room) throw std::logic_error("the console has no room for a key");
    std::memcpy(bytes, key.data(), key.size());
    outputs_.emplace_back();
    return static_cast<int>(key.size());
}

}  // namespace qrb::bench
