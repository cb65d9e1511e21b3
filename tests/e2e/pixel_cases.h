// What the tests of pictures in a terminal share: the protocol a case runs
// under, the ways out of a pixel pager, and the count of a picture's pixels
// that are not where they should be on the screen read back.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string_view>

#include "core/pixel_decoders.h"
#include "core/png_reader.h"
#include "e2e/ptyterm.h"

namespace e2e {

struct protocol_case {
    const char* name;
    const char* option;
    std::string_view picture_start;  // how its pictures begin
    int slack;                       // the most a channel may differ by
};

inline void PrintTo(const protocol_case& c, std::ostream* os) { *os << c.name; }

inline const protocol_case kitty_protocol{"kitty", "--pixels=kitty", "\x1b_Ga=t", 0};
inline const protocol_case sixel_protocol{"sixel", "--pixels=sixel", "\x1bP9;1;0q", 1};

struct way_out {
    const char* name;
    std::function<void(ptyterm&)> leave;
    int status;  // exit status, or 128 + the signal that ended it
};

inline void PrintTo(const way_out& c, std::ostream* os) { *os << c.name; }

// Pixels of the picture's rows from `from`, at most width by height of
// them, that differ by more than slack in a channel from the screen's at
// (left, top) on.
inline int pixels_off(const qrb::testing::rgb_image& shown, int left, int top, const qrb::png_reader::picture& picture,
                      int from, int width, int height, int slack) {
    int n = 0;
    width = std::min(width, picture.width);
    height = std::min(height, picture.height - from);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            qrb::rgb a = shown.at(left + x, top + y), b = picture.at(x, from + y);
            if (std::abs(a.r - b.r) > slack || std::abs(a.g - b.g) > slack || std::abs(a.b - b.b) > slack) ++n;
        }
    return n;
}

}  // namespace e2e
