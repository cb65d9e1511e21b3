/*
 * Finished runs go to the console reporter and are then copied into a map, which counter() and
 * seconds() read afterwards. A benchmark without an error-free run has no entry, so both return
 * nullopt for it.
 */
#include "results.h"

#include <unistd.h>

namespace qrb::bench {
namespace {

benchmark::ConsoleReporter::OutputOptions console_options() {
    return isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_Color : benchmark::ConsoleReporter::OO_None;
}

double to_seconds(benchmark::TimeUnit unit) {
    switch (unit) {
    case benchmark::kNanosecond: return 1e-9;
    case benchmark::kMicrosecond: return 1e-6;
    case benchmark::kMillisecond: return 1e-3;
    case benchmark::kSecond: return 1;
    }
    return 1;
}

}  // namespace

results::results() : ConsoleReporter(console_options()) {}

// Of repeated runs the last one counts; aggregates are left out.
void results::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    // The key is the function name alone, so runs of one function with different arguments share
    // an entry.
    for (const Run& run : runs)
        if (run.run_type == Run::RT_Iteration && !run.error_occurred) runs_[run.run_name.function_name] = run;
}

std::optional<double> results::counter(const std::string& benchmark, const std::string& name) const {
    auto run = runs_.find(benchmark);
    if (run == runs_.end()) return std::nullopt;
    auto value = run->second.counters.find(name);
    if (value == run->second.counters.end()) return std::nullopt;
    return value->second.value;
}

std::optional<double> results::seconds(const std::string& benchmark) const {
    auto run = runs_.find(benchmark);
    if (run == runs_.end()) return std::nullopt;
    // The adjusted time is per iteration in the run's own unit: 250 in milliseconds gives 250 *
    // 1e-3 = 0.25.
    return run->second.GetAdjustedRealTime() * to_seconds(run->second.time_unit);
}

}  // namespace qrb::bench
