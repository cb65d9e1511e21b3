// A pack as the scene ships one: 300 entries of real art (the corpus files
// over again, under numbered names), deflated, about 10 MB, written once
// into a scratch folder with libarchive's writer. Two things are timed,
// each beside unzip (a tool of the benchmark alone, installed by
// tools/deps.sh bench) on the same pack, in rounds, medians:
// - the listing: the pack opened and its directory listed whole, in this
//   process as the browser does it, beside `unzip -l PACK` as a child;
// - an entry opened: in this process, the pack opened, listed, the middle
//   entry found and its first bytes read, as the key that opens it waits
//   for them; and `qrbview --print PACK/NAME` beside `unzip -p PACK NAME`,
//   both child processes that read the directory and decompress one entry.
#include <benchmark/benchmark.h>

#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "art_source.h"
#include "catalog/packs.h"
#include "child_process.h"
#include "core/pack_files.h"
#include "scratch_dir.h"
#include "side_by_side.h"

namespace qrb::bench {
namespace {

constexpr int pack_entries = 300;
constexpr size_t pack_size = 10u << 20;
constexpr int rounds = 9;

struct bench_pack {
    scratch_dir dir;
    std::string path;
    std::string middle;  // the name of the entry opened
    size_t bytes = 0;
};

std::vector<test_packs::pack_item> items(int copies) {
    std::vector<test_packs::pack_item> out;
    const std::vector<picture>& all = pictures();
    for (int i = 0; i < pack_entries; ++i) {
        const picture& p = all[static_cast<size_t>(i) % all.size()];
        std::string body;
        for (int c = 0; c < copies; ++c) body.append(p.bytes.begin(), p.bytes.end());
        char name[16];
        std::snprintf(name, sizeof name, "%03d-", i);
        out.push_back({name + p.name, body});
    }
    return out;
}

// Each entry the picture repeated as often as it takes for the pack to
// reach its size.
const bench_pack& the_pack() {
    static bench_pack b;
    static bool made = [] {
        b.path = b.dir.path() + "/month.zip";
        size_t once = test_packs::make_pack(test_packs::kind::zip_deflated, items(1)).size();
        std::vector<test_packs::pack_item> all = items(static_cast<int>((pack_size + once - 1) / once));
        std::string bytes = test_packs::make_pack(test_packs::kind::zip_deflated, all);
        b.bytes = bytes.size();
        b.middle = all[pack_entries / 2].name;
        FILE* f = std::fopen(b.path.c_str(), "wb");
        if (f != nullptr) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        return true;
    }();
    (void)made;
    return b;
}

void list_all(catalog& c) {
    while (c.list_more(std::chrono::steady_clock::time_point::max())) {
    }
}

// unzip's path; empty, and the benchmark skipped, when it is not there.
std::string unzip_for(benchmark::State& state) {
    std::string unzip = find_program("unzip");
    if (unzip.empty()) state.SkipWithError("unzip not found (Debian package unzip)");
    return unzip;
}

void pack_list(benchmark::State& state) {
    std::string unzip = unzip_for(state);
    if (unzip.empty()) return;
    const bench_pack& pack = the_pack();
    std::string error;
    size_t listed = 0;
    paired_times t;
    for (auto _ : state)
        t = side_by_side(
            rounds,
            [&] {
                return timed([&] {
                    std::unique_ptr<catalog> c = open_pack(pack.path, error);
                    if (!c) return;
                    list_all(*c);
                    listed = c->entries().size();
                });
            },
            [&] { return seconds_of(run_timed({unzip, "-l", pack.path}), error); });
    if (!put_pair(state, t, error, listed == pack_entries, "the pack did not list whole")) return;
    state.counters["entries"] = static_cast<double>(listed);
    state.counters["pack_bytes"] = static_cast<double>(pack.bytes);
}

// The pack opened and listed, the entry found and its first bytes in hand.
double open_entry_once(const bench_pack& pack, std::string& error) {
    bool got = false;
    double s = timed([&] {
        std::unique_ptr<catalog> c = open_pack(pack.path, error);
        if (!c) return;
        list_all(*c);
        for (size_t i = 0; i < c->entries().size(); ++i) {
            if (c->entries()[i].name != pack.middle) continue;
            std::unique_ptr<art_source> entry = c->open_entry(i, error);
            std::span<const uint8_t> bytes;
            for (art_source::status st = entry ? entry->read(bytes) : art_source::status::end;
                 st == art_source::status::again; st = entry->read(bytes)) {
                struct pollfd in = {entry->fd(), POLLIN, 0};
                poll(&in, 1, -1);
            }
            got = !bytes.empty();
        }
    });
    return got ? s : -1;
}

void pack_open(benchmark::State& state) {
    std::string unzip = unzip_for(state);
    if (unzip.empty()) return;
    const bench_pack& pack = the_pack();
    std::string error;
    std::vector<double> in_process;
    paired_times t;
    for (auto _ : state) {
        for (int i = 0; i < rounds; ++i) in_process.push_back(open_entry_once(pack, error));
        t = side_by_side(
            rounds,
            [&] {
                return seconds_of(run_timed({QRB_QRBVIEW, "--print", "--color=never", pack.path + "/" + pack.middle}),
                                  error);
            },
            [&] { return seconds_of(run_timed({unzip, "-p", pack.path, pack.middle}), error); });
    }
    double opened = median(in_process);
    if (put_pair(state, t, error, opened >= 0, "the entry could not be read")) state.counters["open_s"] = opened;
}

BENCHMARK(pack_list)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(pack_open)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qrb::bench
