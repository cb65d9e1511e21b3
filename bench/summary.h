// The one table the team reads: throughput and its ratios, terminal bytes
// per frame against the least needed, start-up time and peak memory, each
// beside its target.
#pragma once

#include "results.h"

namespace qrb::bench {

void print_summary(const results& measured);

}  // namespace qrb::bench
