// A fuzz target stops at the first broken property and says which, so that
// libFuzzer keeps the input that broke it as a crash file.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace qrb::fuzzing {

inline void abort_on(const std::string& problem) {
    if (problem.empty()) return;
    std::fprintf(stderr, "broken: %s\n", problem.c_str());
    std::abort();
}

}  // namespace qrb::fuzzing
