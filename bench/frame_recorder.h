// A terminal for the program's own console: it types a script of keys and
// records what the console writes for each, every present, beside the
// least that present needed to write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/console.h"
#include "host/renderer.h"
#include "needed_bytes.h"
#include "screen/textscreen.h"

namespace qrb::bench {

struct present {
    size_t written;
    size_t needed;
};

// What the terminal got for one key: each present the key brought.
struct key_output {
    std::vector<present> presents;
    size_t written() const;
    size_t needed() const;
};

class frame_recorder : public terminal_port {
public:
    // Each key as the bytes a terminal sends for it; after the script, Esc,
    // so that a menu always ends.
    frame_recorder(const textscreen& screen, colourmode mode, std::vector<std::string> keys)
        : screen_(screen), mode_(mode), keys_(std::move(keys)), outputs_(1) {}

    void setup() override {}
    void write(std::string_view bytes) override;
    bool size(int& rows, int& cols) override;
    terminal_events take_events() override { return {}; }
    int wait_for_input(uint8_t* bytes, size_t room, int timeout_ms) override;

    // The first is what came before the first key; then one per key.
    const std::vector<key_output>& outputs() const { return outputs_; }

private:
    const textscreen& screen_;
    colourmode mode_;
    std::vector<std::string> keys_;
    size_t next_key_ = 0;
    frame wanted_;              // the screen as a frame, at each present
    terminal_view shown_;       // the console's first frame finds the terminal unknown
    std::vector<key_output> outputs_;
};

}  // namespace qrb::bench
