// What the console relies on from the key decoder, whatever bytes the
// terminal sends: an extended key is a 0 and then one of the scan codes the
// menu and the viewer know, never a 0 left without its scan code among the
// codes ready to read; and once the Esc wait has run out the decoder is no
// longer waiting. Each check gives an empty string when it holds, else what
// went wrong.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>

#include "host/keydecoder.h"
#include "screen/keyboard.h"

namespace qrb::fuzzing {

// F1-F10, Home, Up, PgUp, Left, Right, End, Down, PgDn, Ins, Del.
inline bool known_scan(uint8_t code) {
    static constexpr uint8_t editing_and_arrows[] = {71, 72, 73, 75, 77, 79, 80, 81, 82, 83};
    return (code >= 59 && code <= 68) ||
           std::find(std::begin(editing_and_arrows), std::end(editing_and_arrows), code) !=
               std::end(editing_and_arrows);
}

// Reads every code the decoder holds, as the console does before it waits.
inline std::string drain(keydecoder& decoder) {
    bool after_zero = false;
    for (uint8_t code = 0; decoder.pop(code);) {
        if (after_zero && !known_scan(code)) return "0 followed by " + std::to_string(code);
        after_zero = !after_zero && code == key_extended;
    }
    return after_zero ? "0 with nothing after it" : "";
}

inline std::string time_out(keydecoder& decoder) {
    decoder.timeout();
    if (decoder.waiting()) return "still waiting after the timeout";
    return drain(decoder);
}

// The first byte picks the value that stands for the wait running out; the
// codes are read at each timeout, so the queue may fill up in between. At
// the end no more bytes come, which is a timeout as well.
inline std::string check_keys(std::span<const uint8_t> input) {
    if (input.empty()) return {};
    const uint8_t timeout_byte = input[0];
    keydecoder decoder;
    for (size_t at = 1; at < input.size(); ++at) {
        if (input[at] != timeout_byte) {
            decoder.feed(input[at]);
            continue;
        }
        std::string problem = time_out(decoder);
        if (!problem.empty()) return problem + " at byte " + std::to_string(at);
    }
    std::string problem = time_out(decoder);
    return problem.empty() ? problem : problem + " at the end";
}

}  // namespace qrb::fuzzing
