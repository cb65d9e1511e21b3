// Peak memory of the program printing one named file of 1 GB against one of
// 1 KB, as `qrbview --print --color=never FILE > /dev/null`, each run as a
// child process whose own high-water mark is read at its exit. Two fillings:
// the pictures' art over and over, each from a clear screen, so that the
// canvas never holds more than the tallest picture; and plain text lines,
// which grow the canvas to its row bound, where the program stops reading.
// Either way the peak is to follow what the canvas holds, not the file.
// Then --png of files that fill the canvas, whose pictures are tall.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ansi/interpreter.h"
#include "app/art_loader.h"
#include "art_source.h"
#include "canvas/canvas.h"
#include "child_process.h"
#include "scratch_dir.h"

namespace qrb::bench {
namespace {

constexpr char file_name[] = "NAMED.ANS";
constexpr int width = 80;  // no record: the width of a file without one

double kib_of_rows(long rows) { return static_cast<double>(rows) * width * sizeof(cell) / 1024; }

// As the program bounds a canvas of this width (art_loader.cpp).
long row_bound() { return app::max_canvas_cells / std::max(width, app::min_bound_width); }

struct filling {
    std::vector<uint8_t> pattern;
    long canvas_rows;  // the most rows the canvas holds while it is drawn
};

filling corpus_art() {
    long tallest = 0;
    for (const picture& p : pictures()) {
        canvas art(width, static_cast<int>(row_bound()));
        ansi_interpreter(art).feed(art_of(p));
        tallest = std::max<long>(tallest, art.rows());
    }
    return {repeated_art(1), tallest};
}

filling text_lines() {
    const std::string line = "A line of plain text, as a log file or a README holds them.\n";
    std::vector<uint8_t> pattern;
    while (pattern.size() + line.size() <= (size_t{1} << 20)) pattern.insert(pattern.end(), line.begin(), line.end());
    return {pattern, row_bound()};
}

void named_peak_rss(benchmark::State& state, filling (*fill)(), size_t file_size) {
    filling f = fill();
    scratch_dir dir;
    std::string path = dir.path() + "/" + file_name;
    if (!dir.write_file(file_name, f.pattern, file_size)) {
        state.SkipWithError("cannot write the file to print");
        return;
    }
    child_result run;
    for (auto _ : state) run = run_measured({QRB_QRBVIEW, "--print", "--color=never", path});
    if (!run.ok) {
        state.SkipWithError(run.error.c_str());
        return;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file_size));
    state.counters["peak_rss_KiB"] = static_cast<double>(run.peak_kib);
    state.counters["canvas_rows"] = static_cast<double>(f.canvas_rows);
    state.counters["canvas_KiB"] = kib_of_rows(f.canvas_rows);
    state.counters["file_MB"] = static_cast<double>(file_size) / 1e6;
}

// --png of files whose canvas goes to the row bound: the picture is made
// and written a row at a time, so its peak is the canvas and a row or
// two, however tall the picture.
void png_peak_rss(benchmark::State& state, std::vector<uint8_t> pattern, size_t file_size, const char* scale) {
    scratch_dir dir;
    std::string path = dir.path() + "/" + file_name;
    if (!dir.write_file(file_name, pattern, file_size)) {
        state.SkipWithError("cannot write the file to draw");
        return;
    }
    child_result run;
    for (auto _ : state)
        run = run_measured({QRB_QRBVIEW, "--png", scale, "-o", dir.path() + "/picture.png", path});
    if (!run.ok) {
        state.SkipWithError(run.error.c_str());
        return;
    }
    state.counters["peak_rss_KiB"] = static_cast<double>(run.peak_kib);
    state.counters["seconds"] = run.seconds;
    state.counters["file_MB"] = static_cast<double>(file_size) / 1e6;
}

// 50 000 rows of one letter each, 100 kB; 4 MiB of zero bytes (the glyph
// of code 0, 80 to a row, to the bound) at twice the size: 1280 by
// 1 600 000 pixels.
BENCHMARK_CAPTURE(png_peak_rss, text_100KB, std::vector<uint8_t>{'x', '\n'}, size_t{100000}, "--scale=1")
    ->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(png_peak_rss, zeros_4MB_scale2, std::vector<uint8_t>{0}, size_t{4} << 20, "--scale=2")
    ->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// Erases over a canvas that the art made tall with one letter far down:
// each pass of the pattern writes that letter again and blanks every row
// above it in blue, from a canvas emptied by ESC[2J or not. Time and peak
// are to follow the rows written, not the rows erased times the erases.
filling far_erases() {
    const std::string pass = "\x1b[50000Hx\x1b[44m\x1b[H\x1b[J";
    return {std::vector<uint8_t>(pass.begin(), pass.end()), row_bound()};
}
filling far_erases_cleared() {
    const std::string pass = "\x1b[2J\x1b[50000Hx\x1b[44m\x1b[H\x1b[J";
    return {std::vector<uint8_t>(pass.begin(), pass.end()), row_bound()};
}
BENCHMARK_CAPTURE(named_peak_rss, far_erases_64KB, far_erases, size_t{64} << 10)
    ->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(named_peak_rss, far_erases_cleared_64KB, far_erases_cleared, size_t{64} << 10)
    ->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(named_peak_rss, art_1KB, corpus_art, size_t{1} << 10)
    ->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(named_peak_rss, art_1GB, corpus_art, size_t{1} << 30)
    ->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(named_peak_rss, text_1KB, text_lines, size_t{1} << 10)
    ->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(named_peak_rss, text_1GB, text_lines, size_t{1} << 30)
    ->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qrb::bench
