// Which dialect of the standard rendering a file was made for, told from
// its first part so that drawing can start at once, and how wide the
// terminal was that it was made in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace qrb {

// How much of a file is looked at: the host's first read of it.
inline constexpr size_t dialect_lookahead = 64 * 1024;

// Plain evidence of art made in a terminal emulator rather than on a PC:
// UTF-8 text (no byte that is not UTF-8, and a character of three or four
// bytes or a Latin-1 one), 256-colour or 24-bit SGR (38;5, 48;5, 38;2, 48;2), or an
// operating system command (ESC ]). A record of its own says the file is
// DOS art whatever it holds: the caller asks only of files without one.
bool made_for_terminal(std::span<const uint8_t> first_part);

// The columns the art needs in the terminal dialect: one past the furthest
// column it writes a glyph to on a canvas as wide as canvas::max_width,
// and never fewer than `least`.
int terminal_width(std::span<const uint8_t> first_part, int least);

}  // namespace qrb
