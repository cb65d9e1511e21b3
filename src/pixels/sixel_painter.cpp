#include "pixels/sixel_painter.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "pixels/sixel.h"

namespace qrb {
namespace {

// The text area erased: a cell erased takes the graphics on it away too.
void erase_area(const pixel_screen& screen, std::string& out) {
    out += "\x1b[0m";
    for (int row = 1; row < std::max(screen.rows, 2); ++row) {
        move_cursor(row, 1, out);
        out += "\x1b[2K";
    }
}

}  // namespace

sixel_painter::sixel_painter(int max_width, int max_height, int registers, bool row_pieces)
    : max_width_(max_width > 0 ? max_width : 1000), max_height_(max_height > 0 ? max_height : 1000),
      registers_(registers > 0 ? std::min(registers, 1024) : 256), row_pieces_(row_pieces) {}

void draw_sixel_pieces(picture_source& picture, int x, int y, int width, int height, int row, int col,
                       const pixel_screen& screen, int piece_w, int piece_h, int registers, bool fit_colours,
                       std::string& out) {
    const int cell_h = screen.cell_height;
    std::vector<uint8_t> rows;  // a piece's pixels, RGB, while its height is found
    std::unordered_set<uint32_t> colours;
    for (int dx = 0; dx < width; dx += piece_w) {
        const int pw = std::min(piece_w, width - dx);
        const size_t row_bytes = static_cast<size_t>(pw) * 3;
        for (int dy = 0; dy < height;) {
            int ph = std::min(piece_h, height - dy);
            if (fit_colours) {
                // A cell row at a time, while the piece's colours fit.
                rows.clear();
                colours.clear();
                int rows_in = 0;
                while (rows_in < ph) {
                    const int band = std::min(cell_h, ph - rows_in);
                    const size_t kept = rows.size();
                    picture.draw(x + dx, y + dy + rows_in, pw, band, [&](const uint8_t* rgb) {
                        rows.insert(rows.end(), rgb, rgb + row_bytes);
                        uint32_t last = 0xFFFFFFFF;
                        for (int i = 0; i < pw; ++i, rgb += 3) {
                            const uint32_t colour = uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
                            if (colour != last) colours.insert(colour);
                            last = colour;
                        }
                    });
                    if (rows_in > 0 && colours.size() > static_cast<size_t>(registers)) {
                        rows.resize(kept);  // the next piece's first row
                        break;
                    }
                    rows_in += band;
                }
                ph = rows_in;
            }
            move_cursor(row + dy / cell_h, col + dx / screen.cell_width, out);
            sixel_image image(pw, ph, out, registers);
            if (fit_colours) {
                for (int r = 0; r < ph; ++r) image.add_row(rows.data() + static_cast<size_t>(r) * row_bytes);
            } else {
                picture.draw(x + dx, y + dy, pw, ph, [&image](const uint8_t* rgb) { image.add_row(rgb); });
            }
            image.finish();
            dy += ph;
        }
    }
}

// The part of window w from (dx, dy) on the screen, width by height pixels,
// in pieces of at most piece_w by piece_h.
void sixel_painter::draw(picture_source& picture, const pixel_screen& screen, const pixel_window& w, int dx0, int dy0,
                         int width, int height, int piece_w, int piece_h, std::string& out) const {
    draw_sixel_pieces(picture, w.x + dx0, w.y + dy0, width, height, w.row + dy0 / screen.cell_height,
                      w.col + dx0 / screen.cell_width, screen, piece_w, piece_h, registers_,
                      !row_pieces_ && picture.many_colours(w.y + dy0, height), out);
}

void sixel_painter::show(picture_source& picture, const pixel_screen& screen, const pixel_window& w, int settled,
                         bool redraw, std::string& out) {
    bool settled_now = w.y + w.height <= settled;
    // Pieces a whole number of cells in size, within the terminal's limit.
    const int piece_w = std::max(max_width_ / screen.cell_width, 1) * screen.cell_width;
    int piece_h = std::max(max_height_ / screen.cell_height, 1) * screen.cell_height;
    // Inside tmux a cell row a piece, to fit what tmux passes through.
    if (row_pieces_) piece_h = screen.cell_height;
    const bool same = shown_ && !redraw && w == last_ && screen.rows == last_screen_.rows &&
                      screen.cols == last_screen_.cols && (last_settled_ || picture.height() == last_height_) &&
                      last_settled_ == settled_now;
    if (same && picture.blink_hidden() == last_hidden_) return;
    if (same) {
        // Another phase of the blink: the blinking cells again, each run
        // as the whole terminal cells it is in (a terminal may keep a
        // picture a cell at a time: mlterm does).
        blinking_.clear();
        picture.blinking(w.x, w.y, w.width, w.height, blinking_);
        auto cell_end = [](int at, int cell, int limit) { return std::min((at + cell - 1) / cell * cell, limit); };
        for (const pixel_rect& r : blinking_) {
            const int dx = (r.x - w.x) / screen.cell_width * screen.cell_width;
            const int dy = (r.y - w.y) / screen.cell_height * screen.cell_height;
            const int right = cell_end(r.x + r.width - w.x, screen.cell_width, w.width);
            const int bottom = cell_end(r.y + r.height - w.y, screen.cell_height, w.height);
            draw(picture, screen, w, dx, dy, right - dx, bottom - dy, piece_w, piece_h, out);
        }
        last_hidden_ = picture.blink_hidden();
        return;
    }
    // What the last picture covered and this one does not would stay.
    if (redraw) drawn_ = false;  // the screen was cleared
    bool covers = w.row == last_.row && w.col == last_.col && w.width >= last_.width && w.height >= last_.height;
    if (drawn_ && !covers) erase_area(screen, out);
    draw(picture, screen, w, 0, 0, w.width, w.height, piece_w, piece_h, out);
    shown_ = drawn_ = true;
    last_ = w;
    last_height_ = picture.height();
    last_settled_ = settled_now;
    last_hidden_ = picture.blink_hidden();
    last_screen_ = screen;
}

void sixel_painter::hide(std::string&) { shown_ = false; }

void sixel_painter::discard(std::string&) { shown_ = false; }

}  // namespace qrb
