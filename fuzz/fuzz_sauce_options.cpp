// The SAUCE reader on any file end, and the option parser on any words.
#include <cstddef>
#include <cstdint>

#include "fuzz/fail.h"
#include "fuzz/sauce_options_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qrb::fuzzing::abort_on(qrb::fuzzing::check_sauce_options({data, size}));
    return 0;
}
