#include "pixels/viewport.h"

#include <algorithm>

namespace qrb {

pixel_window window_onto(const pixel_screen& screen, int width, int height, int x, int y) {
    const int area_w = screen.area_width(), area_h = screen.area_height();
    pixel_window w;
    w.x = std::clamp(x, 0, std::max(width - area_w, 0));
    w.y = std::clamp(y, 0, std::max(height - area_h, 0));
    w.width = std::clamp(width - w.x, 0, area_w);
    w.height = std::clamp(height - w.y, 0, area_h);
    w.row = 1;
    w.col = width < area_w ? (area_w - width) / 2 / std::max(screen.cell_width, 1) + 1 : 1;
    return w;
}

int rows_in_view(const pixel_screen& screen, int row_height) {
    return std::max(screen.area_height() / std::max(row_height, 1), 1);
}

int columns_in_view(const pixel_screen& screen, int column_width) {
    return std::max(screen.area_width() / std::max(column_width, 1), 1);
}

int scale_for(const pixel_screen& screen, int width, int asked) {
    if (asked >= 1) return std::min(asked, 8);
    return width > 0 && 2 * width <= screen.area_width() ? 2 : 1;
}

}  // namespace qrb
