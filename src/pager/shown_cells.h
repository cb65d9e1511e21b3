// A picture's cells as a frame shows them, for every window onto a canvas
// (the pager, the browser's preview): its palette's colours, and the glyphs
// of its code page or its own characters.
#pragma once

#include <vector>

#include "canvas/canvas.h"
#include "screen/cell.h"

namespace qrb {

// The characters beyond code page 437 that the picture's cells show, for
// the frame's list: its own (terminal art), or its code page's with each
// code numbered as itself; null for neither.
const std::vector<char32_t>* shown_others(const canvas& art);

// Copies count cells of the picture into a frame, as shown.
void copy_shown_cells(const canvas& art, const cell* source, int count, cell* dest, bool ice);

}  // namespace qrb
