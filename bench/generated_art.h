// Streams made from a seeded generator, so that every run measures the same
// bytes: one heavy in control sequences, and one shaped like drawn art for
// when no real art files are at hand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace qrb::bench {

// Raw engine output reduced by modulo: unlike the standard distributions it
// gives the same bytes with every standard library.
class dice {
public:
    explicit dice(uint32_t seed) : engine_(seed) {}
    int roll(int sides) { return static_cast<int>(engine_() % static_cast<uint32_t>(sides)); }
    uint8_t byte() { return static_cast<uint8_t>(engine_() & 0xff); }

private:
    std::mt19937 engine_;
};

// Records of ESC[row;colH, ESC[1;3x;4ym, a few printable characters and
// CR LF, until the stream holds at least `size` bytes.
std::vector<uint8_t> sequence_heavy_stream(uint32_t seed, size_t size);

// Full rows of code page 437 shading and block glyphs with a colour change
// every few cells, each row ended by CR LF.
std::vector<uint8_t> art_like_stream(uint32_t seed, size_t size);

}  // namespace qrb::bench
