// The byte loop: ordinary bytes become characters on the screen, ESC "["
// starts a control sequence that runs up to its final letter.
#include <array>

#include "viewer/ansistate.h"
#include "viewer/finals.h"

namespace qrb {
namespace {

// Bytes that do not go to the screen as they are: ESC, CR, Ctrl-Z, the
// zero byte (an empty string) and LF (the screen's new line).
constexpr std::array<bool, 256> special_bytes = [] {
    std::array<bool, 256> special{};
    for (uint8_t byte : {27, 13, 26, 0, 10}) special[byte] = true;
    return special;
}();

}  // namespace

// The phase is only looked at where a chunk begins: within a chunk, text,
// ESC "[", the parameters and the final letter follow one another in one
// straight pass.
void ansistate::feed(std::span<const uint8_t> bytes) {
    const uint8_t* p = bytes.data();
    const uint8_t* end = p + bytes.size();
    if (p < end && phase_ == phase::escape) p = after_escape(p, end);
    if (p < end && phase_ == phase::sequence) p = sequence(p, end);
    while (p < end) {
        p = screen_.outtext_until(p, end, special_bytes);
        if (p == end) break;
        uint8_t byte = *p++;
        if (byte == 27) {
            phase_ = phase::escape;
            p = after_escape(p, end);
            if (p < end && phase_ == phase::sequence) p = sequence(p, end);
        } else if (byte == 10) {
            screen_.outbyte(byte);
        }
        // Carriage returns, Ctrl-Z and zero bytes show nothing.
    }
}

// Anything but "[" after ESC is dropped together with the ESC.
const uint8_t* ansistate::after_escape(const uint8_t* p, const uint8_t* end) {
    if (p == end) return p;
    if (*p++ == '[') {
        cr = 0;
        phase_ = phase::sequence;
    } else {
        phase_ = phase::text;
    }
    return p;
}

// Every byte up to one of the ten final letters is a parameter byte. Past
// position 19 each byte lands on position 19, the final letter last.
const uint8_t* ansistate::sequence(const uint8_t* p, const uint8_t* end) {
    int16_t at = cr;  // kept in a register while the bytes come
    while (p < end) {
        uint8_t byte = *p++;
        met[at] = byte;
        if (++at > 19) at = 19;
        if (is_final_letter(byte)) {
            cr = at;
            phase_ = phase::text;
            perform(byte);
            return p;
        }
    }
    cr = at;
    return p;
}

}  // namespace qrb
