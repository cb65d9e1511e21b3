// The pictures as files of a directory of their own, under their own
// names, as the program finds them on disk; written once for the whole run.
#pragma once

#include <string>
#include <vector>

#include "scratch_dir.h"

namespace qrb::bench {

const scratch_dir& picture_dir();

// The path of each picture's file there, in the order of pictures().
const std::vector<std::string>& picture_paths();

}  // namespace qrb::bench
