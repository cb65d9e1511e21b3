// The fonts libansilove draws with, by the name of its table ("pc_80x25",
// "pc_80x50", "pc_cyrillic", "amiga_topaz_1200", ...). Their bytes are
// written into the build by tools/mkfonts.cpp from the installed library,
// so drawing with them loads no library at run time.
#pragma once

#include <span>
#include <string_view>

#include "raster/font.h"

namespace qrb {

struct named_font {
    std::string_view name;
    font face;
};

// Every table the build found; empty when it was made without libansilove.
std::span<const named_font> library_fonts();

// The table of that name, or null.
const font* library_font(std::string_view name);

}  // namespace qrb
