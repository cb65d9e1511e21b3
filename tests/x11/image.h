// A picture as the X11 tests compare them: what the terminal shows (a
// screenshot) and what it ought to show (a PNG read back), RGB, row by row.
#pragma once

#include "core/png_reader.h"

namespace x11 {

using image = qrb::png_reader::picture;

// A w x h piece of a picture from (x, y), which must lie inside it.
image crop(const image& from, int x, int y, int w, int h);

}  // namespace x11
