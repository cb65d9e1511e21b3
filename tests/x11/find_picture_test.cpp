// Finding a picture in a screenshot: where it is, within a tolerance or
// not, and what a failing test is told when it is not there.
#include <gtest/gtest.h>

#include "x11/find_picture.h"

namespace x11 {
namespace {

image filled(int w, int h, qrb::rgb colour) {
    image out;
    out.width = w;
    out.height = h;
    out.pixels.assign(static_cast<size_t>(w * h), colour);
    return out;
}

void set(image& pic, int x, int y, qrb::rgb colour) { pic.pixels[static_cast<size_t>(y * pic.width + x)] = colour; }

// A 4x3 picture of distinct colours, and a screenshot of 12x8 with the
// picture's colours one off from (5, 3) on.
struct scene {
    image picture = filled(4, 3, {});
    image screen = filled(12, 8, {0, 0, 0});
    scene() {
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) {
                qrb::rgb c{static_cast<uint8_t>(0x40 + x * 0x20), static_cast<uint8_t>(0x40 + y * 0x30), 0x55};
                set(picture, x, y, c);
                set(screen, 5 + x, 3 + y, {c.r, c.g, static_cast<uint8_t>(c.b - 1)});
            }
    }
};

TEST(FindPicture, WithinATolerance) {
    scene s;
    picture_match near = find_picture(s.screen, s.picture, 1);
    EXPECT_TRUE(near.found) << near.describe();
    EXPECT_EQ(near.x, 5);
    EXPECT_EQ(near.y, 3);
    EXPECT_EQ(near.largest_difference, 1);
    EXPECT_EQ(near.describe(), "found at (5, 3), every channel within 1");

    picture_match exact = find_picture(s.screen, s.picture, 0);
    EXPECT_FALSE(exact.found);
    EXPECT_EQ(exact.describe(), "not found: no pixel of the screenshot matches the picture's top left pixel");
}

TEST(FindPicture, ExactlyAndTheFirstPlaceThatDiffers) {
    scene s;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) set(s.screen, 5 + x, 3 + y, s.picture.at(x, y));
    picture_match exact = find_picture(s.screen, s.picture);
    EXPECT_TRUE(exact.found);
    EXPECT_EQ(exact.largest_difference, 0);
    EXPECT_EQ(exact.x, 5);

    // A pixel of the second row two off: the nearest place is still
    // (5, 3), and the message names the pixel.
    set(s.screen, 7, 4, {0x80, 0x70, 0x57});
    picture_match off = find_picture(s.screen, s.picture, 1);
    EXPECT_FALSE(off.found);
    EXPECT_EQ(off.x, 5);
    EXPECT_EQ(off.y, 3);
    EXPECT_EQ(off.diff_x, 2);
    EXPECT_EQ(off.diff_y, 1);
    EXPECT_EQ(off.describe(),
              "not found: closest at (5, 3), where the picture's pixel (2, 1) should be #807055 and is #807057");
}

// At the screenshot's edges: a picture in its last column and row is
// found, and one larger than it is not looked for.
TEST(FindPicture, AtTheEdgesAndTooLarge) {
    image screen = filled(6, 5, {1, 2, 3});
    image corner = filled(2, 2, {9, 9, 9});
    for (int y = 3; y < 5; ++y)
        for (int x = 4; x < 6; ++x) set(screen, x, y, {9, 9, 9});
    picture_match m = find_picture(screen, corner);
    EXPECT_TRUE(m.found);
    EXPECT_EQ(m.x, 4);
    EXPECT_EQ(m.y, 3);
    EXPECT_EQ(crop(screen, 4, 3, 2, 2).pixels, corner.pixels);

    picture_match wide = find_picture(screen, filled(7, 1, {1, 2, 3}));
    EXPECT_FALSE(wide.found);
    EXPECT_EQ(wide.describe(), "not found: the picture is empty or larger than the screenshot");
}

}  // namespace
}  // namespace x11
