// What a cell shows, as UTF-8 for a terminal: the code page 437 glyph of
// its code, or the character of its picture's own list that it numbers.
#pragma once

#include <string>
#include <vector>

#include "screen/cell.h"
#include "screen/cp437.h"

namespace qrb {

// In a picture's list of other characters: the right half of the wide
// character in the cell to its left, which shows nothing of its own.
inline constexpr char32_t right_half = 0xFFFFFFFF;

// East Asian wide and fullwidth characters, and emoji shown as pictures:
// a terminal gives them two cells.
bool wide_character(char32_t c);

// The character a cell marked cell::other_glyph shows, or 0 for one the
// list lacks (others may be null).
inline char32_t other_character(const cell& c, const std::vector<char32_t>* others) {
    auto n = static_cast<size_t>(c.other());
    return others != nullptr && n < others->size() ? (*others)[n] : 0;
}

inline bool is_right_half(const cell& c, const std::vector<char32_t>* others) {
    return c.is_other() && other_character(c, others) == right_half;
}

// A number the list lacks shows as '?'; a right half shows nothing, its
// wide character having taken its place.
inline void append_glyph(const cell& c, const std::vector<char32_t>* others, std::string& out) {
    if (!c.is_other()) {
        out += cp437_utf8(c.ch);
        return;
    }
    char32_t character = other_character(c, others);
    if (character == right_half) return;
    if (character == 0) out += '?';
    else append_utf8(character, out);
}

}  // namespace qrb
