// Small pictures each at a cell of its own: the browser's preview pane and
// the wall's thumbnails. Each picture has a key: the same key, the same
// pixels. In kitty, each is uploaded once and placed, taken off the screen
// when it is no longer shown, and the least lately shown past a few dozen
// deleted; in sixel, each is drawn where it is new, and the cells of one
// gone are erased (the text drawn there would not take its pixels away).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pixels/picture_source.h"
#include "pixels/terminal_replies.h"
#include "pixels/viewport.h"

namespace qrb {

struct placed_tile {
    uint64_t key = 0;
    int row = 1, col = 1;  // its top left cell, from 1
    picture_source* picture = nullptr;  // drawn whole
};

class tile_painter {
public:
    static constexpr size_t kept = 48;
    static constexpr uint32_t first_id = 5000;

    // kitty or sixel; sixel's largest picture and registers, and whether
    // every piece is to be a cell row high, as sixel_painter takes them.
    tile_painter(pixel_protocol protocol, int max_width, int max_height, int registers, bool row_pieces = false);

    // The tiles on the screen now, in place of those before. With redraw
    // the screen was cleared and holds none of them.
    void show(const std::vector<placed_tile>& tiles, const pixel_screen& screen, bool redraw, std::string& out);
    // Every tile off the screen (the pager over the list).
    void hide(std::string& out);
    // The terminal holds nothing of ours (set up again).
    void forget();
    // The bytes that delete every image uploaded, for the way out.
    std::string farewell() const;

private:
    struct shown_tile {
        uint64_t key = 0;
        uint32_t id = 0;        // kitty's image
        int row = 0, col = 0;   // where it is placed, 0 when not
        int width = 0, height = 0;
        uint64_t used = 0;
    };
    void erase(const shown_tile& t, const pixel_screen& screen, std::string& out) const;

    pixel_protocol protocol_;
    int max_width_, max_height_, registers_;
    bool row_pieces_;
    std::vector<shown_tile> tiles_;
    uint32_t next_id_ = first_id;
    uint64_t present_ = 0;
};

}  // namespace qrb
