// Where the picture goes on the terminal, in pixels: the text area above
// the status line, cells of a size in pixels, and the part of the picture
// that shows there. The pager keeps its place in rows and columns of the
// art; this turns them into a source rectangle of the picture and the cell
// where it starts, a narrow picture centred, the window kept inside the
// picture at its end.
#pragma once

namespace qrb {

struct pixel_screen {
    int rows = 25, cols = 80;            // the terminal's, in cells; the last row is the status line
    int cell_width = 8, cell_height = 16;  // pixels

    int area_width() const { return cols * cell_width; }
    int area_height() const { return (rows > 1 ? rows - 1 : 1) * cell_height; }
};

// The part of the picture in view, and where on the terminal.
struct pixel_window {
    int row = 1, col = 1;  // the cell of its top left corner, from 1
    int x = 0, y = 0;      // the source rectangle, in picture pixels
    int width = 0, height = 0;
    friend bool operator==(const pixel_window&, const pixel_window&) = default;
};

// The window onto a picture width by height pixels whose top left is
// wanted at (x, y): cut to the picture and to the area, moved back where
// the area would show past the picture's end, and centred in the area
// when the picture is narrower (to a whole cell, leftward).
pixel_window window_onto(const pixel_screen& screen, int width, int height, int x, int y);

// Rows and columns of the art that fit in the area, at least one each:
// the pager's page and its pan.
int rows_in_view(const pixel_screen& screen, int row_height);
int columns_in_view(const pixel_screen& screen, int column_width);

// The scale for a picture `width` pixels wide unscaled: the one asked for
// (1 to 8), else 2 when the area is wide enough for it, else 1.
int scale_for(const pixel_screen& screen, int width, int asked);

}  // namespace qrb
