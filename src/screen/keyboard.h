// The console's keyboard: one key code at a time, without echo. An extended
// key (an arrow, say) arrives as 0 and then its scan code at the next read.
#pragma once

#include <cstdint>

namespace qrb {

inline constexpr uint8_t key_enter = 13;
inline constexpr uint8_t key_esc = 27;
inline constexpr uint8_t key_extended = 0;
inline constexpr uint8_t scan_up = 72;
inline constexpr uint8_t scan_down = 80;
inline constexpr uint8_t scan_left = 75;
inline constexpr uint8_t scan_right = 77;
inline constexpr uint8_t scan_home = 71;
inline constexpr uint8_t scan_end = 79;
inline constexpr uint8_t scan_pgup = 73;
inline constexpr uint8_t scan_pgdn = 81;
inline constexpr uint8_t scan_ins = 82;
inline constexpr uint8_t scan_del = 83;
inline constexpr uint8_t scan_f1 = 59;

class keyboard {
public:
    virtual ~keyboard() = default;
    // Blocks until a code is there. A host shows the screen before it waits.
    virtual uint8_t getch() = 0;
};

}  // namespace qrb
