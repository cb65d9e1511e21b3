// Art files on the host: opened by the short name the menu lists, read in
// large chunks through one fixed buffer. Between two chunks the console
// gets a tick, so that a long draw shows as it builds and a resize is seen.
// A file that goes on past its size is read without blocking, the keys
// looked at between its chunks.
#pragma once

#include <cstdint>
#include <memory>
#include <sys/types.h>

#include "host/console.h"
#include "host/directory.h"
#include "viewer/artfile.h"

namespace qrb {

class hostfiles : public artfiles {
public:
    // baud: the files arrive at this many bits per second; 0 at once.
    hostfiles(const directory& dir, console& con, int baud = 0) : dir_(dir), console_(con), baud_(baud) {}

    // A file that cannot be opened ends the program: the terminal is
    // restored, the reason goes to standard error and the status is 1.
    std::unique_ptr<artfile> open(const char* name) override;

    // The reading of a file that is open: fd, which is read without
    // blocking and closed with the result, and the size the file said it
    // had when it was opened.
    static std::unique_ptr<artfile> reader(int fd, off_t size, console& con, int baud = 0);

private:
    const directory& dir_;
    console& console_;
    int baud_;
};

}  // namespace qrb
