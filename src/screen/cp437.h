// Code page 437: the glyph that each of the 256 character codes shows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// Any code point as UTF-8 (one to four bytes).
void append_utf8(char32_t cp, std::string& out);

// UTF-8 text to the codes whose glyphs show it: nothing when the text is
// cut-off UTF-8 or holds a character that no code of the page shows. A
// space is code 32.
std::optional<std::vector<uint8_t>> codes_from_utf8(std::string_view utf8);

// The same for text that must be shown whatever it holds, such as a file
// name: a character no code shows, a control character and a byte that is
// not UTF-8 all become '?'.
std::string cp437_from_utf8_lossy(std::string_view utf8);

}  // namespace qrb
