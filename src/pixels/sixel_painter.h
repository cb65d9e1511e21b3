// The picture in sixel: only the window is ever sent, at every present
// that moves it, cut into pieces no larger than the terminal draws (xterm
// draws nothing at all of a larger one), each starting on a cell; a
// picture of more colours than a palette's in pieces of the cell rows
// whose colours fit the registers. From one phase of the blink to the
// other only the blinking cells go again.
#pragma once

#include <vector>

#include "pixels/painter.h"

namespace qrb {

// The rectangle of the picture from pixel (x, y), width by height pixels,
// drawn from the cell at row, col (from 1) on, in sixel pieces that each
// start on a cell, at most piece_w by piece_h pixels (whole cells, within
// what the terminal draws). With fit_colours (a picture of more colours
// than a palette's) a piece is as many cell rows as keep its colours
// within the registers, at least one. Pieces are as few as that allows:
// xterm keeps only its latest 16 pictures to draw its window again from
// (after another window was over it), and the older ones are then gone.
void draw_sixel_pieces(picture_source& picture, int x, int y, int width, int height, int row, int col,
                       const pixel_screen& screen, int piece_w, int piece_h, int registers, bool fit_colours,
                       std::string& out);

class sixel_painter final : public pixel_painter {
public:
    // The largest picture the terminal draws, and its colour registers
    // (0: not known, 1000 by 1000 as xterm's default, and 256). With
    // row_pieces, every piece is a cell row high, whatever the limit: a
    // string tmux passes through has to fit its buffer.
    sixel_painter(int max_width, int max_height, int registers, bool row_pieces = false);

    void show(picture_source& picture, const pixel_screen& screen, const pixel_window& w, int settled, bool redraw,
              std::string& out) override;
    void hide(std::string& out) override;
    void discard(std::string& out) override;
    void forget() override { shown_ = drawn_ = false; }
    void drawn_over() override { shown_ = false; }
    std::string farewell() const override { return {}; }

private:
    void draw(picture_source& picture, const pixel_screen& screen, const pixel_window& w, int dx, int dy, int width,
              int height, int piece_w, int piece_h, std::string& out) const;

    int max_width_, max_height_, registers_;
    bool row_pieces_;
    bool shown_ = false;  // the last window is on the screen as drawn
    bool drawn_ = false;  // pixels of ours may be on the screen
    pixel_window last_{};
    int last_height_ = 0;  // the picture's, when last drawn
    bool last_settled_ = false;
    bool last_hidden_ = false;  // the phase of the blink last drawn
    pixel_screen last_screen_{};
    std::vector<pixel_rect> blinking_;
};

}  // namespace qrb
