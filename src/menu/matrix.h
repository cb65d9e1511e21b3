// The title picture: 25 rows of 80 cells, a character byte and an
// attribute byte each, made at build time from title.txt and title.attr.
#pragma once

#include <cstdint>

namespace qrb {

extern const uint8_t MATRIX[4000];

}  // namespace qrb
