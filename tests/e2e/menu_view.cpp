/*
 * Builds the expected 80 by 25 menu screen cell by cell and compares it with what the terminal
 * holds. A cell inside the list window is derived from the names, any other from the bytes of
 * MATRIX. The comparison yields one line of text per differing cell, and the wait succeeds once a
 * frame yields none.
 */
#include "e2e/menu_view.h"

#include <gtest/gtest.h>

#include "e2e/pc_colours.h"
#include "e2e/utf8.h"
#include "menu/matrix.h"
#include "screen/cp437.h"

namespace e2e {
namespace {

struct expected_cell {
    char32_t glyph;
    qrb::rgb fg, bg;
};

// Codes 0 and 255 are blanks on the screen.
expected_cell title_cell(int row, int col) {
    // Two bytes per cell, character then attribute, row by row; row and col count from 1, so row
    // 2, col 1 is at byte 160.
    int at = 2 * (80 * (row - 1) + (col - 1));
    uint8_t code = qrb::MATRIX[at], attr = qrb::MATRIX[at + 1];
    char32_t glyph = (code == 0 || code == 255) ? U' ' : qrb::cp437_codepoint(code);
    // The low four bits pick the foreground and the next three the background; bit 7 is ignored.
    return {glyph, pc_rgb[attr & 15], pc_rgb[(attr >> 4) & 7]};
}

bool in_list(int row, int col) {
    return row >= first_list_row && row < first_list_row + 10 && col >= list_col && col < list_col + list_width;
}

// Only the characters of the highlighted name are lit, not the whole row.
expected_cell list_cell(const std::vector<std::string>& names, int highlighted, int row, int col) {
    // Only cells that pass in_list may come here: a smaller row or col would wrap to a huge index.
    size_t index = static_cast<size_t>(row - first_list_row), column = static_cast<size_t>(col - list_col);
    if (index >= names.size() || column >= names[index].size()) return {U' ', pc_rgb[light_grey], pc_rgb[black]};
    bool lit = static_cast<int>(index) == highlighted;
    // Through unsigned char, so that a byte above 127 does not turn negative and become a huge
    // code point.
    return {static_cast<char32_t>(static_cast<unsigned char>(names[index][column])),
            pc_rgb[lit ? light_red : light_grey], pc_rgb[lit ? red : black]};
}

std::string colour_text(qrb::rgb c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

std::string describe(int row, int col, const expected_cell& want, const cell& got) {
    std::string want_glyph, got_glyph;
    append_utf8(want.glyph, want_glyph);
    append_utf8(got.glyph, got_glyph);
    return "row " + std::to_string(row) + " col " + std::to_string(col) + ": want '" + want_glyph + "' " +
           colour_text(want.fg) + " on " + colour_text(want.bg) + ", got '" + got_glyph + "' " +
           colour_text(got.fg) + " on " + colour_text(got.bg);
}

}  // namespace

std::vector<std::string> menu_differences(const ptyterm& term, const std::vector<std::string>& names,
                                          int highlighted) {
    std::vector<std::string> found;
    // Stops at eight differences to keep the report short.
    for (int row = 1; row <= 25 && found.size() < 8; ++row) {
        for (int col = 1; col <= 80 && found.size() < 8; ++col) {
            expected_cell want = in_list(row, col) ? list_cell(names, highlighted, row, col) : title_cell(row, col);
            cell got = term.at(row, col);
            if (got.glyph != want.glyph || got.fg != want.fg || got.bg != want.bg)
                found.push_back(describe(row, col, want, got));
        }
    }
    return found;
}

bool wait_for_menu(ptyterm& term, const std::vector<std::string>& names, int highlighted) {
    if (term.wait_for_frame([&] { return menu_differences(term, names, highlighted).empty(); })) return true;
    std::string report;
    for (const std::string& line : menu_differences(term, names, highlighted)) report += line + "\n";
    // Not fatal: the caller goes on unless it asserts the result.
    ADD_FAILURE() << "the menu with row " << highlighted << " lit did not show:\n" << report << term.dump();
    return false;
}

}  // namespace e2e
