// The byte loop: ordinary bytes become characters on the screen, ESC "["
// starts a control sequence that runs up to its final letter.
#include <array>

#include "viewer/ansistate.h"
#include "viewer/finals.h"

namespace qrb {
namespace {

// Bytes that go to the screen as they are: all but ESC, CR, Ctrl-Z, the
// zero byte (an empty string) and LF (the screen's new line).
constexpr std::array<bool, 256> plain_bytes = [] {
    std::array<bool, 256> plain{};
    plain.fill(true);
    for (uint8_t special : {27, 13, 26, 0, 10}) plain[special] = false;
    return plain;
}();

}  // namespace

void ansistate::feed(std::span<const uint8_t> bytes) {
    const uint8_t* p = bytes.data();
    const uint8_t* end = p + bytes.size();
    while (p < end) {
        switch (phase_) {
        case phase::text:
            p = text(p, end);
            break;
        case phase::escape:
            // Anything but "[" after ESC is dropped together with the ESC.
            if (*p++ == '[') {
                cr = 0;
                phase_ = phase::sequence;
            } else {
                phase_ = phase::text;
            }
            break;
        case phase::sequence:
            p = sequence(p, end);
            break;
        }
    }
}

// A run of plain bytes goes to the screen in one piece, then at most one
// special byte is handled.
const uint8_t* ansistate::text(const uint8_t* p, const uint8_t* end) {
    const uint8_t* run = p;
    while (p < end && plain_bytes[*p]) ++p;
    if (p > run) screen_.outplain(run, static_cast<size_t>(p - run));
    if (p == end) return p;
    switch (uint8_t byte = *p++) {
    case 27:
        phase_ = phase::escape;
        break;
    case 10:
        screen_.outbyte(byte);
        break;
    default:  // carriage returns, Ctrl-Z and zero bytes show nothing
        break;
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
