// A canvas in the forms that text-mode art tools read: a BIN image (the
// code and attribute of each cell, row after row) and, for cells with
// 24-bit colours, which a BIN image cannot hold, an ANSI stream that puts
// every cell in place with PabloDraw's colour sequences.
#pragma once

#include <string>

#include "canvas/canvas.h"

namespace qrb {

// Whether any cell has a 24-bit colour, or the canvas a palette of its own.
bool has_direct_colours(const canvas& art);

// The BIN image of the canvas (at least one row). The attribute's bit 7 is
// a bright background when ice is set; without it the bit is dropped,
// since a picture cannot blink.
std::string bin_image(const canvas& art, bool ice);

// Every cell positioned and coloured explicitly, for a reader that keeps
// iCE colours on; the canvas's own palette is given as 24-bit colours. The codes of line feed, carriage return, tab, Ctrl-Z and
// ESC cannot stand in such a stream and are written as blanks.
std::string positioned_ansi(const canvas& art, bool ice);

}  // namespace qrb
