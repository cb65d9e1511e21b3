// Pack bytes through libarchive as the catalog reads them: the listing,
// its names, and each entry read to its end or a bound.
#include <cstddef>
#include <cstdint>

#include "fuzz/fail.h"
#include "fuzz/packs_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qrb::fuzzing::abort_on(qrb::fuzzing::check_packs({data, size}));
    return 0;
}
