// The whole program beside the command a person would otherwise use, both
// run as child processes over every picture file, side by side, round
// after round: printing (qrbview --print in 24-bit colour against iconv
// from code page 437), and pictures (qrbview --png against the ansilove
// command, which takes one file a call). Output goes to /dev/null, the
// pictures to a directory of their own. The times are medians.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "child_process.h"
#include "picture_dir.h"
#include "scratch_dir.h"
#include "side_by_side.h"

namespace qrb::bench {
namespace {

constexpr int print_rounds = 7;
constexpr int png_rounds = 3;

std::vector<std::string> with_pictures(std::vector<std::string> argv) {
    argv.insert(argv.end(), picture_paths().begin(), picture_paths().end());
    return argv;
}

// The seconds of a run, or -1 with the reason kept.
double seconds_of(const child_result& run, std::string& error) {
    if (run.ok) return run.seconds;
    error = run.error;
    return -1;
}

void report(benchmark::State& state, const paired_times& t, const std::string& error) {
    if (t.rounds == 0) {
        state.SkipWithError(error.c_str());
        return;
    }
    double files = static_cast<double>(picture_paths().size());
    state.counters["qrbview_s"] = t.first_seconds;
    state.counters["peer_s"] = t.second_seconds;
    state.counters["time_ratio"] = t.ratio;  // qrbview over the peer, the median of the rounds
    state.counters["files"] = files;
    state.counters["rounds"] = t.rounds;
}

void program_print(benchmark::State& state) {
    std::string iconv = find_program("iconv");
    if (iconv.empty()) {
        state.SkipWithError("iconv not found");
        return;
    }
    std::vector<std::string> ours = with_pictures({QRB_QRBVIEW, "--print", "--color=truecolor"});
    std::vector<std::string> theirs = with_pictures({iconv, "-f", "cp437", "-t", "utf-8"});
    std::string error;
    paired_times t;
    for (auto _ : state)
        t = side_by_side(
            print_rounds, [&] { return seconds_of(run_timed(ours), error); },
            [&] { return seconds_of(run_timed(theirs), error); });
    report(state, t, error);
}

void program_png(benchmark::State& state) {
    std::string ansilove = find_program("ansilove");
    if (ansilove.empty()) {
        state.SkipWithError("ansilove not found (Debian package ansilove)");
        return;
    }
    scratch_dir out;
    std::vector<std::string> ours = with_pictures({QRB_QRBVIEW, "--png", "--output=" + out.path()});
    std::string error;
    auto theirs = [&] {
        double total = 0;
        for (const std::string& path : picture_paths()) {
            double s = seconds_of(run_timed({ansilove, "-q", "-S", "-o", out.path() + "/x.png", path}), error);
            if (s < 0) return s;
            total += s;
        }
        return total;
    };
    paired_times t;
    for (auto _ : state)
        t = side_by_side(png_rounds, [&] { return seconds_of(run_timed(ours), error); }, theirs);
    report(state, t, error);
}

BENCHMARK(program_print)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(program_png)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qrb::bench
