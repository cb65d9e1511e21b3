// A scripted keyboard that shows the screen the way the console does before
// it waits for a key, through the real renderer, and keeps the size of each
// frame beside the least that frame needed to write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/renderer.h"
#include "needed_bytes.h"
#include "screen/keyboard.h"
#include "screen/textscreen.h"

namespace qrb::bench {

struct frame {
    size_t written;
    size_t needed;
};

class frame_recorder : public keyboard {
public:
    frame_recorder(const textscreen& screen, colourmode mode, std::vector<uint8_t> keys)
        : screen_(screen), mode_(mode), renderer_(mode), keys_(std::move(keys)) {}

    // Renders a frame, then hands out the next scripted key; Esc once the
    // script is over, so that a menu always ends.
    uint8_t getch() override;

    const std::vector<frame>& frames() const { return frames_; }

private:
    void record_frame();

    const textscreen& screen_;
    colourmode mode_;
    renderer renderer_;
    std::vector<uint8_t> keys_;
    size_t next_key_ = 0;
    std::string out_;
    cell_grid shown_{};
    bool shown_known_ = false;  // a fresh renderer knows nothing of the terminal
    std::vector<frame> frames_;
};

}  // namespace qrb::bench
