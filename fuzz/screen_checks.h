// Small helpers the checks share for places and cells on the 80x25 screen.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "screen/textscreen.h"

namespace qrb::fuzzing {

inline bool on_screen(int row, int col) {
    return row >= 1 && row <= screen_rows && col >= 1 && col <= screen_cols;
}

inline std::string place(int row, int col) {
    return std::to_string(row) + "," + std::to_string(col);
}

// Whether n bytes are the same. Not memcmp: the fuzzer hooks it to learn
// the bytes compared, which costs time and would teach it the checks' own
// data. The bytes are read unchecked by the sanitizers, which would keep
// the compiler from taking many at once; the callers pass whole arrays.
__attribute__((no_sanitize("address", "undefined"))) inline bool same_bytes(const uint8_t* a, const uint8_t* b,
                                                                            size_t n) {
    uint64_t differ = 0;
    size_t at = 0;
    for (; at + sizeof(uint64_t) <= n; at += sizeof(uint64_t)) {
        uint64_t x, y;
        std::memcpy(&x, a + at, sizeof x);
        std::memcpy(&y, b + at, sizeof y);
        differ |= x ^ y;
    }
    for (; at < n; ++at) differ |= a[at] ^ b[at];
    return differ == 0;
}

// The first cell, from 0, whose code or attribute differs, or -1.
inline int first_different_cell(const std::array<uint8_t, cell_bytes>& got,
                                const std::array<uint8_t, cell_bytes>& expected) {
    if (same_bytes(got.data(), expected.data(), cell_bytes)) return -1;
    size_t at = 0;
    while (got[at] == expected[at]) ++at;
    return static_cast<int>(at / 2);
}

inline std::string place_of_cell(int cell) { return place(cell / screen_cols + 1, cell % screen_cols + 1); }

}  // namespace qrb::fuzzing
