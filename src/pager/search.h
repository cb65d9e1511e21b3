// Finding a text in a canvas by the glyphs a person sees there: each cell's
// code page 437 glyph as Unicode, letters in either case alike, and the
// blank codes (0, 32, 255) all a space.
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
    // The text as typed, in UTF-8. A text with a character that no glyph
    // shows is kept, and found nowhere.
    explicit text_search(std::string_view utf8);

    const std::string& text() const { return text_; }

    // The first match that starts at or after (row, col), reading rows
    // downward; the last that starts at or before it, reading upward.
    std::optional<text_match> next(const canvas& art, int row, int col) const;
    std::optional<text_match> previous(const canvas& art, int row, int col) const;
    // Every match in a row, left to right, none overlapping.
    void in_row(const canvas& art, int row, std::vector<text_match>& out) const;

private:
    bool at(const cell* cells, int col) const;

    std::string text_;
    std::vector<char32_t> keys_;  // folded, one a glyph; empty: nothing matches
};

}  // namespace qrb
