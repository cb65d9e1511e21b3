// Reading a PNG back in a test, to see what was drawn: its size and its
// pixels.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include <zlib.h>

#include "screen/palette.h"

namespace qrb::png_reader {

// Just enough of PNG to read back what libansilove writes: 8-bit RGB or
// palette images of 1 to 8 bits, not interlaced.
struct picture {
    int width = 0, height = 0;
    std::vector<rgb> pixels;
    rgb at(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
};

inline uint32_t be32(const uint8_t* p) { return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]; }

inline int paeth(int a, int b, int c) {
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

inline picture decode(const std::string& png) {
    picture pic;
    auto bytes = reinterpret_cast<const uint8_t*>(png.data());
    EXPECT_EQ(png.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
    int depth = 0, type = 0;
    std::vector<rgb> palette;
    std::string data;
    for (size_t at = 8; at + 8 <= png.size();) {
        uint32_t length = be32(bytes + at);
        std::string kind(png, at + 4, 4);
        const uint8_t* body = bytes + at + 8;
        if (kind == "IHDR") {
            pic.width = static_cast<int>(be32(body));
            pic.height = static_cast<int>(be32(body + 4));
            depth = body[8];
            type = body[9];
        } else if (kind == "PLTE") {
            for (uint32_t i = 0; i + 2 < length; i += 3) palette.push_back({body[i], body[i + 1], body[i + 2]});
        } else if (kind == "IDAT") {
            data.append(reinterpret_cast<const char*>(body), length);
        }
        at += 12 + length;
    }
    int channels = type == 2 ? 3 : 1;
    size_t stride = (static_cast<size_t>(pic.width) * static_cast<size_t>(channels * depth) + 7) / 8;
    std::vector<uint8_t> raw((stride + 1) * static_cast<size_t>(pic.height));
    uLongf raw_size = raw.size();
    EXPECT_EQ(uncompress(raw.data(), &raw_size, reinterpret_cast<const Bytef*>(data.data()), data.size()), Z_OK);
    size_t bpp = std::max<size_t>(static_cast<size_t>(channels * depth) / 8, 1);
    std::vector<uint8_t> previous(stride, 0), line(stride);
    for (int y = 0; y < pic.height; ++y) {
        const uint8_t* in = &raw[static_cast<size_t>(y) * (stride + 1)];
        for (size_t i = 0; i < stride; ++i) {
            int a = i >= bpp ? line[i - bpp] : 0, b = previous[i], c = i >= bpp ? previous[i - bpp] : 0;
            int filters[5] = {0, a, b, (a + b) / 2, paeth(a, b, c)};
            line[i] = static_cast<uint8_t>(in[1 + i] + filters[in[0]]);
        }
        for (int x = 0; x < pic.width; ++x) {
            if (type == 2) {
                pic.pixels.push_back({line[3 * x], line[3 * x + 1], line[3 * x + 2]});
            } else {
                int bit = x * depth;
                int index = (line[static_cast<size_t>(bit / 8)] >> (8 - depth - bit % 8)) & ((1 << depth) - 1);
                pic.pixels.push_back(palette.at(static_cast<size_t>(index)));
            }
        }
        previous = line;
    }
    return pic;
}

}  // namespace qrb::png_reader
