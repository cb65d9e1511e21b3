// Art file bytes through a fresh viewer, fed in pieces.
#include <cstddef>
#include <cstdint>

#include "fuzz/fail.h"
#include "fuzz/viewer_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qrb::fuzzing::abort_on(qrb::fuzzing::check_viewer({data, size}));
    return 0;
}
