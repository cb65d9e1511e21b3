// Folders and packs in the browser, their entries opened in the pager.
#pragma once

#include <string>
#include <vector>

#include "app/options.h"

namespace qrb::app {

// Whether the names are for the browser: one of them is a folder or a pack.
bool for_browser(const std::vector<std::string>& names);

// Runs the browser until q or Esc: on the one folder or pack named, or on
// the list of the names when there are several. Returns the exit status:
// 1 when a name could not be opened, 0 otherwise.
int run_browser(const options& opts);

}  // namespace qrb::app
