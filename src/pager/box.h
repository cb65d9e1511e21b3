// A double-lined box of labelled lines, centred over a frame's picture
// rows: the SAUCE fields and the help screen are shown in one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "screen/frame.h"

namespace qrb {

struct box_line {
    std::string label;  // code page 437, lined up in a column; may be empty
    std::string text;
};

// Writes code page 437 text into a row of the frame from col, cut at the
// frame's edge; returns the column after it.
int put_text(frame& f, int row, int col, std::string_view codes, uint8_t attr);

// Draws the lines over rows [0, rows) of the frame, the labels padded to
// label_width; lines and columns that do not fit are cut.
void compose_box(frame& out, int rows, const std::vector<box_line>& lines, int label_width);

}  // namespace qrb
