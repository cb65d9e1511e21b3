// Finding a text in a canvas by the characters a person sees there: each
// cell's glyph in its code page (437 or the art's own) as Unicode, or the
// other character it holds
// (a wide one once, for its two cells), letters in either case alike, and
// the blank codes (0, 32, 255) all a space.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "canvas/canvas.h"

namespace qrb {

// Where a text was found: a row of the canvas and the columns it covers.
struct text_match {
    int row = 0, col = 0, length = 0;
    friend bool operator==(const text_match&, const text_match&) = default;
};

class text_search {
public:
    // The text as typed, in UTF-8. A text that is not whole UTF-8, or has
    // a control character, is kept, and found nowhere.
    explicit text_search(std::string_view utf8);

    const std::string& text() const { return text_; }

    // The first match that starts at or after (row, col), reading rows
    // downward; the last that starts at or before it, reading upward.
    std::optional<text_match> next(const canvas& art, int row, int col) const;
    std::optional<text_match> previous(const canvas& art, int row, int col) const;
    // Every match in a row, left to right, none overlapping.
    void in_row(const canvas& art, int row, std::vector<text_match>& out) const;

private:
    struct shown_character {
        char32_t key;  // folded
        int col;       // its first cell
    };
    // The characters of a row into row_, skipping the right halves of wide
    // ones; false when the text cannot fit in it.
    bool read_row(const canvas& art, int row) const;
    bool at(size_t i) const;
    text_match match_at(const canvas& art, int row, size_t i) const;

    std::string text_;
    std::vector<char32_t> keys_;  // folded; empty: nothing matches
    mutable std::vector<shown_character> row_;
};

}  // namespace qrb
