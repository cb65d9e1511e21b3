/*
 * Lays a box of labelled lines over a frame: the longest line sets its width, the frame limits it,
 * and borders, labels and text all go through put_text, which cuts at the right edge.
 */
#include "pager/box.h"

#include <algorithm>
#include <string_view>

namespace qrb {
namespace {

constexpr uint8_t box_attr = 0x1f;    // white on blue
constexpr uint8_t label_attr = 0x1e;  // yellow on blue

}  // namespace

// Columns left of 0 are counted but not written. The row is not checked here, so callers must pass
// one inside the frame.
int put_text(frame& f, int row, int col, std::string_view codes, uint8_t attr) {
    for (char ch : codes) {
        if (col >= f.cols) break;
        if (col >= 0) f.at(row, col) = {static_cast<uint8_t>(ch), attr, 0, {}, {}};
        ++col;
    }
    return col;
}

void compose_box(frame& out, int rows, const std::vector<box_line>& lines, int label_width) {
    int cols = out.cols;
    int inner = 0;
    for (const box_line& line : lines)
        inner = std::max(inner, (line.label.empty() ? 0 : label_width) + static_cast<int>(line.text.size()));
    // Two more columns give a blank on each side of the text. In 80 columns a longest line of 40
    // makes inner 42 and col0 18, with the borders in columns 18 and 61.
    inner = std::min(inner + 2, std::max(cols - 2, 1));
    int height = std::min(static_cast<int>(lines.size()), std::max(rows - 2, 1));
    int col0 = std::max((cols - inner - 2) / 2, 0);
    int row0 = std::max((rows - height - 2) / 2, 0);
    auto box_row = [&](int r, char left, char fill, char right) {
        if (r >= rows) return;
        put_text(out, r, col0, std::string(1, left) + std::string(static_cast<size_t>(inner), fill) + right, box_attr);
    };
    box_row(row0, '\xc9', '\xcd', '\xbb');
    for (int i = 0; i < height; ++i) {
        int r = row0 + 1 + i;
        box_row(r, '\xba', ' ', '\xba');
        if (r >= rows) continue;
        int col = col0 + 2;
        int end = col0 + 1 + inner;
        const box_line& line = lines[static_cast<size_t>(i)];
        std::string label = line.label;
        if (!label.empty()) label.resize(static_cast<size_t>(std::max(label_width, static_cast<int>(label.size()))), ' ');
        std::string text = label + line.text;
        // The right border stands in column end, so a long line is cut before it.
        text.resize(static_cast<size_t>(std::max(std::min(static_cast<int>(text.size()), end - col), 0)));
        // The cut may fall inside the label; the second part is then empty.
        int after = put_text(out, r, col, text.substr(0, std::min(text.size(), label.size())), label_attr);
        put_text(out, r, after, text.substr(std::min(text.size(), label.size())), box_attr);
    }
    box_row(row0 + 1 + height, '\xc8', '\xcd', '\xbc');
}

}  // namespace qrb
