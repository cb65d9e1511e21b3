// What may reach the terminal: the program's own control sequences (cursor
// positions, colours, clearing, the private modes it sets and resets, and
// the CAN that starts its restore) and the code page 437 glyphs as UTF-8. Nothing of an art file's own
// escape sequences or raw bytes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace e2e {

// One description for each piece of output that is none of those. With
// others, printable characters beyond the page pass too, as art made in a
// terminal shows them.
std::vector<std::string> foreign_output(std::string_view output, bool others = false);

}  // namespace e2e
