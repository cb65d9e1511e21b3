// Terminal bytes through the key decoder, with one byte value standing for the Esc wait running out.
#include <cstddef>
#include <cstdint>

#include "fuzz/fail.h"
#include "fuzz/keys_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qrb::fuzzing::abort_on(qrb::fuzzing::check_keys({data, size}));
    return 0;
}
