// What a cell shows, as UTF-8 for a terminal: the code page 437 glyph of
// its code, or the character of its picture's own list that it numbers.
#pragma once

#include <string>
#include <vector>

#include "screen/cell.h"
#include "screen/cp437.h"

namespace qrb {

// others: the picture's list (canvas::others()), null for a picture that
// has none; a number the list lacks shows as '?'.
inline void append_glyph(const cell& c, const std::vector<char32_t>* others, std::string& out) {
    if (!c.is_other()) {
        out += cp437_utf8(c.ch);
        return;
    }
    auto n = static_cast<size_t>(c.other());
    if (others != nullptr && n < others->size()) append_utf8((*others)[n], out);
    else out += '?';
}

}  // namespace qrb
