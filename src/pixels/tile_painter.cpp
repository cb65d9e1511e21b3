#include "pixels/tile_painter.h"

#include <algorithm>

#include "pixels/kitty.h"
#include "pixels/kitty_painter.h"
#include "pixels/painter.h"
#include "pixels/sixel_painter.h"

namespace qrb {

tile_painter::tile_painter(pixel_protocol protocol, int max_width, int max_height, int registers, bool row_pieces)
    : protocol_(protocol), max_width_(max_width > 0 ? max_width : 1000), max_height_(max_height > 0 ? max_height : 1000),
      registers_(registers > 0 ? std::min(registers, 1024) : 256), row_pieces_(row_pieces) {}

// The cells a sixel tile covered, erased with its pixels.
void tile_painter::erase(const shown_tile& t, const pixel_screen& screen, std::string& out) const {
    const int cols = (t.width + screen.cell_width - 1) / screen.cell_width;
    const int rows = (t.height + screen.cell_height - 1) / screen.cell_height;
    out += "\x1b[0m";
    for (int r = 0; r < rows && t.row + r < screen.rows; ++r) {
        move_cursor(t.row + r, t.col, out);
        out += "\x1b[" + std::to_string(cols) + "X";
    }
}

void tile_painter::show(const std::vector<placed_tile>& tiles, const pixel_screen& screen, bool redraw,
                        std::string& out) {
    ++present_;
    if (redraw) {
        // Cleared: kitty has freed the images, and no sixel is there.
        std::string gone = farewell();
        out += gone;
        tiles_.clear();
    }
    const bool kitty = protocol_ == pixel_protocol::kitty;
    auto wanted = [&](const shown_tile& t) {
        return std::any_of(tiles.begin(), tiles.end(), [&](const placed_tile& p) {
            return p.key == t.key && p.row == t.row && p.col == t.col && p.picture != nullptr;
        });
    };
    // First the tiles that go or move come off the screen: a sixel erased
    // after the next was drawn where it was would take that one too.
    for (shown_tile& t : tiles_) {
        if (t.row == 0 || wanted(t)) continue;
        if (kitty) {
            // A placement moved replaces itself; one no longer shown goes.
            bool stays = std::any_of(tiles.begin(), tiles.end(), [&](const placed_tile& p) { return p.key == t.key; });
            if (!stays) kitty_hide(t.id, out);
        } else {
            erase(t, screen, out);
        }
        t.row = t.col = 0;
    }
    for (const placed_tile& p : tiles) {
        if (p.picture == nullptr || p.picture->width() <= 0 || p.picture->height() <= 0) continue;
        auto found = std::find_if(tiles_.begin(), tiles_.end(), [&](const shown_tile& t) { return t.key == p.key; });
        if (found == tiles_.end()) {
            tiles_.push_back({p.key, kitty ? next_id_++ : 0, 0, 0, p.picture->width(), p.picture->height(), 0});
            found = tiles_.end() - 1;
            if (kitty) kitty_send(*p.picture, 0, 0, found->width, found->height, found->id, 2, true, out);
        }
        found->used = present_;
        if (found->row == p.row && found->col == p.col) continue;
        found->row = p.row;
        found->col = p.col;
        if (kitty) {
            move_cursor(p.row, p.col, out);
            kitty_place(found->id, 0, 0, found->width, found->height, 0, 0, out, 2);
        } else {
            // Pieces within the terminal's limit, each on a cell.
            const int piece_w = std::max(max_width_ / screen.cell_width, 1) * screen.cell_width;
            const int piece_h = row_pieces_ ? screen.cell_height
                                            : std::max(max_height_ / screen.cell_height, 1) * screen.cell_height;
            draw_sixel_pieces(*p.picture, 0, 0, found->width, found->height, p.row, p.col, screen, piece_w, piece_h,
                              registers_, !row_pieces_ && p.picture->many_colours(0, found->height), out);
        }
    }
    // kitty keeps the ones least lately shown, up to a bound; sixel keeps
    // only what is on the screen.
    std::sort(tiles_.begin(), tiles_.end(), [](const shown_tile& a, const shown_tile& b) { return a.used > b.used; });
    size_t keep = kitty ? kept : 0;
    while (tiles_.size() > keep && (tiles_.back().row == 0)) {
        if (kitty) kitty_delete(tiles_.back().id, out);
        tiles_.pop_back();
    }
}

void tile_painter::hide(std::string& out) {
    for (shown_tile& t : tiles_) {
        if (t.row == 0) continue;
        if (protocol_ == pixel_protocol::kitty) kitty_hide(t.id, out);
        t.row = t.col = 0;
    }
    if (protocol_ != pixel_protocol::kitty) tiles_.clear();
}

void tile_painter::forget() { tiles_.clear(); }

std::string tile_painter::farewell() const {
    std::string out;
    if (protocol_ == pixel_protocol::kitty)
        for (const shown_tile& t : tiles_) kitty_delete(t.id, out);
    return out;
}

}  // namespace qrb
