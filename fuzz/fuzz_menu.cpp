// A key script and a directory listing through the file list and the menu.
#include <cstddef>
#include <cstdint>

#include "fuzz/fail.h"
#include "fuzz/menu_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qrb::fuzzing::abort_on(qrb::fuzzing::check_menu({data, size}));
    return 0;
}
