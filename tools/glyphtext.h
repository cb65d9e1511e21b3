// UTF-8 text of code page 437 glyphs to the character codes that show them,
// for the tools that keep pictures as readable text.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace qrb {

// The codes, or nothing when the text is cut-off UTF-8 or holds a
// character that no code of the page shows. A space is code 32.
std::optional<std::vector<uint8_t>> codes_from_utf8(std::string_view utf8);

}  // namespace qrb
