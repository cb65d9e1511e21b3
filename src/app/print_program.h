// Named files as lines of text on standard output: for pipes, and for the
// preview panes of file managers.
#pragma once

#include <memory>
#include <optional>

#include "app/options.h"
#include "host/art_source.h"
#include "host/printer.h"
#include "host/renderer.h"
#include "host/standard_output.h"

namespace qrb::app {

// Returns the exit status: 1 when a file could not be opened.
int run_print(const options& opts);

// One piece of art drawn, then written as lines (up to row_limit, 0 for
// all); what it could not draw is said on standard error. The rows written.
int print_art(std::unique_ptr<art_source> file, const options& opts, int row_limit, print_style how,
              standard_output& writer);

// The colours --color asks for, or none; automatic looks at COLORTERM,
// TERM and NO_COLOR.
std::optional<colourmode> print_colours(colour_choice choice, const char* term, const char* colorterm,
                                        const char* no_color);

}  // namespace qrb::app
