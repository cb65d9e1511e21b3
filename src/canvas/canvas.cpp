#include "canvas/canvas.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace qrb {

canvas::canvas(int width, int max_rows)
    : width_(std::clamp(width, 1, max_width)), max_rows_(std::max(max_rows, 1)),
      blank_row_(static_cast<size_t>(width_)) {}

cell* canvas::reach(int r) {
    if (r < 0) return nullptr;
    if (r >= max_rows_) {
        truncated_ = true;
        return nullptr;
    }
    size_t blocks_needed = static_cast<size_t>(r >> block_shift) + 1;
    // A block's rows are copies of the one blank row, which is faster than
    // making each cell anew.
    const size_t row_bytes = sizeof(cell) * static_cast<size_t>(width_);
    while (blocks_.size() < blocks_needed) {
        block rows(static_cast<cell*>(::operator new(row_bytes * block_rows)));
        auto* bytes = reinterpret_cast<unsigned char*>(rows.get());
        for (int r = 0; r < block_rows; ++r) std::memcpy(bytes + row_bytes * static_cast<size_t>(r), blank_row_.data(), row_bytes);
        blocks_.push_back(std::move(rows));
    }
    rows_ = r + 1;
    return row_at(r);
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

// The list of other characters stays: it only ever grows, so a number
// always means the same character.
void canvas::clear() {
    blocks_.clear();
    rows_ = 0;
    truncated_ = false;
}

}  // namespace qrb
