// A canvas as a PNG picture, drawn with the art scene's own fonts by
// libansilove, from our cells: the library is handed a BIN image of them
// (or, where 24-bit colours need it, a positioned ANSI stream), never the
// art file itself.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "canvas/canvas.h"
#include "sauce/sauce.h"

namespace qrb {

struct png_options {
    std::string font;     // a name of png_font_names(); empty: from the record, else 80x25
    int bits = 0;         // 8 or 9 pixels a cell; 0: from the record, else 8
    int scale = 1;        // 1 to 8
    // The code page of the cells, whose PC font draws them in place of
    // 80x25's (0 or 437: none).
    int codepage = 0;
};

// The fonts --font takes, one per line, for the help text.
std::string_view png_font_names();
bool png_font_known(std::string_view name);

// The font and cell width a record's font name and letter spacing ask for.
png_options png_options_for(const png_options& given, const sauce* record);

// False, with the library's reason in `error`, when the picture cannot be
// made (built without libansilove, or too large for it).
bool render_png(const canvas& art, bool ice, const png_options& how, std::string& png, std::string& error);

}  // namespace qrb
