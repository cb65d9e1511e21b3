// One row of the browser's list: what is known of an entry, in columns.
// The browser draws it in colours; --print writes it as text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "catalog/catalog.h"

namespace qrb {

// What reading an entry told of it.
struct entry_details {
    bool known = false;
    std::string format;  // "ANSI", "XBin", ...
    int cols = 0, rows = 0;
    bool cut = false;    // the picture goes on past the rows kept
    std::string title, author, group;  // the SAUCE record's, in code page 437
    std::string problem;  // why it could not be read, empty when it could
};

struct entry_row {
    enum class tone : uint8_t { plain, folder, problem, waiting };
    // Code page 437 text: the name (a folder's with '/' after it), the
    // format ("folder", "text", "XBin"), the size in columns x rows, and
    // the SAUCE title, author and group or the reason it cannot be read.
    std::string name, format, size, record;
    tone look = tone::plain;  // waiting: the details are not known yet
};

entry_row row_of(const catalog_entry& entry, const entry_details& details);

inline constexpr int row_format_cols = 11;  // "Binary Text"
inline constexpr int row_size_cols = 10;    // "160x50000+"
// The columns each part starts at, from the name's width.
inline constexpr int row_format_at(int name_cols) { return 1 + name_cols + 2; }
inline constexpr int row_size_at(int name_cols) { return row_format_at(name_cols) + row_format_cols + 2; }
inline constexpr int row_record_at(int name_cols) { return row_size_at(name_cols) + row_size_cols + 2; }

// The name's width in a list of `width` columns whose longest name has
// `longest` characters: all of it, up to two fifths of the list.
int row_name_cols(size_t longest, int width);

// The row as one line of code page 437 text, without trailing blanks.
std::string row_text(const entry_row& row, int name_cols);

}  // namespace qrb
