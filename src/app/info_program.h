// The SAUCE records of named files on standard output, as key: value lines
// or as JSON.
#pragma once

#include <optional>
#include <string>

#include "app/options.h"
#include "sauce/sauce.h"

namespace qrb::app {

int run_info(const options& opts);

// One file's record as text lines ("key: value") or as one JSON object
// on a line, with the dialect it is drawn in; the text fields turned from
// code page 437 into UTF-8.
std::string describe_text(const std::string& name, const char* dialect, const std::optional<sauce>& record);
std::string describe_json(const std::string& name, const char* dialect, const std::optional<sauce>& record);

}  // namespace qrb::app
