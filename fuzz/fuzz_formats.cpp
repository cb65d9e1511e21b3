// Art file bytes through each reader of the format table, whole and in
// pieces.
#include <cstddef>
#include <cstdint>

#include "fuzz/fail.h"
#include "fuzz/formats_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qrb::fuzzing::abort_on(qrb::fuzzing::check_formats({data, size}));
    return 0;
}
