// Start-up to the first full frame with 200 art files in the directory:
// opening the directory, building the sorted list, the menu's first drawing
// and its render. No terminal is set up; what the terminal itself costs is
// outside the program.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "art_source.h"
#include "host/directory.h"
#include "host/renderer.h"
#include "menu/filelist.h"
#include "menu/filemenu.h"
#include "picture_files.h"
#include "scratch_dir.h"

namespace qrb::bench {
namespace {

constexpr int file_count = 200;
constexpr size_t small_file_size = 2048;

// The console's first wait for a key: one frame rendered, then Esc.
class first_frame : public keyboard {
public:
    first_frame(const textscreen& screen, std::string& out) : screen_(screen), out_(out) {}
    uint8_t getch() override {
        renderer(colourmode::truecolor).render(screen_, out_);
        return key_esc;
    }

private:
    const textscreen& screen_;
    std::string& out_;
};

void fill_with_art(const scratch_dir& dir) {
    const std::vector<picture>& art = pictures();
    for (int i = 0; i < file_count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "ART%03d.QRB", (i * 37) % file_count);
        const picture& p = art[static_cast<size_t>(i) % art.size()];
        dir.write_file(name, p.bytes, std::min(small_file_size, p.bytes.size()));
    }
}

void startup_first_frame(benchmark::State& state) {
    scratch_dir dir;
    fill_with_art(dir);
    inside_dir here(dir.path());
    if (!here.ok()) {
        state.SkipWithError("cannot enter the scratch directory");
        return;
    }
    int16_t listed = 0;
    std::string out;
    for (auto _ : state) {
        out.clear();
        directory search;
        search.open();
        filetable table;
        buildfiles(table, search, "*.qrb");
        textscreen screen;
        first_frame keys(screen, out);
        picture_files unused(pictures());
        filemenu(table, screen, keys, unused).run();
        listed = table.amtfiles;
    }
    state.counters["files_listed"] = listed;
    state.counters["frame_bytes"] = static_cast<double>(out.size());
}

BENCHMARK(startup_first_frame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qrb::bench
