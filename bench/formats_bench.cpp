// The readers of the scene's formats (src/formats/): each on a generated
// file of its format, three ways.
// - The reader alone, in this process: the bytes fed in 64 KiB pieces onto
//   a fresh canvas, side by side in rounds with the ANSI reader on an ANSI
//   file of the same size, medians.
// - The whole program: qrbview --png against the ansilove command drawing
//   the same file, child processes side by side in rounds, medians.
//   ansilove has no Avatar reader: the Avatar file is set against ansilove
//   drawing the ANSI file of the same size.
// - Peak memory of qrbview --print --color=never FILE > /dev/null for a file
//   of 1 KB and one of 1 GB, each written to a scratch folder and removed
//   after: the canvas's row bound is to bound it, not the file's size.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/art_loader.h"
#include "canvas/canvas.h"
#include "child_process.h"
#include "formats/formats.h"
#include "generated_formats.h"
#include "scratch_dir.h"
#include "side_by_side.h"

namespace qrb::bench {
namespace {

constexpr size_t reader_bytes = size_t{3} << 20;  // every picture within the canvas's row bound
constexpr size_t program_bytes = size_t{1} << 20;
constexpr int reader_rounds = 9;
constexpr int program_rounds = 3;

// The seconds one reader takes over the bytes, as the program reads a file.
// The bounds the program gives a canvas.
reader_setup program_setup() {
    reader_setup setup;
    setup.max_cells = app::max_canvas_cells;
    setup.min_bound_width = app::min_bound_width;
    return setup;
}

double read_once(const art_format& format, const std::vector<uint8_t>& bytes, long& rows, bool& bounded) {
    reader_setup setup = program_setup();
    canvas art(80, setup.row_bound(80));
    return timed([&] {
        auto reader = format.make(art, setup);
        constexpr size_t piece = 64 << 10;
        for (size_t at = 0; at < bytes.size() && !reader->ended(); at += piece)
            reader->feed(std::span(bytes).subspan(at, std::min(piece, bytes.size() - at)));
        reader->finish();
        rows = art.rows();
        bounded = art.truncated();
        benchmark::DoNotOptimize(art.row(0));
    });
}

void reader_alone(benchmark::State& state, const char* name) {
    const art_format* format = format_named(name);
    std::vector<uint8_t> bytes = generated_format(name, reader_bytes).bytes(reader_bytes);
    std::vector<uint8_t> ansi = generated_format("ansi", bytes.size()).bytes(bytes.size());
    long rows = 0, ansi_rows = 0;
    bool bounded = false, ansi_bounded = false;
    paired_times t;
    for (auto _ : state)
        t = side_by_side(
            reader_rounds, [&] { return read_once(*format, bytes, rows, bounded); },
            [&] { return read_once(ansi_format(), ansi, ansi_rows, ansi_bounded); });
    state.counters["file_MB"] = static_cast<double>(bytes.size()) / 1e6;
    state.counters["reader_MBps"] = static_cast<double>(bytes.size()) / 1e6 / t.first_seconds;
    state.counters["ansi_MBps"] = static_cast<double>(ansi.size()) / 1e6 / t.second_seconds;
    state.counters["time_ratio"] = t.ratio;  // this reader over the ANSI reader
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["ansi_rows"] = static_cast<double>(ansi_rows);
    // 1 when the picture went past the canvas's row bound, so that the
    // speed is not over all of the bytes.
    state.counters["cut"] = bounded || ansi_bounded;
    state.counters["rounds"] = t.rounds;
}

// ansilove's name for the format's files; Avatar, which it cannot read,
// has it draw the ANSI file.
const char* peer_type(const std::string& format) {
    if (format == "bin") return "bin";
    if (format == "xbin") return "xb";
    if (format == "adf") return "adf";
    if (format == "idf") return "idf";
    if (format == "tundra") return "tnd";
    if (format == "pcboard") return "pcb";
    return "ans";
}

void program_png(benchmark::State& state, const char* name) {
    std::string ansilove = find_program("ansilove");
    if (ansilove.empty()) {
        state.SkipWithError("ansilove not found (Debian package ansilove)");
        return;
    }
    scratch_dir dir;
    format_file ours_file = generated_format(name, program_bytes);
    std::string format = name;
    format_file peer_file = format == "avatar" ? generated_format("ansi", program_bytes) : ours_file;
    std::string ours_path = dir.path() + "/" + ours_file.name, peer_path = dir.path() + "/" + peer_file.name;
    if (!ours_file.write(ours_path, program_bytes) || !peer_file.write(peer_path, program_bytes)) {
        state.SkipWithError("cannot write the file to draw");
        return;
    }
    std::vector<std::string> ours = {QRB_QRBVIEW, "--png", "-o", dir.path() + "/ours.png", ours_path};
    std::vector<std::string> theirs = {ansilove, "-q", "-S", "-t", peer_type(format), "-o", dir.path() + "/x.png",
                                       peer_path};
    std::string error;
    paired_times t;
    for (auto _ : state)
        t = side_by_side(
            program_rounds, [&] { return seconds_of(run_timed(ours), error); },
            [&] { return seconds_of(run_timed(theirs), error); });
    if (!put_pair(state, t, error)) return;  // qrbview over ansilove
    state.counters["file_MB"] = static_cast<double>(program_bytes) / 1e6;
}

void print_peak_rss(benchmark::State& state, const char* name, size_t size) {
    scratch_dir dir;
    format_file file = generated_format(name, size);
    std::string path = dir.path() + "/" + file.name;
    if (!file.write(path, size)) {
        state.SkipWithError("cannot write the file to print");
        return;
    }
    child_result run;
    for (auto _ : state) run = run_measured({QRB_QRBVIEW, "--print", "--color=never", path});
    if (!run.ok) {
        state.SkipWithError(run.error.c_str());
        return;
    }
    long canvas_cells = static_cast<long>(program_setup().row_bound(file.width)) * file.width;
    state.counters["peak_rss_KiB"] = static_cast<double>(run.peak_kib);
    state.counters["canvas_KiB"] = static_cast<double>(canvas_cells) * sizeof(cell) / 1024;  // at its row bound
    state.counters["file_kB"] = static_cast<double>(file.size(size)) / 1e3;
}

#define QRB_FORMAT_BENCH(format)                                                                              \
    BENCHMARK_CAPTURE(reader_alone, format, #format)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond); \
    BENCHMARK_CAPTURE(program_png, format, #format)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);  \
    BENCHMARK_CAPTURE(print_peak_rss, format##_1KB, #format, size_t{1} << 10)                                    \
        ->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);                                          \
    BENCHMARK_CAPTURE(print_peak_rss, format##_1GB, #format, size_t{1} << 30)                                    \
        ->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond)

QRB_FORMAT_BENCH(bin);
QRB_FORMAT_BENCH(xbin);
QRB_FORMAT_BENCH(adf);
QRB_FORMAT_BENCH(idf);
QRB_FORMAT_BENCH(tundra);
QRB_FORMAT_BENCH(pcboard);
QRB_FORMAT_BENCH(avatar);
QRB_FORMAT_BENCH(ansi);

}  // namespace
}  // namespace qrb::bench
