// Named files in the full-screen pager, one after another.
#pragma once

#include "app/options.h"

namespace qrb::app {

// Runs the pager until q or Esc; returns the exit status: 1 when a file
// could not be opened, 0 otherwise.
int run_pager(const options& opts);

}  // namespace qrb::app
