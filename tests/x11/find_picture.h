// Finding a picture inside a screenshot: exactly, or with every channel of
// every pixel within a tolerance, and when it is not there, where it came
// closest and the first pixel that differs.
#pragma once

#include <string>

#include "x11/image.h"

namespace x11 {

struct picture_match {
    bool found = false;
    // Where the picture's top left pixel is in the screenshot; when it is
    // not found, the place that matched the most pixels in reading order
    // before one differed (-1 when no pixel matched anywhere).
    int x = -1, y = -1;
    // Not found: the first differing pixel there, in the picture's
    // coordinates, what it should be and what the screenshot has.
    int diff_x = -1, diff_y = -1;
    qrb::rgb expected{}, got{};
    // Found: the largest difference of a channel over the whole picture.
    int largest_difference = 0;
    // The picture is larger than the screenshot (or empty).
    bool does_not_fit = false;
    // One line for a failing test.
    std::string describe() const;
};

picture_match find_picture(const image& screenshot, const image& picture, int tolerance = 0);

}  // namespace x11
