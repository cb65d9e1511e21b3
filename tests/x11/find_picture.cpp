/*
 * Tries the picture at each position of the screenshot, row by row from the top left, and returns
 * the first one where it fits within the tolerance. A position that fails still counts: the one
 * with the longest run of matching pixels is kept, together with the pixel that ended the run.
 * describe() turns either outcome into one line of text.
 */
#include "x11/find_picture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace x11 {
namespace {

// The largest of the three channel differences, not their sum: (10, 20, 30) against (12, 20, 25)
// gives 5.
int difference(qrb::rgb a, qrb::rgb b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

std::string hex(qrb::rgb c) {
    // Room for exactly seven characters and the terminating null.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
    return text;
}

}  // namespace

image crop(const image& from, int x, int y, int w, int h) {
    image out;
    out.width = w;
    out.height = h;
    out.pixels.reserve(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int row = y; row < y + h; ++row)
        for (int col = x; col < x + w; ++col) out.pixels.push_back(from.at(col, row));
    return out;
}

picture_match find_picture(const image& screenshot, const image& picture, int tolerance) {
    picture_match best;
    long best_run = 0;  // pixels matched in reading order before the first difference
    const long all = static_cast<long>(picture.width) * picture.height;
    // An empty picture has to stop here: with nothing to compare, the search below would report a
    // match at (0, 0).
    if (picture.width <= 0 || picture.height <= 0 || picture.width > screenshot.width ||
        picture.height > screenshot.height) {
        best.does_not_fit = true;
        return best;
    }
    for (int y = 0; y + picture.height <= screenshot.height; ++y) {
        for (int x = 0; x + picture.width <= screenshot.width; ++x) {
            long run = 0;
            int largest = 0;
            for (; run < all; ++run) {
                // In a picture 4 pixels wide, run 6 is pixel (2, 1).
                int px = static_cast<int>(run % picture.width), py = static_cast<int>(run / picture.width);
                int d = difference(picture.at(px, py), screenshot.at(x + px, y + py));
                if (d > tolerance) break;
                largest = std::max(largest, d);
            }
            if (run == all) {
                picture_match found;
                found.found = true;
                found.x = x;
                found.y = y;
                found.largest_difference = largest;
                return found;
            }
            // Strictly greater, so the earliest of equal runs is kept, and a run of 0 is never
            // recorded: x then stays -1, which describe() tests for.
            if (run > best_run) {
                best_run = run;
                best.x = x;
                best.y = y;
                best.diff_x = static_cast<int>(run % picture.width);
                best.diff_y = static_cast<int>(run / picture.width);
                best.expected = picture.at(best.diff_x, best.diff_y);
                best.got = screenshot.at(x + best.diff_x, y + best.diff_y);
            }
        }
    }
    return best;
}

std::string picture_match::describe() const {
    if (found)
        return "found at (" + std::to_string(x) + ", " + std::to_string(y) + "), every channel within " +
               std::to_string(largest_difference);
    if (does_not_fit) return "not found: the picture is empty or larger than the screenshot";
    if (x < 0) return "not found: no pixel of the screenshot matches the picture's top left pixel";
    return "not found: closest at (" + std::to_string(x) + ", " + std::to_string(y) +
           "), where the picture's pixel (" + std::to_string(diff_x) + ", " + std::to_string(diff_y) + ") should be " +
           hex(expected) + " and is " + hex(got);
}

}  // namespace x11
