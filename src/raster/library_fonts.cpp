#include "raster/library_fonts.h"

namespace qrb {

const font* library_font(std::string_view name) {
    for (const named_font& f : library_fonts())
        if (f.name == name) return &f.face;
    return nullptr;
}

}  // namespace qrb
