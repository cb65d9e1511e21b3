// UTF-8 both ways, for the glyphs the terminal shows and for checking the
// bytes the program wrote.
#pragma once

#include <string>
#include <string_view>

namespace e2e {

void append_utf8(char32_t cp, std::string& out);

// Decodes the sequence at the front of bytes (a shortest form of a code
// point below U+110000, not a surrogate) and removes it. An invalid one
// gives -1 and removes one byte.
long take_utf8(std::string_view& bytes);

}  // namespace e2e
