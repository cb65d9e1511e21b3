// The PC text palette: colour index 0-15 to its red, green and blue.
#pragma once

#include <cstdint>

namespace qrb {

struct rgb {
    uint8_t r, g, b;
    friend bool operator==(rgb, rgb) = default;
};

// On the adapter's 0-63 scale each of bits 2, 1 and 0 of the index gives
// red, green and blue at 42, bit 3 adds 21 to all three, and brown (6) has
// its green halved to 21. Scaled to 0-255 that is 0, 85, 170 and 255.
constexpr rgb palette_rgb(int index) {
    auto level = [](int on, int bright) { return on * 42 + bright * 21; };
    int bright = (index >> 3) & 1;
    int r = level((index >> 2) & 1, bright);
    int g = level((index >> 1) & 1, bright);
    int b = level(index & 1, bright);
    if ((index & 15) == 6) g = 21;
    auto scale = [](int v63) { return static_cast<uint8_t>(v63 * 255 / 63); };
    return {scale(r), scale(g), scale(b)};
}

// Colour index (PC order: bit 0 blue, bit 2 red) to the ANSI colour number
// 0-7 (bit 0 red, bit 2 blue); the same swap maps back.
constexpr int pc_to_ansi(int index) {
    return (index & 2) | ((index & 1) << 2) | ((index & 4) >> 2);
}

// The xterm 256-colour palette past the first 16 (n from 16 to 255): a
// 6x6x6 cube, then 24 greys.
constexpr rgb colour_256(int n) {
    if (n >= 232) {
        auto v = static_cast<uint8_t>(8 + 10 * (n - 232));
        return {v, v, v};
    }
    n -= 16;
    auto level = [](int v) { return static_cast<uint8_t>(v == 0 ? 0 : 55 + 40 * v); };
    return {level(n / 36), level((n / 6) % 6), level(n % 6)};
}

}  // namespace qrb
