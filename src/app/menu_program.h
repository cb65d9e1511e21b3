// The program run with no file named: the menu of the art files of the
// current directory over the title picture, and the viewer behind it.
#pragma once

namespace qrb::app {

// Runs the menu until Esc; returns the exit status.
int run_menu();

}  // namespace qrb::app
