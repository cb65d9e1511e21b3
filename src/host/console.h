// The console on a real terminal: shows the text screen through the
// renderer and reads keys through the key decoder. It is the keyboard of the
// menu and the viewer, and it presents the screen before it waits for a key
// and, during a long draw, often enough that the picture builds visibly.
#pragma once

#include <chrono>
#include <string>

#include "host/keydecoder.h"
#include "host/renderer.h"
#include "screen/keyboard.h"
#include "screen/textscreen.h"

namespace qrb {

class console : public keyboard {
public:
    console(const textscreen& screen, colourmode mode) : screen_(screen), renderer_(mode) {}

    // Sets the terminal up; from here on every way out restores it.
    void start();

    uint8_t getch() override;

    // For long draws: presents when a frame is due and handles signals.
    void tick();

    void present();

private:
    void handle_events();
    void check_size();
    void wait_for_input();

    const textscreen& screen_;
    renderer renderer_;
    keydecoder decoder_;
    std::string frame_;
    bool fits_ = true;  // the terminal has room for 80x25
    bool message_shown_ = false;  // the too-small message is on the terminal
    std::chrono::steady_clock::time_point last_present_{};
};

}  // namespace qrb
