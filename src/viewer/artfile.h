// How the viewer reaches the bytes of an art file: a host opens it by the
// name the menu chose and hands its contents over in chunks.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

namespace qrb {

class artfile {
public:
    virtual ~artfile() = default;
    // The next bytes of the file; empty at the end of the file, on a read
    // error, or where the host ends the reading of a file that goes on
    // for ever because a key has been typed. The span stays valid until
    // the next call.
    virtual std::span<const uint8_t> read() = 0;
};

class artfiles {
public:
    virtual ~artfiles() = default;
    // Opens the named file for reading in binary mode. A host ends the
    // program when the file cannot be opened; null only comes from tests.
    // The file closes when the result is destroyed.
    virtual std::unique_ptr<artfile> open(const char* name) = 0;
};

}  // namespace qrb
