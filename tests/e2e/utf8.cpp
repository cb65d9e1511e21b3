/*
 * Converts between code points and UTF-8 one at a time. Encoding appends to a string and relies on
 * the caller for a valid code point; decoding shortens the view it is given, so repeated calls
 * walk through a whole string.
 */
#include "e2e/utf8.h"

namespace e2e {

void append_utf8(char32_t cp, std::string& out) {
    auto byte = [&](unsigned value) { out += static_cast<char>(value); };
    if (cp < 0x80) {
        byte(cp);
    } else if (cp < 0x800) {
        byte(0xC0 | (cp >> 6));
        byte(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        byte(0xE0 | (cp >> 12));
        byte(0x80 | ((cp >> 6) & 0x3F));
        byte(0x80 | (cp & 0x3F));
    } else {
        byte(0xF0 | (cp >> 18));
        byte(0x80 | ((cp >> 12) & 0x3F));
        byte(0x80 | ((cp >> 6) & 0x3F));
        byte(0x80 | (cp & 0x3F));
    }
}

// The view must not be empty, since its first byte is read unconditionally.
long take_utf8(std::string_view& bytes) {
    auto lead = static_cast<unsigned char>(bytes[0]);
    int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || bytes.size() < static_cast<size_t>(length)) {
        bytes.remove_prefix(1);
        return -1;
    }
    // Keeps the lead byte's payload bits: for length 3 the mask is 0x0F, so 0xE2 gives 2.
    long cp = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        auto next = static_cast<unsigned char>(bytes[i]);
        if ((next & 0xC0) != 0x80) {
            bytes.remove_prefix(1);
            return -1;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    // Indexed by length; 0xC0 0x80 decodes to 0, below 0x80, and is rejected as overlong.
    static constexpr long smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    bool valid = cp >= smallest[length] && cp < 0x110000 && !(cp >= 0xD800 && cp < 0xE000);
    bytes.remove_prefix(valid ? static_cast<size_t>(length) : 1);
    return valid ? cp : -1;
}

}  // namespace e2e
