// A pack of 10 000 entries of the art (each picture cut to 4 KiB),
// deflated, read whole: `qrbview --print PACK` and `qrbview --info PACK`
// beside `bsdtar -xOf PACK` (libarchive's own tool, which inflates every
// entry once), child processes side by side, medians. And the browser's
// first screen of details (the 24 rows in view read as its loop reads
// them) in the pack against the same in a folder of the same files, in
// this process.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <poll.h>
#include <string>
#include <vector>

#include "app/art_loader.h"
#include "art_source.h"
#include "browser/browser.h"
#include "catalog/open_catalog.h"
#include "child_process.h"
#include "core/pack_files.h"
#include "scratch_dir.h"
#include "side_by_side.h"

namespace qrb::bench {
namespace {

constexpr int whole_entries = 10000;
constexpr size_t entry_size = 4096;
constexpr int child_rounds = 3;
constexpr int screen_rounds = 9;
constexpr int screen_rows = 25;

struct big_pack {
    scratch_dir dir;
    std::string path, folder;
    size_t bytes = 0;
    bool made = false;
};

const big_pack& the_pack() {
    static big_pack b;
    static bool once = [] {
        const std::vector<picture>& all = pictures();
        std::vector<test_packs::pack_item> items;
        b.folder = b.dir.path() + "/folder";
        std::string mk = "mkdir -p '" + b.folder + "'";
        if (std::system(mk.c_str()) != 0) return false;
        for (int i = 0; i < whole_entries; ++i) {
            const picture& p = all[static_cast<size_t>(i) % all.size()];
            char name[24];
            std::snprintf(name, sizeof name, "%05d-", i);
            std::string bytes(p.bytes.begin(), p.bytes.begin() + static_cast<long>(std::min(entry_size, p.bytes.size())));
            items.push_back({name + p.name, bytes});
            if (!b.dir.write_file("folder/" + items.back().name, std::vector<uint8_t>(bytes.begin(), bytes.end()),
                                  bytes.size()))
                return false;
        }
        std::string zip = test_packs::make_pack(test_packs::kind::zip_deflated, items);
        b.bytes = zip.size();
        b.path = b.dir.path() + "/many.zip";
        FILE* f = std::fopen(b.path.c_str(), "wb");
        if (f == nullptr) return false;
        bool whole = std::fwrite(zip.data(), 1, zip.size(), f) == zip.size();
        std::fclose(f);
        b.made = whole;
        return whole;
    }();
    (void)once;
    return b;
}

void whole_pack(benchmark::State& state, const char* mode) {
    std::string bsdtar = find_program("bsdtar");
    if (bsdtar.empty()) {
        state.SkipWithError("bsdtar not found (Debian package libarchive-tools)");
        return;
    }
    const big_pack& pack = the_pack();
    if (!pack.made) {
        state.SkipWithError("the pack could not be made");
        return;
    }
    std::string error;
    paired_times t;
    for (auto _ : state)
        t = side_by_side(
            child_rounds,
            [&] { return seconds_of(run_timed({QRB_QRBVIEW, mode, "--color=never", pack.path}), error); },
            [&] { return seconds_of(run_timed({bsdtar, "-xOf", pack.path}), error); });
    if (!put_pair(state, t, error)) return;
    state.counters["entries"] = whole_entries;
    state.counters["pack_bytes"] = static_cast<double>(pack.bytes);
}

void whole_pack_print(benchmark::State& state) { whole_pack(state, "--print"); }
void whole_pack_info(benchmark::State& state) { whole_pack(state, "--info"); }

// The browser's first screen: the catalog opened and listed, and the
// details of the rows in view read, each entry through the loader, as the
// browser's loop reads them.
double first_screen(const std::string& path, std::string& error) {
    return timed([&] {
        std::unique_ptr<catalog> c = open_catalog(path, error);
        if (!c) return;
        while (c->list_more(std::chrono::steady_clock::time_point::max())) {
        }
        browser b;
        b.resize(screen_rows, 80);
        b.show(c->title(), c->entries());
        b.listed(false, {});
        for (size_t entry : b.in_view()) {
            std::unique_ptr<art_source> source = c->open_entry(entry, error);
            if (!source) continue;
            app::art_loader loader(std::move(source), std::nullopt);
            for (auto p = loader.step(); p != app::art_loader::progress::done; p = loader.step())
                if (p == app::art_loader::progress::waiting) {
                    struct pollfd in = {loader.fd(), POLLIN, 0};
                    poll(&in, 1, -1);
                }
        }
    });
}

void browser_first_screen(benchmark::State& state) {
    const big_pack& pack = the_pack();
    if (!pack.made) {
        state.SkipWithError("the pack could not be made");
        return;
    }
    std::string error;
    paired_times t;
    for (auto _ : state)
        t = side_by_side(
            screen_rounds, [&] { return first_screen(pack.path, error); },
            [&] { return first_screen(pack.folder, error); });
    if (t.rounds == 0 || !error.empty()) {
        state.SkipWithError(error.empty() ? "nothing read" : error.c_str());
        return;
    }
    state.counters["pack_s"] = t.first_seconds;
    state.counters["folder_s"] = t.second_seconds;
    state.counters["time_ratio"] = t.ratio;
    state.counters["rows"] = screen_rows - 1;
}

BENCHMARK(whole_pack_print)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(whole_pack_info)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(browser_first_screen)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qrb::bench
