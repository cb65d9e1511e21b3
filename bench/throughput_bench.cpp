// How fast the interpreters turn art into cells: the menu's viewer on its
// text screen and the standard one of named files on a canvas, beside
// libvterm's screen layer and a plain sum over the same bytes, which no
// interpreter can beat. Every stream is fed in the host's 64 KiB chunks to
// a fresh screen or canvas. The corpus stream is the art of each picture,
// without its record and Ctrl-Z, which would end a named file's drawing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <span>
#include <vector>

#include "ansi/interpreter.h"
#include "art_source.h"
#include "canvas/canvas.h"
#include "generated_art.h"
#include "screen/textscreen.h"
#include "side_by_side.h"
#include "viewer/ansistate.h"
#include "vterm_reference.h"

namespace qrb::bench {
namespace {

constexpr size_t stream_size = size_t{50} << 20;
constexpr size_t chunk_size = 64 * 1024;  // what the host reads at a time
constexpr uint32_t synthetic_seed = 20240601;
constexpr int paired_rounds = 9;

using stream = const std::vector<uint8_t>& (*)();

const std::vector<uint8_t>& corpus_stream() {
    static const std::vector<uint8_t> bytes = repeated_art(stream_size);
    return bytes;
}

const std::vector<uint8_t>& synthetic_stream() {
    static const std::vector<uint8_t> bytes = sequence_heavy_stream(synthetic_seed, stream_size);
    return bytes;
}

template <typename Sink>
void feed_in_chunks(const std::vector<uint8_t>& bytes, Sink& sink) {
    std::span<const uint8_t> all(bytes);
    for (size_t at = 0; at < all.size(); at += chunk_size)
        sink.feed(all.subspan(at, std::min(chunk_size, all.size() - at)));
}

// The screen set up as the viewer sets it up before a file.
void prepare(textscreen& screen) {
    screen._settextcolor(7);
    screen._setbkcolor(0);
    screen._clearscreen(0);
    screen._settextwindow(1, 1, 25, 80);
    screen._wrapon(1);
}

void count_bytes(benchmark::State& state, const std::vector<uint8_t>& bytes) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    state.counters["stream_MB"] = static_cast<double>(bytes.size()) / 1e6;
}

void feed_core(const std::vector<uint8_t>& bytes) {
    textscreen screen;
    prepare(screen);
    ansistate interpreter(screen);
    feed_in_chunks(bytes, interpreter);
    benchmark::DoNotOptimize(screen.cells().data());
    benchmark::ClobberMemory();
}

// On a canvas 80 wide, as a named file without a record gets. False when
// the interpreter stopped early at a Ctrl-Z.
bool feed_standard(const std::vector<uint8_t>& bytes) {
    canvas art(80);
    ansi_interpreter interpreter(art);
    feed_in_chunks(bytes, interpreter);
    benchmark::DoNotOptimize(art.row(0));
    benchmark::ClobberMemory();
    return !interpreter.ended();
}

void throughput_core(benchmark::State& state, stream source) {
    const std::vector<uint8_t>& bytes = source();
    for (auto _ : state) feed_core(bytes);
    count_bytes(state, bytes);
}

// The standard interpreter side by side with the menu's, round after
// round; the time reported is the standard one's median.
void throughput_standard(benchmark::State& state, stream source) {
    const std::vector<uint8_t>& bytes = source();
    paired_times t;
    bool whole = true;
    for (auto _ : state) {
        t = side_by_side(
            paired_rounds, [&] { return timed([&] { whole = feed_standard(bytes) && whole; }); },
            [&] { return timed([&] { feed_core(bytes); }); });
        state.SetIterationTime(t.first_seconds);
    }
    if (!whole) {
        state.SkipWithError("the stream holds a Ctrl-Z: the standard interpreter stopped early");
        return;
    }
    double megabytes = static_cast<double>(bytes.size()) / 1e6;
    state.counters["stream_MB"] = megabytes;
    state.counters["standard_MBps"] = megabytes / t.first_seconds;
    state.counters["core_MBps"] = megabytes / t.second_seconds;
    // Time over time: above 1 the standard interpreter is the slower.
    state.counters["time_ratio"] = t.ratio;
    state.counters["rounds"] = t.rounds;
}

void throughput_libvterm(benchmark::State& state, stream source) {
    const std::vector<uint8_t>& bytes = source();
    for (auto _ : state) {
        vterm_reference terminal;
        feed_in_chunks(bytes, terminal);
        benchmark::ClobberMemory();
    }
    count_bytes(state, bytes);
}

void throughput_bytesum(benchmark::State& state, stream source) {
    const std::vector<uint8_t>& bytes = source();
    for (auto _ : state) {
        uint64_t sum = std::accumulate(bytes.begin(), bytes.end(), uint64_t{0});
        benchmark::DoNotOptimize(sum);
    }
    count_bytes(state, bytes);
}

// The same sum one byte at a time: the barrier in the loop keeps the
// compiler from summing many bytes per instruction, so this is the floor
// for any loop that looks at each byte on its own, as a byte interpreter
// does. For information beside the real floor above.
void throughput_byteloop(benchmark::State& state, stream source) {
    const std::vector<uint8_t>& bytes = source();
    for (auto _ : state) {
        uint64_t sum = 0;
        for (uint8_t byte : bytes) {
            sum += byte;
            benchmark::DoNotOptimize(sum);
        }
    }
    count_bytes(state, bytes);
}

BENCHMARK_CAPTURE(throughput_core, corpus, corpus_stream)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(throughput_standard, corpus, corpus_stream)
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(throughput_libvterm, corpus, corpus_stream)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(throughput_bytesum, corpus, corpus_stream)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(throughput_byteloop, corpus, corpus_stream)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(throughput_core, synthetic, synthetic_stream)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(throughput_standard, synthetic, synthetic_stream)
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(throughput_libvterm, synthetic, synthetic_stream)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(throughput_bytesum, synthetic, synthetic_stream)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(throughput_byteloop, synthetic, synthetic_stream)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qrb::bench
