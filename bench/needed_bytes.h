// What a frame must write at the least: the yardstick for the renderer's
// output. For the cells that differ from what the terminal shows (all of
// them when that is unknown), in row-major order, it counts
//   - the UTF-8 bytes of each cell's glyph,
//   - one SGR per run of cells of equal attribute, as short as the colour
//     mode allows, naming only what differs from the run before (the
//     first run of a frame names every part),
//   - one cursor position, in its shortest form, where each row's changed
//     cells begin.
// Gaps inside a row cost nothing, and neither do the clear, the
// synchronized-update brackets or the final cursor position.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "host/renderer.h"
#include "screen/textscreen.h"

namespace qrb::bench {

using cell_grid = std::array<uint8_t, cell_bytes>;

// `shown` is null when the terminal's contents are unknown.
size_t needed_bytes(const cell_grid* shown, const cell_grid& wanted, colourmode mode);

}  // namespace qrb::bench
