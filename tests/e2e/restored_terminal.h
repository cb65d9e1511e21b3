// What every way out of the program has to leave behind: the normal
// screen, a visible cursor, auto-wrap on again once the alternate screen is
// left, no synchronized update left open, and the terminal's settings
// exactly as they were before it started.
#pragma once

#include <string>
#include <vector>

#include "e2e/ptyterm.h"

namespace e2e {

// One description for each thing that was not put back; empty when the
// terminal is as the program found it.
std::vector<std::string> restore_faults(const ptyterm& term);

// One description for each part of the terminal's settings that differs.
std::vector<std::string> settings_differences(const struct termios& before, const struct termios& after);

}  // namespace e2e
