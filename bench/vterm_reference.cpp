#include "vterm_reference.h"

#include <vterm.h>

namespace qrb::bench {
namespace {

// Replies to queries in the art (a cursor report, say) go nowhere.
void discard_output(const char*, size_t, void*) {}

}  // namespace

vterm_reference::vterm_reference() : vt_(vterm_new(25, 80)) {
    // Code page 437 art is not UTF-8: with UTF-8 on, most high bytes would
    // be dropped as broken sequences and the work would not compare.
    vterm_set_utf8(vt_, 0);
    vterm_output_set_callback(vt_, discard_output, nullptr);
    vterm_screen_reset(vterm_obtain_screen(vt_), 1);
}

vterm_reference::~vterm_reference() { vterm_free(vt_); }

void vterm_reference::feed(std::span<const uint8_t> bytes) {
    vterm_input_write(vt_, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace qrb::bench
