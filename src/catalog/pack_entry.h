// An entry of a pack as an art source: found and decompressed on a thread
// of its own, a few blocks ahead of the reader and no more, so that memory
// stays the same whatever the entry's size and a read never waits. Its
// SAUCE record, at the entry's end, is known once it is all read, as for
// standard input.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/art_source.h"

namespace qrb {

// Where a pack is: the file, and the position of each pack inside a pack
// on the way down to it.
struct pack_place {
    std::string path;
    std::vector<uint64_t> route;
};

// The entry at `position` of the pack at `place`, shown as `name`.
std::unique_ptr<art_source> open_pack_entry(const pack_place& place, uint64_t position, std::string name);

}  // namespace qrb
