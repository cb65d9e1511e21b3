// A build without libansilove has none of its fonts.
#include "raster/library_fonts.h"

namespace qrb {

std::span<const named_font> library_fonts() { return {}; }

}  // namespace qrb
