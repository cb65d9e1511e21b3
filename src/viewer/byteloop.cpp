// The byte loop: ordinary bytes become characters on the screen, ESC "["
// starts a control sequence that runs up to its final letter.
#include "viewer/ansistate.h"

namespace qrb {

void ansistate::feed(std::span<const uint8_t> bytes) {
    for (uint8_t byte : bytes) {
        switch (phase_) {
        case phase::text:
            text_byte(byte);
            break;
        case phase::escape:
            // Anything but "[" after ESC is dropped together with the ESC.
            if (byte == '[') {
                cr = 0;
                phase_ = phase::sequence;
            } else {
                phase_ = phase::text;
            }
            break;
        case phase::sequence:
            sequence_byte(byte);
            break;
        }
    }
}

void ansistate::text_byte(uint8_t byte) {
    switch (byte) {
    case 27:
        phase_ = phase::escape;
        break;
    case 13:  // carriage return: line feeds alone end the lines
    case 26:  // Ctrl-Z, the end-of-text mark
    case 0:   // formats as an empty string, so it shows nothing
        break;
    default:
        screen_.outbyte(byte);
    }
}

// Every byte up to one of the ten final letters is a parameter byte. Past
// position 19 each byte lands on position 19, the final letter last.
void ansistate::sequence_byte(uint8_t byte) {
    met[cr] = byte;
    if (++cr > 19) cr = 19;
    if (action_for(byte) != nullptr) {
        phase_ = phase::text;
        perform(byte);
    }
}

}  // namespace qrb
