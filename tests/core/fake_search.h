// A directory search that serves a fixed list of names in the given order.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "menu/dirsearch.h"

namespace qrb::testing {

class fake_search : public dirsearch {
public:
    explicit fake_search(std::vector<std::string> names) : names_(std::move(names)) {}

    // The pattern and the attribute are ignored. Going back to the first name lets one object
    // serve several searches, while calls goes on counting over all of them.
    int16_t findfirst(const char*, int16_t, _find_t* found) override {
        next_ = 0;
        ++calls;
        return serve(found);
    }
    int16_t findnext(_find_t* found) override {
        ++calls;
        return serve(found);
    }

    int calls = 0;

private:
    int16_t serve(_find_t* found) {
        if (next_ >= names_.size()) return 1;
        // Clearing the field and copying at most one byte less than its size keeps it
        // zero-terminated; a longer name is cut.
        std::memset(found->name, 0, sizeof found->name);
        std::strncpy(found->name, names_[next_++].c_str(), sizeof found->name - 1);
        return 0;
    }

    std::vector<std::string> names_;
    size_t next_ = 0;
};

}  // namespace qrb::testing
