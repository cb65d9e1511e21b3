// Turns the bytes a terminal sends for keys into the console's key codes:
// CR or LF is Enter (13), a lone ESC is Esc (27), and the sequences of the
// arrows, the editing keys and F1-F10 become 0 followed by a scan code.
// Every other escape sequence is dropped whole.
#pragma once

#include <cstdint>

#include "screen/keyboard.h"

namespace qrb {

class keydecoder {
public:
    void feed(uint8_t byte);
    // No byte came within the wait for the rest of a sequence: a lone ESC
    // is the Esc key, a sequence cut short is dropped.
    void timeout();
    // In the middle of an escape sequence, so a timeout is worth waiting for.
    bool waiting() const { return state_ != state::ground; }
    bool pop(uint8_t& code);
    // The next whole key: a plain code with scan 0, or key_extended and
    // the scan code that follows it.
    bool pop_key(uint8_t& code, uint8_t& scan) {
        scan = 0;
        return pop(code) && (code != key_extended || pop(scan));
    }
    bool peek(uint8_t& code) const {
        if (empty()) return false;
        code = queue_[head_];
        return true;
    }
    bool empty() const { return head_ == tail_; }
    // How many more codes the queue holds.
    int room() const;

private:
    enum class state : uint8_t { ground, escape, csi, linux_fkey, ss3, string, string_escape };

    void escape_byte(uint8_t byte);
    void csi_byte(uint8_t byte);
    void csi_final(uint8_t final);
    void ss3_byte(uint8_t byte);
    void string_byte(uint8_t byte);
    void push(uint8_t code);
    void push_scan(uint8_t scan);

    state state_ = state::ground;
    int param_ = 0;           // first numeric parameter of a CSI sequence
    bool param_done_ = false;  // past the first parameter
    uint8_t queue_[256] = {};
    uint8_t head_ = 0, tail_ = 0;  // wrap around with the byte type
};

}  // namespace qrb
