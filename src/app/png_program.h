// Named files as PNG pictures of their canvases.
#pragma once

#include "app/options.h"

namespace qrb::app {

// Writes a picture for each file, or with -o - the one picture to
// standard output (refused with status 2 when that is a terminal); the
// status is 1 when one could not be made or written. Two files whose
// pictures would take one name get a name each, and the second is told.
int run_png(const options& opts);

// Where the picture of a file would go: -o, else --output's folder, else
// beside the file, named after it with ".png" added.
std::string picture_path(const options& opts, const std::string& name);

}  // namespace qrb::app
