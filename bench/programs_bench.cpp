// The whole program beside the command a person would otherwise use, both
// run as child processes over every picture file, side by side, round
// after round: printing (qrbview --print in 24-bit colour against iconv
// from code page 437), and pictures (qrbview --png against the ansilove
// command, both one call a file, as a thumbnailer runs them; qrbview with
// all the files in one call too); and the start of the program, one tiny
// file printed, against cat. Output goes to /dev/null, the pictures
// to a directory of their own. The times are medians.
#include <benchmark/benchmark.h>

#include <cstdint>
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
constexpr int start_rounds = 201;

std::vector<std::string> with_pictures(std::vector<std::string> argv) {
    argv.insert(argv.end(), picture_paths().begin(), picture_paths().end());
    return argv;
}

void report(benchmark::State& state, const paired_times& t, const std::string& error) {
    if (put_pair(state, t, error)) state.counters["files"] = static_cast<double>(picture_paths().size());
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

// The seconds of one call a file, added up; -1 when one failed.
double one_call_a_file(const std::vector<std::string>& command, std::string& error) {
    double total = 0;
    for (const std::string& path : picture_paths()) {
        std::vector<std::string> argv = command;
        argv.push_back(path);
        double s = seconds_of(run_timed(argv), error);
        if (s < 0) return s;
        total += s;
    }
    return total;
}

void program_png(benchmark::State& state) {
    std::string ansilove = find_program("ansilove");
    if (ansilove.empty()) {
        state.SkipWithError("ansilove not found (Debian package ansilove)");
        return;
    }
    scratch_dir out;
    std::vector<std::string> ours = {QRB_QRBVIEW, "--png", "-o", out.path() + "/ours.png"};
    std::vector<std::string> theirs = {ansilove, "-q", "-S", "-o", out.path() + "/x.png"};
    std::string error;
    paired_times t;
    for (auto _ : state)
        t = side_by_side(
            png_rounds, [&] { return one_call_a_file(ours, error); }, [&] { return one_call_a_file(theirs, error); });
    report(state, t, error);
    std::vector<std::string> all = with_pictures({QRB_QRBVIEW, "--png", "--output=" + out.path()});
    std::vector<double> one_call;
    for (int i = 0; i < png_rounds; ++i) one_call.push_back(seconds_of(run_timed(all), error));
    state.counters["qrbview_one_call_s"] = median(one_call);
}

// The start of a preview call: one tiny file printed, beside cat of it,
// many rounds, for the cost of starting the program (its libraries
// loaded, its tables made) rather than of drawing.
void program_start(benchmark::State& state) {
    std::string cat = find_program("cat");
    if (cat.empty()) {
        state.SkipWithError("cat not found");
        return;
    }
    scratch_dir dir;
    std::string tiny = dir.path() + "/tiny.ans";
    const std::string art = "\x1b[1;31mHELLO\x1b[0m\r\n";
    if (!dir.write_file("tiny.ans", std::vector<uint8_t>(art.begin(), art.end()), art.size())) {
        state.SkipWithError("cannot write the file");
        return;
    }
    std::string error;
    paired_times t;
    for (auto _ : state)
        t = side_by_side(
            start_rounds, [&] { return seconds_of(run_timed({QRB_QRBVIEW, "--print", tiny}), error); },
            [&] { return seconds_of(run_timed({cat, tiny}), error); });
    put_pair(state, t, error);
}

BENCHMARK(program_start)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(program_print)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(program_png)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qrb::bench
