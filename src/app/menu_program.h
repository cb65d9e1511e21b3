// The program run with no file named: the menu of the art files of the
// current directory over the title picture, and the viewer behind it.
#pragma once

namespace qrb::app {

// Runs the menu until Esc; returns the exit status. baud: the viewer
// draws the files as they would arrive at this many bits per second.
int run_menu(int baud = 0);

}  // namespace qrb::app
