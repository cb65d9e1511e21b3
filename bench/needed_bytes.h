// What a frame must write at the least: the yardstick for the renderer's
// output. For the cells that differ from what the terminal shows (all of
// them where that is unknown), in row-major order, it counts
//   - the UTF-8 bytes of each cell's glyph,
//   - one SGR per run of cells of equal colours, as short as the colour
//     mode allows, naming only what differs from the run before (the
//     first run of a frame names every part),
//   - one cursor position, in its shortest form, where each row's changed
//     cells begin.
// Gaps inside a row cost nothing, and neither do the clear, the
// synchronized-update brackets or the final cursor position.
#pragma once

#include <cstddef>
#include <vector>

#include "host/renderer.h"
#include "screen/frame.h"

namespace qrb::bench {

// What the terminal shows before a frame, row by row as far as it is known.
class terminal_view {
public:
    // Nothing known: a terminal just set up or resized.
    terminal_view() = default;
    // Every row of an earlier frame, as the terminal got it whole.
    explicit terminal_view(const frame& shown);

    // Rows from 1; a row outside the view is not known.
    bool known(int row) const;
    const cell& at(int row, int col) const { return cells_.at(row - 1, col - 1); }
    int rows() const { return cells_.rows; }
    int cols() const { return cells_.cols; }

    // The terminal scrolled rows top to bottom (from 1) up by n, down for
    // a negative n: the rows that come in are not known.
    void scroll(int top, int bottom, int n);
    // The row is to be written whole, whatever it shows.
    void forget(int row);

private:
    frame cells_;
    std::vector<bool> known_;
};

size_t needed_bytes(const terminal_view& shown, const frame& wanted, colourmode mode);

// The shortest sequence that scrolls rows top to bottom by n: the region
// set, the scroll, the region reset.
size_t scroll_bytes(int top, int bottom, int n);

// The least for going from one frame to the next when the picture moved
// up by n rows (down when negative) inside rows top to bottom: the cells
// written where they are, or the terminal told to scroll first and then
// the rest written, whichever takes less.
size_t needed_after_move(const frame& shown, const frame& wanted, int top, int bottom, int n, colourmode mode);

}  // namespace qrb::bench
