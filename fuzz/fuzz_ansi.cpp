// Art file bytes through the standard interpreter, whole and in pieces.
#include <cstddef>
#include <cstdint>

#include "fuzz/ansi_checks.h"
#include "fuzz/fail.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qrb::fuzzing::abort_on(qrb::fuzzing::check_ansi({data, size}));
    return 0;
}
