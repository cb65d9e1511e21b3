// The window dump reader on dumps built here byte by byte: the pixel
// layouts X servers give, and the dumps it must refuse.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "x11/xwd.h"

namespace x11 {
namespace {

// One pixel format to build a dump in. The masks place the channels within a pixel's value,
// whatever its byte order.
struct layout {
    const char* name;
    uint32_t bits_per_pixel, byte_order;  // byte order 0: least significant byte first
    uint32_t red_mask, green_mask, blue_mask;
    uint32_t pad;  // bytes at the end of each row
};

// Header fields go out most significant byte first, even when the pixels do not: 7 becomes 00 00
// 00 07.
void put32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(v >> shift & 0xff);
}

// A dump of the pixels, with a window name and two colour map entries
// before them, as xwd writes them.
std::string dump(const layout& l, int width, int height, const std::vector<uint32_t>& values) {
    const std::string name = "term";
    // A row's length includes its padding: three 24-bit pixels and a pad of 2 make 3 * 3 + 2 = 11
    // bytes.
    uint32_t step = l.bits_per_pixel / 8, line = width * step + l.pad;
    std::string out;
    // The 25 header fields, 100 bytes, in file order. The first is the header size, which counts
    // the window name and its closing zero: 100 + 4 + 1 = 105. with_field below finds fields by
    // their place here, so the order must hold.
    for (uint32_t field : {100u + static_cast<uint32_t>(name.size()) + 1, 7u, 2u, 24u, static_cast<uint32_t>(width),
                           static_cast<uint32_t>(height), 0u, l.byte_order, 32u, 0u, 32u, l.bits_per_pixel, line, 4u,
                           l.red_mask, l.green_mask, l.blue_mask, 8u, 256u, 2u, static_cast<uint32_t>(width),
                           static_cast<uint32_t>(height), 0u, 0u, 0u})
        put32(out, field);
    out += name + '\0';
    // The bytes are not zero, so pixels read from too early a place come out wrong.
    out += std::string(2 * 12, '\x55');  // the colour map, which TrueColor does not use
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint32_t v = values[static_cast<size_t>(y * width + x)];
            for (uint32_t b = 0; b < step; ++b) {
                // Picks the byte of the value to write next: 0xaa5500 in 32 bits goes out as 00 55
                // aa 00 for order 0 and as 00 aa 55 00 for order 1.
                uint32_t byte = l.byte_order == 0 ? b : step - 1 - b;
                out += static_cast<char>(v >> (8 * byte) & 0xff);
            }
        }
        out += std::string(l.pad, '\0');
    }
    return out;
}

TEST(XwdReader, PixelLayouts) {
    const layout layouts[] = {
        {"32 bits, least significant byte first (Xvfb)", 32, 0, 0xff0000, 0xff00, 0xff, 0},
        {"32 bits, most significant byte first", 32, 1, 0xff0000, 0xff00, 0xff, 0},
        {"24 bits, rows padded", 24, 0, 0xff0000, 0xff00, 0xff, 2},
        {"32 bits, blue on top", 32, 0, 0xff, 0xff00, 0xff0000, 0},
    };
    for (const layout& l : layouts) {
        SCOPED_TRACE(l.name);
        // Shifts each channel up to its mask's lowest bit: {0xaa, 0x55, 0x00} becomes 0xaa5500, or
        // 0x55aa with blue on top. This fits masks 8 bits wide, not narrower ones.
        auto value = [&](qrb::rgb c) {
            auto place = [](uint32_t v, uint32_t mask) { return v << __builtin_ctz(mask); };
            return place(c.r, l.red_mask) | place(c.g, l.green_mask) | place(c.b, l.blue_mask);
        };
        const std::vector<qrb::rgb> colours = {{0xaa, 0x55, 0x00}, {0x01, 0x02, 0x03}, {0xff, 0xff, 0xff},
                                               {0x00, 0x00, 0x00}, {0x12, 0x34, 0x56}, {0x80, 0x7f, 0xfe}};
        std::vector<uint32_t> values;
        for (qrb::rgb c : colours) values.push_back(value(c));
        image got = read_xwd(dump(l, 3, 2, values));
        ASSERT_EQ(got.error, "");
        ASSERT_EQ(got.width, 3);
        ASSERT_EQ(got.height, 2);
        EXPECT_EQ(got.pixels, colours);
    }
}

// 16 bits, 5-6-5: each channel scaled to the whole 0-255.
TEST(XwdReader, NarrowChannelsAreScaled) {
    layout l{"16 bits", 16, 0, 0xf800, 0x07e0, 0x001f, 0};
    // The second pixel holds 1 of 31, 32 of 63 and 16 of 31. Times 255 these are 8.2, 129.5 and
    // 131.6, so the expected 8, 130 and 132 need rounding to the nearest.
    image got = read_xwd(dump(l, 2, 1, {0xffff, 0x0000 | (1u << 11) | (32u << 5) | 16u}));
    ASSERT_EQ(got.error, "");
    EXPECT_EQ(got.pixels[0], (qrb::rgb{255, 255, 255}));
    EXPECT_EQ(got.pixels[1], (qrb::rgb{8, 130, 132}));
}

TEST(XwdReader, RefusesWhatItCannotRead) {
    layout l{"32", 32, 0, 0xff0000, 0xff00, 0xff, 0};
    std::string good = dump(l, 2, 2, {1, 2, 3, 4});
    // The unchanged dump must read, or the refusals below would not show that the one change in
    // each case caused them.
    ASSERT_EQ(read_xwd(good).error, "");
    // Fields count from 0 in 4-byte steps, so 12, the row length, is at byte 48. The dump keeps
    // its size.
    auto with_field = [&](int field, uint32_t v) {
        std::string bad = good;
        std::string bytes;
        put32(bytes, v);
        bad.replace(static_cast<size_t>(field) * 4, 4, bytes);
        return bad;
    };
    struct case_ {
        const char* name;
        std::string bytes;
        const char* error;
    } cases[] = {
        {"no header", good.substr(0, 60), "shorter than an XWD header"},
        {"cut short", good.substr(0, good.size() - 1), "cut short"},
        {"version 6", with_field(1, 6), "XWD version 6, not 7"},
        {"an XY pixmap", with_field(2, 1), "not a ZPixmap"},
        {"a colour map", with_field(13, 3), "visual class 3 has no colour masks"},
        {"8 bits a pixel", with_field(11, 8), "8 bits a pixel"},
        {"rows too short", with_field(12, 4), "rows shorter than their pixels"},
        {"no red", with_field(14, 0), "a colour mask is 0"},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        image got = read_xwd(c.bytes);
        // Matches only at the start of the message, which may go on after the expected text.
        EXPECT_EQ(got.error.rfind(c.error, 0), 0u) << got.error;
        EXPECT_TRUE(got.pixels.empty());
    }
}

}  // namespace
}  // namespace x11
