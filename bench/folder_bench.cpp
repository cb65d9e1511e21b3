// A folder of 5000 art files in the browser: the first frame (the folder
// opened, one slice of its listing, the list composed and rendered), and
// the whole listing, which opens each file for its first and last bytes,
// side by side with `ls -l` stating each one in a child process.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "browser/browser.h"
#include "catalog/open_catalog.h"
#include "child_process.h"
#include "host/renderer.h"
#include "picture_files.h"
#include "scratch_dir.h"
#include "side_by_side.h"

namespace qrb::bench {
namespace {

constexpr int file_count = 5000;
constexpr size_t small_file_size = 2048;
constexpr int rounds = 9;
constexpr auto list_slice = std::chrono::milliseconds(8);  // as the browser lists

// Art of every kind the folder is searched for: by extension, by content
// alone, and a few files that are left out.
bool fill(const scratch_dir& dir) {
    const std::vector<picture>& art = pictures();
    const std::vector<uint8_t> program = {'M', 'Z', 0x90, 0, 3, 0, 0, 0};
    for (int i = 0; i < file_count; ++i) {
        char name[32];
        const char* ext = i % 10 == 0 ? "" : i % 10 == 1 ? ".exe" : ".ans";
        std::snprintf(name, sizeof name, "art%04d%s", (i * 37) % file_count, ext);
        const std::vector<uint8_t>& bytes = i % 10 == 1 ? program : art[static_cast<size_t>(i) % art.size()].bytes;
        if (!dir.write_file(name, bytes, std::min(small_file_size, bytes.size()))) return false;
    }
    return true;
}

void folder_listing(benchmark::State& state) {
    scratch_dir dir;
    if (!fill(dir)) {
        state.SkipWithError("cannot write the folder");
        return;
    }
    std::string ls = find_program("ls");
    size_t first_slice = 0, listed = 0;
    double first_frame_s = 0;
    std::string error;
    paired_times t;
    for (auto _ : state) {
        first_frame_s = timed([&] {
            std::unique_ptr<catalog> c = open_catalog(dir.path(), error);
            if (!c) return;
            c->list_more(std::chrono::steady_clock::now() + list_slice);
            browser b;
            b.resize(25, 80);
            b.show(c->title(), c->entries());
            b.listed(true, {});
            frame f;
            b.compose(f, nullptr);
            std::string out;
            renderer(colourmode::truecolor).render(f, out);
            first_slice = c->entries().size();
        });
        t = side_by_side(
            rounds,
            [&] {
                return timed([&] {
                    std::unique_ptr<catalog> c = open_catalog(dir.path(), error);
                    if (!c) return;
                    while (c->list_more(std::chrono::steady_clock::now() + std::chrono::seconds(1))) {}
                    listed = c->entries().size();
                });
            },
            [&] {
                child_result r = run_timed({ls, "-l", dir.path()});
                return r.ok ? r.seconds : -1;
            });
    }
    if (t.rounds == 0) {
        state.SkipWithError("ls -l failed");
        return;
    }
    state.counters["files"] = file_count;
    state.counters["listed"] = static_cast<double>(listed);
    state.counters["first_slice_entries"] = static_cast<double>(first_slice);
    state.counters["first_frame_ms"] = first_frame_s * 1e3;
    state.counters["listing_ms"] = t.first_seconds * 1e3;
    state.counters["ls_ms"] = t.second_seconds * 1e3;
    state.counters["time_ratio"] = t.ratio;
}

BENCHMARK(folder_listing)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace qrb::bench
