// Named files as lines of text on standard output: for pipes, and for the
// preview panes of file managers.
#pragma once

#include <optional>

#include "app/options.h"
#include "host/renderer.h"

namespace qrb::app {

// Returns the exit status: 1 when a file could not be opened.
int run_print(const options& opts);

// The colours --color asks for, or none; automatic looks at COLORTERM,
// TERM and NO_COLOR.
std::optional<colourmode> print_colours(colour_choice choice, const char* term, const char* colorterm,
                                        const char* no_color);

}  // namespace qrb::app
