#include "raster/stretch.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qrb {
namespace {

// The parts of the raster's lines (rows or columns, `from` of them) that
// line `at` of `to` takes, as the reference renderer works them out, in
// floats: the first line it touches for what of it lies inside, the last
// for what lies before its end, the ones between whole.
template <class Add>
void taps_of(int at, int from, int to, Add add) {
    const float start = static_cast<float>(at) * static_cast<float>(from) / static_cast<float>(to);
    const float end = static_cast<float>(at + 1) * static_cast<float>(from) / static_cast<float>(to);
    float line = start;
    do {
        float part;
        if (std::floor(line) == std::floor(start)) {
            part = 1.0f - (line - std::floor(line));
            if (part > end - start) part = end - start;
            line = std::floor(line);
        } else if (line == std::floor(end)) {
            part = end - std::floor(end);
        } else {
            part = 1.0f;
        }
        add(static_cast<int>(line), part);
        line += 1.0f;
    } while (line < end);
}

// A channel's sum, rounded to the nearest integer up to 255.
uint8_t channel(float sum) { return static_cast<uint8_t>(sum >= 255.5 ? 255.0f : static_cast<float>(sum + 0.5)); }

constexpr float opaque = 127.0f;  // the weight of an opaque pixel's colour

}  // namespace

int stretched_height(int height) { return static_cast<int>(height * 1.35); }

stretched_raster::stretched_raster(const raster& source, int scale)
    : source_(source),
      scale_(std::max(scale, 1)),
      width_(source.width() * scale_),
      height_(stretched_height(source.height()) * scale_) {
    const int width = source.width();
    for (auto& row : kept_) row.resize(static_cast<size_t>(width + 1) * 3);
    blank_.resize(static_cast<size_t>(width + 1) * 3);
    line_.resize(static_cast<size_t>(width) * 3);
    column_start_.reserve(static_cast<size_t>(width) + 1);
    for (int x = 0; x < width; ++x) {
        column_start_.push_back(static_cast<int>(column_taps_.size()));
        taps_of(x, width, width, [this](int from, float part) { column_taps_.push_back({from, part}); });
    }
    column_start_.push_back(static_cast<int>(column_taps_.size()));
}

const uint8_t* stretched_raster::source_row(int r) {
    // Past the last row (where the floats overshoot) the reference reads black.
    if (r >= source_.height()) return blank_.data();
    for (int i = 0; i < 2; ++i)
        if (kept_row_[i] == r) return kept_[i].data();
    int slot = next_slot_;
    next_slot_ ^= 1;
    source_.rgb_row(r, kept_[slot].data());
    kept_row_[slot] = r;
    return kept_[slot].data();
}

// Each channel is the sum of the colours times their parts, over the sum
// of the parts, cut to an integer: the reference renderer's arithmetic in
// floats, in its order, so that the same colours come out to the last bit.
void stretched_raster::rgb_row(int y, uint8_t* out) {
    const int from = source_.height(), to = stretched_height(from);
    tap rows[4];
    int parts = 0;
    taps_of(y / scale_, from, to, [&](int row, float part) {
        if (parts < 4) rows[parts++] = {row, part};
    });
    // Only two rows are kept: a stretch never takes more.
    const uint8_t* source[4];
    // A column past the last reads black too: each row keeps a black
    // pixel after its last.
    for (int i = 0; i < parts; ++i) source[i] = source_row(rows[i].from);

    const int width = source_.width();
    for (int x = 0; x < width; ++x) {
        float red = 0, green = 0, blue = 0, weight = 0, alpha_weight = 0, contribution = 0;
        for (int i = 0; i < parts; ++i)
            for (int t = column_start_[x]; t < column_start_[x + 1]; ++t) {
                const tap& column = column_taps_[static_cast<size_t>(t)];
                const float part = column.part * rows[i].part;
                const float factor = opaque * part;
                const uint8_t* p = source[i] + static_cast<size_t>(std::min(column.from, width)) * 3;
                red += static_cast<float>(p[0]) * factor;
                green += static_cast<float>(p[1]) * factor;
                blue += static_cast<float>(p[2]) * factor;
                alpha_weight += factor;
                contribution += part;
                weight += column.part * rows[i].part;
            }
        if (weight != 0.0f) {
            red /= weight;
            green /= weight;
            blue /= weight;
        }
        if (alpha_weight != 0.0f) {
            if (contribution != 0.0f) alpha_weight /= contribution;
            red /= alpha_weight;
            green /= alpha_weight;
            blue /= alpha_weight;
        }
        uint8_t* to_pixel = &line_[static_cast<size_t>(x) * 3];
        to_pixel[0] = channel(red);
        to_pixel[1] = channel(green);
        to_pixel[2] = channel(blue);
    }

    if (scale_ == 1) {
        std::memcpy(out, line_.data(), line_.size());
        return;
    }
    for (size_t p = 0; p < line_.size(); p += 3)
        for (int s = 0; s < scale_; ++s, out += 3) std::memcpy(out, &line_[p], 3);
}

}  // namespace qrb
