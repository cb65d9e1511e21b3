// Named files as PNG pictures of their canvases.
#pragma once

#include "app/options.h"

namespace qrb::app {

// Writes a picture for each file; the status is 1 when one could not be
// made or written.
int run_png(const options& opts);

// Where the picture of a file goes: -o, else --output's folder, else
// beside the file, named after it with ".png" added.
std::string picture_path(const options& opts, const std::string& name);

}  // namespace qrb::app
