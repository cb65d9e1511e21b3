#include "frame_recorder.h"

namespace qrb::bench {

uint8_t frame_recorder::getch() {
    record_frame();
    return next_key_ < keys_.size() ? keys_[next_key_++] : key_esc;
}

void frame_recorder::record_frame() {
    out_.clear();
    renderer_.render(screen_, out_);
    size_t needed = needed_bytes(shown_known_ ? &shown_ : nullptr, screen_.cells(), mode_);
    frames_.push_back({out_.size(), needed});
    shown_ = screen_.cells();
    shown_known_ = true;
}

}  // namespace qrb::bench
