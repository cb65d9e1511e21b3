// Code page 437: the glyph that each of the 256 character codes shows.
#pragma once

#include <cstdint>
#include <string_view>

namespace qrb {

// Unicode code point of the glyph for a character code. Code 0 and code 255
// show as blanks on a PC screen, so they map to U+0020 and U+00A0.
char32_t cp437_codepoint(uint8_t code);

// The glyph as UTF-8, for writing to a terminal. Codes 0 and 255 give a
// plain space so that no invisible or unusual character reaches the terminal.
std::string_view cp437_utf8(uint8_t code);

// The character code whose glyph is the code point, or -1 when no glyph of
// the code page looks like it. U+0020 gives 32.
int cp437_from_codepoint(char32_t cp);

}  // namespace qrb
