// A canvas drawn by libansilove itself, loaded at run time, the way
// pictures were made before the raster: the library is handed a BIN image
// of the cells, or a positioned ANSI stream where 24-bit colours need one.
// The tests and tools/raster_check.cpp hold the raster to it.
#pragma once

#include <string>
#include <string_view>

#include "canvas/canvas.h"

namespace qrb::testing {

// Whether the library can be loaded; why not in `why`.
bool ansilove_loaded(std::string& why);

// libansilove's number for a font table of library_fonts(), or 0.
int ansilove_font_id(std::string_view table);

// The PNG libansilove makes of the canvas, or false with its reason;
// stretched for a 4:3 display where `stretch` (its DOS aspect ratio).
bool ansilove_png(const canvas& art, bool ice, std::string_view table, int bits, int scale, std::string& png,
                  std::string& error, bool stretch = false);

}  // namespace qrb::testing
