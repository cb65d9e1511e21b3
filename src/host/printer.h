// A canvas as plain lines for a pipe or a file manager's preview: one line
// per row, colours as SGR, no cursor movement, nothing of the art file but
// its glyphs.
#pragma once

#include <optional>
#include <string>

#include "canvas/canvas.h"
#include "host/renderer.h"

namespace qrb {

struct print_style {
    std::optional<colourmode> colours;  // none: glyphs only
    bool ice = false;                   // the blink bit gives bright backgrounds
};

// Appends rows [first, last) of the canvas. Each line ends with its colours
// reset, and without the blanks at its end that show the plain black
// background (any blanks at all when there are no colours).
void print_rows(const canvas& art, int first, int last, const print_style& how, std::string& out);

}  // namespace qrb
