// libvterm's screen layer at 80x25, as a yardstick for how fast control
// sequences can be parsed and applied to a cell grid. It is a reference for
// parsing speed only: it interprets the bytes as a modern terminal does,
// not as the viewer draws art, so what it ends up showing is not compared.
#pragma once

#include <cstdint>
#include <span>

struct VTerm;

namespace qrb::bench {

class vterm_reference {
public:
    vterm_reference();
    ~vterm_reference();
    vterm_reference(const vterm_reference&) = delete;
    vterm_reference& operator=(const vterm_reference&) = delete;

    void feed(std::span<const uint8_t> bytes);

private:
    VTerm* vt_;
};

}  // namespace qrb::bench
