// Each picture drawn as the program draws a named file, read once and kept
// for the whole run.
#pragma once

#include <memory>
#include <vector>

#include "app/art_loader.h"

namespace qrb::bench {

const std::vector<std::unique_ptr<app::art_loader>>& loaded_pictures();

}  // namespace qrb::bench
