// What a display keeps to whatever bytes a file holds: the text position
// stays on the screen, no cell ever blinks, and reading the file in pieces
// of any size draws exactly what reading it at once does. Each check gives
// an empty string when it holds, else what went wrong, so the fuzz target
// and the regression test can each report it their own way.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "screen/textscreen.h"
#include "viewer/ansistate.h"

namespace qrb::fuzzing {

struct viewer_run {
    textscreen screen;
    ansistate state{screen};
};

inline bool on_screen(int row, int col) {
    return row >= 1 && row <= screen_rows && col >= 1 && col <= screen_cols;
}

inline std::string place(int row, int col) {
    return std::to_string(row) + "," + std::to_string(col);
}

inline std::string position_problem(const textscreen& screen) {
    if (!on_screen(screen.cursor_row(), screen.cursor_col()))
        return "cursor off the screen at " + place(screen.cursor_row(), screen.cursor_col());
    _rccoord at = screen._gettextposition();
    if (!on_screen(at.row, at.col)) return "text position off the screen at " + place(at.row, at.col);
    return {};
}

// The viewer asks only for backgrounds 0-7 and never for blink, so the high
// nibble of an attribute, blink bit included, never goes past 7. The cells
// are scanned as one array first since this runs after every piece.
inline std::string attribute_problem(const textscreen& screen) {
    const std::array<uint8_t, cell_bytes>& cells = screen.cells();
    uint8_t any = 0;
    for (size_t at = 1; at < cells.size(); at += 2) any |= cells[at];
    if ((any >> 4) <= 7) return {};
    for (int row = 1; row <= screen_rows; ++row) {
        for (int col = 1; col <= screen_cols; ++col) {
            if ((screen.attr_at(row, col) >> 4) > 7)
                return "attribute " + std::to_string(screen.attr_at(row, col)) + " at " + place(row, col);
        }
    }
    return {};
}

// Pieces of 1 to 32 bytes whose lengths are read from the input's own bytes,
// from its end backwards, so the fuzzer moves the cuts by changing the tail
// while the sequences near the start get cut at many places.
inline std::vector<std::span<const uint8_t>> pieces_of(std::span<const uint8_t> input) {
    std::vector<std::span<const uint8_t>> pieces;
    size_t at = 0;
    for (size_t k = 0; at < input.size(); ++k) {  // k <= at: each piece has a byte
        size_t length = 1 + input[input.size() - 1 - k] % 32;
        length = std::min(length, input.size() - at);
        pieces.push_back(input.subspan(at, length));
        at += length;
    }
    return pieces;
}

inline std::string first_difference(const textscreen& got, const textscreen& expected) {
    for (int row = 1; row <= screen_rows; ++row) {
        for (int col = 1; col <= screen_cols; ++col) {
            if (got.char_at(row, col) != expected.char_at(row, col) ||
                got.attr_at(row, col) != expected.attr_at(row, col))
                return "cell " + place(row, col) + " differs from reading the file at once";
        }
    }
    if (got.cursor_row() != expected.cursor_row() || got.cursor_col() != expected.cursor_col())
        return "cursor " + place(got.cursor_row(), got.cursor_col()) + " differs from " +
               place(expected.cursor_row(), expected.cursor_col()) + " reading the file at once";
    return {};
}

inline std::string check_viewer(std::span<const uint8_t> input) {
    viewer_run whole;
    whole.state.feed(input);

    viewer_run in_pieces;
    size_t fed = 0;
    for (std::span<const uint8_t> piece : pieces_of(input)) {
        in_pieces.state.feed(piece);
        fed += piece.size();
        std::string problem = position_problem(in_pieces.screen);
        if (problem.empty()) problem = attribute_problem(in_pieces.screen);
        if (!problem.empty()) return problem + " after " + std::to_string(fed) + " bytes";
    }
    return first_difference(in_pieces.screen, whole.screen);
}

}  // namespace qrb::fuzzing
