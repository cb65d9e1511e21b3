// The file menu as the terminal should show it in 24-bit colour: the title
// picture, and over it the list window (rows 12-21, columns 34-45) with one
// name per row, the highlighted name light red on red, the others light
// grey on black.
#pragma once

#include <string>
#include <vector>

#include "e2e/ptyterm.h"

namespace e2e {

inline constexpr int first_list_row = 12;
inline constexpr int list_col = 34;
inline constexpr int list_width = 12;

// Where the screen differs from the menu that lists names from the top
// row on with list row `highlighted` (0-9) lit; empty when it matches.
std::vector<std::string> menu_differences(const ptyterm& term, const std::vector<std::string>& names,
                                          int highlighted);

// Waits for a complete frame that shows that menu; on failure adds the
// differences to the test's output.
bool wait_for_menu(ptyterm& term, const std::vector<std::string>& names, int highlighted);

}  // namespace e2e
