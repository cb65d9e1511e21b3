// Reading the window dumps that xwd writes: the X Window Dump format of
// version 7, as X servers give a window's contents (ZPixmap, TrueColor or
// DirectColor, 16, 24 or 32 bits a pixel, either byte order), turned into
// RGB pixels.
#pragma once

#include <string_view>

#include "x11/image.h"

namespace x11 {

// The picture, or an empty one with its error set.
image read_xwd(std::string_view bytes);

}  // namespace x11
