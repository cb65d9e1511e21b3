// The pager's help screen: every key it knows, and what each does.
#pragma once

#include <vector>

#include "pager/box.h"

namespace qrb {

// The lines of the help screen, and the width of their key column.
const std::vector<box_line>& pager_help();
inline constexpr int pager_help_keys_width = 18;

}  // namespace qrb
