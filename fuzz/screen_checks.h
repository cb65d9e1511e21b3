// Small helpers the checks share for places and cells on the 80x25 screen.
#pragma once

#include <array>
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

// The first cell, from 0, whose code or attribute differs, or -1. The
// arrays are compared at once first: the library's comparison is not
// counted as coverage at every byte.
inline int first_different_cell(const std::array<uint8_t, cell_bytes>& got,
                                const std::array<uint8_t, cell_bytes>& expected) {
    if (std::memcmp(got.data(), expected.data(), cell_bytes) == 0) return -1;
    size_t at = 0;
    while (got[at] == expected[at]) ++at;
    return static_cast<int>(at / 2);
}

inline std::string place_of_cell(int cell) { return place(cell / screen_cols + 1, cell % screen_cols + 1); }

}  // namespace qrb::fuzzing
