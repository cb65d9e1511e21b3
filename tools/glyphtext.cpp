/*
 * Decodes the text one character at a time and looks up each one's code, giving up the whole
 * result at the first failure.
 */
#include "glyphtext.h"

#include "screen/cp437.h"

namespace qrb {

std::optional<std::vector<uint8_t>> codes_from_utf8(std::string_view utf8) {
    std::vector<uint8_t> codes;
    for (size_t i = 0; i < utf8.size();) {
        auto lead = static_cast<unsigned char>(utf8[i]);
        int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
        if (i + static_cast<size_t>(extra) >= utf8.size() && extra > 0) return std::nullopt;
        // Keeps the lead byte's own bits: for C3 A9 that is 3, and the next line makes 3 * 64 +
        // 0x29 = 0xE9.
        char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += static_cast<size_t>(extra) + 1;
        int code = cp437_from_codepoint(cp);
        if (code < 0) return std::nullopt;
        codes.push_back(static_cast<uint8_t>(code));
    }
    return codes;
}

}  // namespace qrb
