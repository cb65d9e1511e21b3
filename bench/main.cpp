// Runs the benchmarks with the usual report, then prints one summary table.
#include <benchmark/benchmark.h>

#include "results.h"
#include "summary.h"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    qrb::bench::results measured;
    benchmark::RunSpecifiedBenchmarks(&measured);
    benchmark::Shutdown();
    qrb::bench::print_summary(measured);
    return 0;
}
