// The directory search that the file list uses: the names of the ordinary
// files of the current directory that match a wildcard pattern.
#pragma once

#include <cstdint>

namespace qrb {

struct _find_t {
    char name[13];  // zero-terminated, at most 12 characters
};

class dirsearch {
public:
    virtual ~dirsearch() = default;
    // 0 when a name was found and put in found->name; non-zero when there is
    // none. Attribute 0 asks for ordinary files only.
    virtual int16_t findfirst(const char* pattern, int16_t attrib, _find_t* found) = 0;
    // 0 for each further name, non-zero when there is none left.
    virtual int16_t findnext(_find_t* found) = 0;
};

}  // namespace qrb
