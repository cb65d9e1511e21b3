// A picture as the art scene's editors make it: a fixed number of columns
// and as many rows as the art goes down, up to a bound. Rows are kept in
// blocks, so that memory grows with the rows in use and a row never moves.
#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

#include "screen/cell.h"

namespace qrb {

class canvas {
public:
    static constexpr int default_max_rows = 100000;
    static constexpr int max_width = 4096;

    // width is clamped to 1..max_width.
    explicit canvas(int width = 80, int max_rows = default_max_rows);

    int width() const { return width_; }
    // The rows the art has reached: one past the last row written to or
    // moved to.
    int rows() const { return rows_; }
    int max_rows() const { return max_rows_; }
    // The art went past the last row that can be kept.
    bool truncated() const { return truncated_; }

    // Row r (from 0) for writing; counts the rows up to it as reached.
    // Null past the bound, which marks the canvas truncated.
    cell* row(int r) {
        if (r < rows_) return row_at(r);
        return reach(r);
    }
    // Row r for reading; a row not reached yet reads as blank.
    const cell* row(int r) const { return r < rows_ ? row_at(r) : blank_row_.data(); }
    const cell& at(int r, int c) const { return row(r)[c]; }

    // Forgets every row; the width stays.
    void clear();

    // The characters that code page 437 has no code for, in the order the
    // art first used them: a cell marked cell::other_glyph shows
    // others()[cell.other()]. The number of one, given a number first if
    // it is new; -1 once cell::max_others are in use.
    int other_number(char32_t character);
    const std::vector<char32_t>& others() const { return others_; }

private:
    static constexpr int block_shift = 5;  // 32 rows a block
    static constexpr int block_rows = 1 << block_shift;

    cell* row_at(int r) const {
        return blocks_[static_cast<size_t>(r >> block_shift)].get() +
               static_cast<size_t>(r & (block_rows - 1)) * static_cast<size_t>(width_);
    }
    cell* reach(int r);

    // Cells are plain bytes to copy (an aggregate), so a block is raw
    // storage filled by copying.
    struct block_delete {
        void operator()(cell* cells) const { ::operator delete(cells); }
    };
    using block = std::unique_ptr<cell, block_delete>;

    int width_;
    int max_rows_;
    int rows_ = 0;
    bool truncated_ = false;
    std::vector<block> blocks_;
    std::vector<cell> blank_row_;
    std::vector<char32_t> others_;
    std::unordered_map<char32_t, int> other_numbers_;
};

}  // namespace qrb
