// The built-in title picture: the menu's list window is left blank, a frame
// encloses it, the title rows are drawn in block characters, and dark grey
// carries the picture with a few coloured accents.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "menu/matrix.h"

namespace qrb {
namespace {

constexpr int rows = 25, cols = 80;
constexpr int window_top = 12, window_bottom = 21, window_left = 34, window_right = 45;
constexpr int title_bottom = 9, frame_top = 10, frame_bottom = 22;

constexpr uint8_t full_block = 219, lower_half = 220, upper_half = 223;

int offset(int row, int col) { return 2 * (cols * (row - 1) + (col - 1)); }
uint8_t glyph(int row, int col) { return MATRIX[offset(row, col)]; }
uint8_t attribute(int row, int col) { return MATRIX[offset(row, col) + 1]; }

// Codes 0, 32 and 255 all show as an empty cell.
bool blank(uint8_t code) { return code == 0 || code == ' ' || code == 255; }

// The shades (176-178) and the full and half blocks (219-223).
bool block(uint8_t code) { return (code >= 176 && code <= 178) || (code >= 219 && code <= 223); }

TEST(TitlePicture, IsOneScreenOfCells) { EXPECT_EQ(sizeof MATRIX, 4000u); }

TEST(TitlePicture, ListWindowHoldsOnlySpaces) {
    for (int row = window_top; row <= window_bottom; ++row)
        for (int col = window_left; col <= window_right; ++col)
            EXPECT_EQ(glyph(row, col), ' ') << "at " << row << "," << col;
}

// Spreading from the window through blank cells, side by side, never leaves
// the frame rows nor reaches the screen's side edges: the frame is closed.
TEST(TitlePicture, FrameEnclosesTheWindow) {
    std::vector<std::pair<int, int>> todo;
    std::set<std::pair<int, int>> reached;
    for (int row = window_top; row <= window_bottom; ++row)
        for (int col = window_left; col <= window_right; ++col) todo.emplace_back(row, col);
    while (!todo.empty()) {
        auto [row, col] = todo.back();
        todo.pop_back();
        if (!reached.insert({row, col}).second) continue;
        bool inside = row >= frame_top && row <= frame_bottom && col > 1 && col < cols;
        ASSERT_TRUE(inside) << "the window leaks out at " << row << "," << col;
        for (auto [dr, dc] : {std::pair{-1, 0}, std::pair{1, 0}, std::pair{0, -1}, std::pair{0, 1}})
            if (blank(glyph(row + dr, col + dc))) todo.emplace_back(row + dr, col + dc);
    }
}

TEST(TitlePicture, TitleRowsAreDrawnInBlocks) {
    std::map<uint8_t, int> shapes;
    for (int row = 1; row <= title_bottom; ++row) {
        int blocks = 0;
        for (int col = 1; col <= cols; ++col) {
            blocks += block(glyph(row, col));
            ++shapes[glyph(row, col)];
        }
        EXPECT_GT(blocks, 0) << "row " << row;
    }
    for (uint8_t shape : {full_block, upper_half, lower_half})
        EXPECT_GT(shapes[shape], 0) << "code " << int{shape};
}

TEST(TitlePicture, DarkGreyOnBlackIsTheMostCommonAttribute) {
    std::map<uint8_t, int> uses;
    for (int row = 1; row <= rows; ++row)
        for (int col = 1; col <= cols; ++col) ++uses[attribute(row, col)];
    auto most = std::max_element(uses.begin(), uses.end(),
                                 [](const auto& a, const auto& b) { return a.second < b.second; });
    EXPECT_EQ(most->first, 0x08);
}

struct accent {
    const char* name;
    std::vector<int> foregrounds;
};

TEST(TitlePicture, AccentColoursShowOnDrawnCells) {
    const std::vector<accent> accents = {
        {"yellow", {14}}, {"red", {4, 12}}, {"white", {15}}, {"green", {2, 10}}, {"magenta", {5, 13}},
    };
    for (const accent& a : accents) {
        int cells = 0;
        for (int row = 1; row <= rows; ++row)
            for (int col = 1; col <= cols; ++col) {
                int foreground = attribute(row, col) & 15;
                bool drawn = !blank(glyph(row, col));
                cells += drawn && std::count(a.foregrounds.begin(), a.foregrounds.end(), foreground) > 0;
            }
        EXPECT_GT(cells, 0) << a.name;
    }
}

}  // namespace
}  // namespace qrb
