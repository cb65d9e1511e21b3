// The directory search on the host: the regular files of the current
// directory whose names end in the pattern's extension, in any case, listed
// under their short names.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "host/shortnames.h"
#include "menu/dirsearch.h"

namespace qrb {

class directory : public dirsearch {
public:
    ~directory() override;

    // Opens the current directory; false, with errno set, when it cannot be
    // read.
    bool open();

    int16_t findfirst(const char* pattern, int16_t attrib, _find_t* found) override;
    int16_t findnext(_find_t* found) override;

    // The host name behind a short name that the search handed out.
    std::string host_name(const std::string& short_name) const;

private:
    bool next_match(_find_t* found);

    int dirfd_ = -1;
    std::vector<std::string> matches_;  // candidate names in directory order
    size_t next_ = 0;
    shortnames names_;
    std::map<std::string, std::string> aliases_;  // alias -> host name
};

}  // namespace qrb
