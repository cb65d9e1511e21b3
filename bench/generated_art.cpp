#include "generated_art.h"

#include <random>
#include <string>

namespace qrb::bench {
namespace {

void append(std::vector<uint8_t>& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
}

void append_colour(std::vector<uint8_t>& out, dice& d) {
    append(out, "\x1b[" + std::to_string(d.roll(2)) + ";3" + std::to_string(d.roll(8)) + ";4" +
                    std::to_string(d.roll(8)) + "m");
}

void append_record(std::vector<uint8_t>& out, dice& d) {
    append(out, "\x1b[" + std::to_string(1 + d.roll(25)) + ";" + std::to_string(1 + d.roll(80)) + "H");
    append_colour(out, d);
    int length = 1 + d.roll(16);
    for (int i = 0; i < length; ++i) out.push_back(static_cast<uint8_t>('!' + d.roll(94)));
    append(out, "\r\n");
}

constexpr uint8_t art_glyphs[] = {' ', ' ', 176, 177, 178, 219, 219, 220, 223, 221, 222, 254, 'o', '.'};

void append_art_row(std::vector<uint8_t>& out, dice& d) {
    for (int col = 0; col < 80; ++col) {
        if (d.roll(6) == 0) append_colour(out, d);
        out.push_back(art_glyphs[d.roll(sizeof art_glyphs)]);
    }
    append(out, "\r\n");
}

}  // namespace

std::vector<uint8_t> sequence_heavy_stream(uint32_t seed, size_t size) {
    dice d(seed);
    std::vector<uint8_t> out;
    out.reserve(size + 64);
    while (out.size() < size) append_record(out, d);
    return out;
}

std::vector<uint8_t> art_like_stream(uint32_t seed, size_t size) {
    dice d(seed);
    std::vector<uint8_t> out;
    out.reserve(size + 1024);
    while (out.size() < size) append_art_row(out, d);
    return out;
}

}  // namespace qrb::bench
