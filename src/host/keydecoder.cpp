#include "host/keydecoder.h"

#include "screen/keyboard.h"

namespace qrb {
namespace {

constexpr uint8_t scan_f6 = 64;

// Final letters shared by CSI and SS3 forms: arrows, Home, End, F1-F4.
uint8_t letter_scan(uint8_t letter) {
    switch (letter) {
    case 'A': return scan_up;
    case 'B': return scan_down;
    case 'C': return scan_right;
    case 'D': return scan_left;
    case 'H': return scan_home;
    case 'F': return scan_end;
    case 'P': return scan_f1;
    case 'Q': return scan_f1 + 1;
    case 'R': return scan_f1 + 2;
    case 'S': return scan_f1 + 3;
    default: return 0;
    }
}

// CSI n ~ forms of the editing and function keys.
uint8_t tilde_scan(int n) {
    switch (n) {
    case 1: case 7: return scan_home;
    case 2: return scan_ins;
    case 3: return scan_del;
    case 4: case 8: return scan_end;
    case 5: return scan_pgup;
    case 6: return scan_pgdn;
    case 11: case 12: case 13: case 14: case 15: return static_cast<uint8_t>(scan_f1 + n - 11);
    case 17: case 18: case 19: case 20: case 21: return static_cast<uint8_t>(scan_f6 + n - 17);
    default: return 0;
    }
}

}  // namespace

// Keys beyond what the queue holds are dropped, an extended key whole.
int keydecoder::room() const { return 255 - static_cast<uint8_t>(tail_ - head_); }

void keydecoder::push(uint8_t code) {
    if (room() >= 1) queue_[tail_++] = code;
}

void keydecoder::push_scan(uint8_t scan) {
    if (scan == 0 || room() < 2) return;
    push(key_extended);
    push(scan);
}

bool keydecoder::pop(uint8_t& code) {
    if (empty()) return false;
    code = queue_[head_++];
    return true;
}

void keydecoder::timeout() {
    if (state_ == state::escape) push(key_esc);
    state_ = state::ground;
}

void keydecoder::feed(uint8_t byte) {
    switch (state_) {
    case state::ground:
        if (byte == 27)
            state_ = state::escape;
        else if (byte == '\r' || byte == '\n')
            push(key_enter);
        else if (byte != 0)  // a NUL would read as the start of an extended key
            push(byte);
        break;
    case state::escape: escape_byte(byte); break;
    case state::csi: csi_byte(byte); break;
    case state::linux_fkey:
        if (byte >= 'A' && byte <= 'E') push_scan(static_cast<uint8_t>(scan_f1 + byte - 'A'));
        state_ = state::ground;
        break;
    case state::ss3: ss3_byte(byte); break;
    case state::string: string_byte(byte); break;
    case state::string_escape:
        // ESC \ ends the string; an ESC before anything else starts a new
        // sequence.
        if (byte == '\\')
            state_ = state::ground;
        else
            escape_byte(byte);
        break;
    }
}

void keydecoder::escape_byte(uint8_t byte) {
    switch (byte) {
    case '[':
        state_ = state::csi;
        param_ = 0;
        param_done_ = false;
        break;
    case 'O': state_ = state::ss3; break;
    case ']': case 'P': case '_': case '^': case 'X': state_ = state::string; break;
    case 27: push(key_esc); break;  // Esc pressed twice: the first was a key
    default: state_ = state::ground;  // Alt with a key: dropped
    }
}

void keydecoder::csi_byte(uint8_t byte) {
    if (byte == '[' && param_ == 0 && !param_done_) {
        state_ = state::linux_fkey;
    } else if (byte >= '0' && byte <= '9') {
        if (!param_done_ && param_ < 1000) param_ = param_ * 10 + (byte - '0');
    } else if (byte >= 0x20 && byte <= 0x3F) {
        param_done_ = true;  // separators, private markers, intermediates
    } else if (byte >= 0x40 && byte <= 0x7E) {
        state_ = state::ground;
        csi_final(byte);
    } else if (byte == 27) {
        state_ = state::escape;
    } else {
        state_ = state::ground;  // not a sequence after all
    }
}

void keydecoder::csi_final(uint8_t final) {
    push_scan(final == '~' ? tilde_scan(param_) : letter_scan(final));
}

void keydecoder::ss3_byte(uint8_t byte) {
    state_ = state::ground;
    if (byte == 'M')
        push(key_enter);  // keypad Enter
    else
        push_scan(letter_scan(byte));
}

// OSC, DCS, APC, PM and SOS strings run to BEL or ESC \.
void keydecoder::string_byte(uint8_t byte) {
    if (byte == 7)
        state_ = state::ground;
    else if (byte == 27)
        state_ = state::string_escape;
}

}  // namespace qrb
