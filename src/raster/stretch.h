// A picture made for a display whose pixels are taller than they are
// wide: the 4:3 screen of a text mode, which SAUCE's aspect-ratio flag
// asks for. As the scene's reference renderer stretches it, the height
// becomes 1.35 times the raster's (cut to a whole pixel), each row a
// blend of the one or two raster rows it covers, weighted by how much of
// each it covers; then every pixel is drawn `scale` by `scale`. The rows
// are made one at a time from at most two raster rows kept, so the
// memory is that of a few rows whatever the height.
#pragma once

#include <cstdint>
#include <vector>

#include "raster/raster.h"

namespace qrb {

// The height of a picture `height` rows high once stretched.
int stretched_height(int height);

class stretched_raster {
public:
    // `source` drawn at scale 1; it must outlive this.
    stretched_raster(const raster& source, int scale);

    int width() const { return width_; }
    int height() const { return height_; }

    // Pixel row y (0 to height - 1) as width() pixels of red, green, blue.
    void rgb_row(int y, uint8_t* out);
    // Row y is row y - 1 again: a scaled pixel's second and later rows.
    bool repeats_row_above(int y) const { return y % scale_ != 0; }

    // A raster row or column a stretched one takes a part of.
    struct tap {
        int from;
        float part;
    };

private:
    // The raster's row r, drawn into one of the two kept.
    const uint8_t* source_row(int r);

    const raster& source_;
    int scale_;
    int width_, height_;
    std::vector<uint8_t> kept_[2], blank_;
    int kept_row_[2] = {-1, -1};
    int next_slot_ = 0;
    std::vector<uint8_t> line_;  // one stretched row before scaling
    // For each column, the raster columns it takes from: itself, unless
    // the reference's sums in floats go astray on a very wide picture.
    std::vector<tap> column_taps_;
    std::vector<int> column_start_;  // column x's taps from column_start_[x] to [x + 1]
};

}  // namespace qrb
