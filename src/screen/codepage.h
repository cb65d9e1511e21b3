// The code pages of the PC's national fonts: which glyph each character
// code shows, for text art drawn in a code page other than 437.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "screen/cp437.h"

namespace qrb {

// The glyphs of one code page as UTF-8, a code at a time.
class glyph_table {
public:
    std::string_view utf8(uint8_t code) const { return glyphs_[code].view(); }
    char32_t codepoint(uint8_t code) const { return codepoints_[code]; }
    int number() const { return number_; }
    // The glyphs as characters, indexed by code, the blanks as spaces: a
    // frame's list of other characters (screen/glyph.h).
    const std::vector<char32_t>& characters() const { return characters_; }

    // Built from the code page's upper half; codes below 128 show what
    // they show in code page 437.
    glyph_table(int number, const char32_t (&upper)[128]);

private:
    int number_;
    char32_t codepoints_[256];
    utf8_glyph glyphs_[256];
    std::vector<char32_t> characters_;
};

// The code pages known here, 437 first.
std::span<const int> known_codepages();
bool codepage_known(int number);
// The English name of a code page ("Russian"), empty when unknown.
std::string_view codepage_name(int number);

// The glyphs of a code page; 437's for one that is not known.
const glyph_table& glyphs_of(int codepage);

// The code page that a SAUCE font name stands for: "IBM VGA 866",
// "IBM EGA43 850" and so on give their number, the plain PC names
// ("IBM VGA", "IBM VGA50") 437; 0 for any other name.
int codepage_of_font(std::string_view font_name);

}  // namespace qrb
