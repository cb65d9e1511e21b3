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
#include <cstring>
#include <optional>
#include <span>
#include <string>

#include "fuzz/screen_checks.h"
#include "screen/textscreen.h"
#include "viewer/ansistate.h"

namespace qrb::fuzzing {

struct viewer_run {
    textscreen screen;
    ansistate state{screen};
};

inline std::string position_problem(const textscreen& screen) {
    if (!on_screen(screen.cursor_row(), screen.cursor_col()))
        return "cursor off the screen at " + place(screen.cursor_row(), screen.cursor_col());
    _rccoord at = screen._gettextposition();
    if (!on_screen(at.row, at.col)) return "text position off the screen at " + place(at.row, at.col);
    return {};
}

// The bitwise or of the cells taken eight bytes at a time, four attributes
// in each. It runs after every piece, so it reads the screen's own array
// unchecked by the sanitizers, which would look at every word and keep the
// compiler from taking many at once. It takes a plain pointer: the array's
// members are checked, so they would not be inlined here.
__attribute__((no_sanitize("address", "undefined"))) inline uint64_t or_of_words(const uint8_t* cells) {
    static_assert(cell_bytes % sizeof(uint64_t) == 0);
    uint64_t any = 0;
    for (size_t at = 0; at < cell_bytes; at += sizeof any) {
        uint64_t word;
        std::memcpy(&word, cells + at, sizeof word);
        any |= word;
    }
    return any;
}

// The viewer asks only for backgrounds 0-7 and never for blink, so the high
// nibble of an attribute, blink bit included, never goes past 7: no
// attribute byte has its top bit set. The order of the cells does not
// matter here, so the rows may still be turned round.
inline std::string attribute_problem(const textscreen& screen) {
    const std::array<uint8_t, cell_bytes>& cells = screen.cells();
    // The top bits of the attribute bytes of a word, the odd bytes of the
    // cells whichever the byte order.
    static constexpr uint8_t tops[sizeof(uint64_t)] = {0, 0x80, 0, 0x80, 0, 0x80, 0, 0x80};
    uint64_t attribute_tops;
    std::memcpy(&attribute_tops, tops, sizeof attribute_tops);
    if ((or_of_words(cells.data()) & attribute_tops) == 0) return {};
    for (size_t at = 1; at < cells.size(); at += 2)
        if (cells[at] & 0x80) {
            return "attribute " + std::to_string(cells[at]) + " stored for " + place_of_cell(static_cast<int>(at / 2)) +
                   " (rows in the stored order)";
        }
    return {};
}

// Pieces of 1 to 32 bytes whose lengths are read from the input's own bytes,
// from its end backwards, so the fuzzer moves the cuts by changing the tail
// while the sequences near the start get cut at many places. A length byte
// of 224 or more also ends the piece as the end of a host's read does: the
// rows turned round by scrolling are put back in order. After the other
// pieces they stay turned, as they may be anywhere inside a read, which
// spares a move of the whole screen after each piece.
struct piece {
    std::span<const uint8_t> bytes;
    bool read_ends;
};

class pieces {
public:
    explicit pieces(std::span<const uint8_t> input) : input_(input) {}

    std::optional<piece> next() {
        if (at_ == input_.size()) return std::nullopt;
        uint8_t length_byte = input_[input_.size() - 1 - taken_++];  // taken_ <= at_: each piece has a byte
        size_t length = std::min<size_t>(1 + length_byte % 32, input_.size() - at_);
        piece p{input_.subspan(at_, length), length_byte >= 224};
        at_ += length;
        return p;
    }

private:
    std::span<const uint8_t> input_;
    size_t at_ = 0;
    size_t taken_ = 0;
};

inline std::string first_difference(const textscreen& got, const textscreen& expected) {
    if (int cell = first_different_cell(got.cells(), expected.cells()); cell >= 0)
        return "cell " + place_of_cell(cell) + " differs from reading the file at once";
    if (got.cursor_row() != expected.cursor_row() || got.cursor_col() != expected.cursor_col())
        return "cursor " + place(got.cursor_row(), got.cursor_col()) + " differs from " +
               place(expected.cursor_row(), expected.cursor_col()) + " reading the file at once";
    return {};
}

// Feeds the pieces, checking the position and the attributes after each;
// the rows are in order when it returns.
inline std::string feed_in_pieces(viewer_run& run, std::span<const uint8_t> input) {
    pieces cut(input);
    size_t fed = 0;
    for (bool more = true; more;) {
        textscreen::deferred_scrolling one_read(run.screen);
        for (std::optional<piece> p; (more = (p = cut.next()).has_value());) {
            run.state.feed(p->bytes);
            fed += p->bytes.size();
            std::string problem = position_problem(run.screen);
            if (problem.empty()) problem = attribute_problem(run.screen);
            if (!problem.empty()) return problem + " after " + std::to_string(fed) + " bytes";
            if (p->read_ends) break;
        }
    }
    return {};
}

inline std::string check_viewer(std::span<const uint8_t> input) {
    viewer_run whole;
    whole.state.feed(input);

    viewer_run in_pieces;
    std::string problem = feed_in_pieces(in_pieces, input);
    if (!problem.empty()) return problem;
    return first_difference(in_pieces.screen, whole.screen);
}

}  // namespace qrb::fuzzing
