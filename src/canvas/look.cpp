#include "canvas/look.h"

namespace qrb {

palette16 pc_palette() {
    palette16 p{};
    for (int i = 0; i < 16; ++i) p[static_cast<size_t>(i)] = palette_rgb(i);
    return p;
}

cell shown_cell(const cell& c, const art_look& look, bool ice) {
    if (!look.recolours()) return c;
    cell out = c;
    if (look.wide_charset()) out.attr &= 0xF7;
    if (!look.palette) return out;
    const palette16& p = *look.palette;
    if (!(out.direct & cell::direct_fg)) {
        out.direct |= cell::direct_fg;
        out.fg_rgb = p[out.attr & 15];
    }
    if (!(out.direct & cell::direct_bg)) {
        bool bright = ice && (out.attr & 0x80) != 0;
        out.direct |= cell::direct_bg;
        out.bg_rgb = p[static_cast<size_t>(((out.attr >> 4) & 7) | (bright ? 8 : 0))];
        // The bit has given the colour; without iCE it still blinks.
        if (ice) out.attr &= 0x7F;
    }
    return out;
}

}  // namespace qrb
