// Cells, text positions and fresh starts in one of the three colour modes,
// through the renderer, with each frame read by a strict model terminal.
#include <cstddef>
#include <cstdint>

#include "fuzz/fail.h"
#include "fuzz/render_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qrb::fuzzing::abort_on(qrb::fuzzing::check_render({data, size}));
    return 0;
}
