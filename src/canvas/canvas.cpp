#include "canvas/canvas.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "screen/cp437.h"

namespace qrb {

canvas::canvas(int width, int max_rows)
    : width_(std::clamp(width, 1, max_width)), max_rows_(std::max(max_rows, 1)),
      blank_row_(static_cast<size_t>(width_)) {}

// `count` rows, each a copy of the row at `like`: copying a row is faster
// than making each cell anew.
canvas::block canvas::rows_of(size_t count, const cell* like) const {
    const size_t row_bytes = sizeof(cell) * static_cast<size_t>(width_);
    block rows(static_cast<cell*>(::operator new(row_bytes * count)));
    auto* bytes = reinterpret_cast<unsigned char*>(rows.get());
    for (size_t i = 0; i < count; ++i) std::memcpy(bytes + row_bytes * i, like, row_bytes);
    return rows;
}

// A block whose rows are blank or alike gets a row of its own for each.
void canvas::make_whole(size_t block_index) {
    slot& s = blocks_[block_index];
    if (s.cells) return;
    // The last block holds only the rows the bound lets in: a very wide
    // canvas of a few rows costs those rows, not a whole block of them.
    const size_t start = block_index << block_shift;
    const size_t rows = std::min<size_t>(block_rows, static_cast<size_t>(max_rows_) - start);
    s.cells = rows_of(rows, s.alike ? s.alike.get() : blank_row_.data());
    s.alike.reset();
}

cell* canvas::write_row(int r) {
    if (r < 0) return nullptr;
    if (r >= max_rows_) {
        truncated_ = true;
        return nullptr;
    }
    size_t blocks_needed = static_cast<size_t>(r >> block_shift) + 1;
    if (blocks_.size() < blocks_needed) blocks_.resize(blocks_needed);
    rows_ = std::max(rows_, r + 1);
    note_change(r, r + 1);
    size_t index = static_cast<size_t>(r >> block_shift);
    make_whole(index);
    return blocks_[index].cells.get() + row_offset(r);
}

void canvas::fill_rows(int from, int to, const cell& c) {
    from = std::max(from, 0);
    to = std::min(to, rows_);
    if (from < to) note_change(from, to);
    const bool blank = c == blank_row_.front();
    std::shared_ptr<const cell> alike;  // made once, for every whole block
    while (from < to) {
        size_t index = static_cast<size_t>(from >> block_shift);
        int block_start = static_cast<int>(index) << block_shift;
        int block_end = block_start + block_rows;
        slot& s = blocks_[index];
        const bool already = !s.cells && (s.alike ? s.fill == c : blank);
        if (!already && from == block_start && to >= block_end) {
            s.cells.reset();
            if (blank) {
                s.alike.reset();
            } else {
                if (!alike) {
                    block row = rows_of(1, blank_row_.data());
                    std::fill(row.get(), row.get() + width_, c);
                    alike = std::shared_ptr<const cell>(row.release(), block_delete{});
                }
                s.alike = alike;
                s.fill = c;
            }
        } else if (!already) {
            make_whole(index);
            for (int r = from, end = std::min(to, block_end); r < end; ++r) {
                cell* cells = s.cells.get() + row_offset(r);
                std::fill(cells, cells + width_, c);
            }
        }
        from = block_end;
    }
}

void canvas::reshape(int width, int max_rows) {
    clear();
    width_ = std::clamp(width, 1, max_width);
    max_rows_ = std::max(max_rows, 1);
    blank_row_.assign(static_cast<size_t>(width_), cell{});
}

int canvas::other_number(char32_t character) {
    auto [at, added] = other_numbers_.try_emplace(character, static_cast<int>(others_.size()));
    if (added) {
        if (others_.size() >= static_cast<size_t>(cell::max_others)) {
            other_numbers_.erase(at);
            return -1;
        }
        others_.push_back(character);
    }
    return at->second;
}

// Code page 437 shows some characters (☺ ♥ • ♪ ► ↑ → ▲ ⌂ and the rest)
// only at its control codes: in text they are characters like any other,
// kept in the list (pictures draw them from Unifont), and their codes
// serve once the list is full.
bool canvas::show_character(cell& c, char32_t character) {
    int code = cp437_from_codepoint(character);
    bool at_control_code = code > 0 && (code < 0x20 || code == 0x7F);
    int number = code >= 0 && !at_control_code ? -1 : other_number(character);
    if (number >= 0) {
        c.set_other(number);
    } else if (code >= 0) {
        c.ch = static_cast<uint8_t>(code);
    } else {
        c.ch = '?';
    }
    return number < 0 && code >= 0;
}

// The list of other characters stays: it only ever grows, so a number
// always means the same character.
void canvas::clear() {
    if (rows_ > 0) note_change(0, rows_);
    blocks_.clear();
    rows_ = 0;
    truncated_ = false;
}

}  // namespace qrb
