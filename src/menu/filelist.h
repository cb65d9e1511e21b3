// The table of art file names, kept in ascending byte order.
#pragma once

#include <cstdint>

#include "menu/dirsearch.h"

namespace qrb {

inline constexpr int16_t max_files = 200;
inline constexpr int name_field = 13;

struct filetable {
    char files[max_files][name_field] = {};
    int16_t amtfiles = 0;
};

// 1 when name field `one` sorts before `two` or equals it, 0 when after:
// plain byte order over the 13 bytes, as unsigned values.
int16_t whichone(const char* one, const char* two);

// Searches for `filetype` and fills the table, at most 200 names, each new
// one placed after every name that sorts before or equals it. Returns false
// when no file matches.
bool buildfiles(filetable& table, dirsearch& search, const char* filetype);

}  // namespace qrb
