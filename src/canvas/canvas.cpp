#include "canvas/canvas.h"

#include <algorithm>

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
    while (blocks_.size() < blocks_needed) {
        size_t cells = static_cast<size_t>(block_rows) * static_cast<size_t>(width_);
        blocks_.push_back(std::make_unique<cell[]>(cells));  // blank cells
    }
    rows_ = r + 1;
    return row_at(r);
}

void canvas::clear() {
    blocks_.clear();
    rows_ = 0;
    truncated_ = false;
}

}  // namespace qrb
