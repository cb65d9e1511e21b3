// The one table the team reads: throughput and its ratios, terminal bytes
// per frame and per pager move against the least needed, start-up time,
// peak memory, and the program against its peers, each beside its target.
#pragma once

#include "results.h"

namespace qrb::bench {

void print_summary(const results& measured);

}  // namespace qrb::bench
