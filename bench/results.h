// Keeps what each benchmark reported, by name, while the usual console
// report goes out, so that a summary can be printed once all have run.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace qrb::bench {

class results : public benchmark::ConsoleReporter {
public:
    results();

    void ReportRuns(const std::vector<Run>& runs) override;

    // A counter of the named benchmark ("throughput_core/corpus", say);
    // none when that benchmark did not run, failed or has no such counter.
    std::optional<double> counter(const std::string& benchmark, const std::string& name) const;

    // Real time of one iteration in seconds.
    std::optional<double> seconds(const std::string& benchmark) const;

private:
    std::map<std::string, Run> runs_;
};

}  // namespace qrb::bench
