// A directory listing, NUL-separated, through the short-name table.
#include <cstddef>
#include <cstdint>

#include "fuzz/fail.h"
#include "fuzz/names_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qrb::fuzzing::abort_on(qrb::fuzzing::check_names({data, size}));
    return 0;
}
