// Bytes sent to the terminal for the frames a user waits on: one arrow step
// in the menu, the menu coming back after a picture, and a picture shown on
// a terminal whose contents are unknown. Each is counted beside the least it
// needed (see needed_bytes.h), in each colour mode. The sizes do not depend
// on timing; the times are those of the whole scripted session.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "art_source.h"
#include "frame_recorder.h"
#include "menu/filelist.h"
#include "menu/filemenu.h"
#include "picture_files.h"
#include "viewer/viewansi.h"

namespace qrb::bench {
namespace {

constexpr size_t first_picture_frame = 3;  // after the menu, the extended code and the step

filetable table_of_pictures() {
    std::vector<std::string> names;
    for (const picture& p : pictures()) names.push_back(p.name.substr(0, name_field - 1));
    std::sort(names.begin(), names.end());
    names.resize(std::min(names.size(), static_cast<size_t>(max_files)));
    filetable table;
    for (const std::string& name : names) std::strcpy(table.files[table.amtfiles++], name.c_str());
    return table;
}

// Down once, then Enter and a key for every picture in turn.
std::vector<uint8_t> session_keys() {
    std::vector<uint8_t> keys = {key_extended, scan_down};
    for (size_t i = 0; i < pictures().size(); ++i) {
        keys.push_back(key_enter);
        keys.push_back(' ');
    }
    return keys;
}

struct frame_sum {
    double written = 0, needed = 0;
    void add(const frame& f) {
        written += static_cast<double>(f.written);
        needed += static_cast<double>(f.needed);
    }
};

void report_session(benchmark::State& state, const std::vector<frame>& frames) {
    frame_sum over_menu, redraw;
    for (size_t i = first_picture_frame; i + 1 < frames.size(); i += 2) {
        over_menu.add(frames[i]);
        redraw.add(frames[i + 1]);
    }
    double views = static_cast<double>(pictures().size());
    state.counters["step_written"] = static_cast<double>(frames[2].written);
    state.counters["step_needed"] = static_cast<double>(frames[2].needed);
    state.counters["redraw_written"] = redraw.written / views;
    state.counters["redraw_needed"] = redraw.needed / views;
    state.counters["over_menu_written"] = over_menu.written / views;
    state.counters["over_menu_needed"] = over_menu.needed / views;
}

void frames_menu(benchmark::State& state, colourmode mode) {
    const filetable table = table_of_pictures();
    std::vector<frame> frames;
    for (auto _ : state) {
        textscreen screen;
        frame_recorder keys(screen, mode, session_keys());
        picture_files files(pictures());
        filemenu(table, screen, keys, files).run();
        frames = keys.frames();
    }
    report_session(state, frames);
}

// Returns at once: the screen keeps the picture when the viewer is done.
class no_wait : public keyboard {
public:
    uint8_t getch() override { return key_esc; }
};

const std::vector<textscreen>& picture_screens() {
    static const std::vector<textscreen> screens = [] {
        std::vector<textscreen> shown;
        picture_files files(pictures());
        no_wait keys;
        for (const picture& p : pictures()) {
            textscreen screen;
            viewansi(p.name.c_str(), screen, files, keys);
            shown.push_back(screen);
        }
        return shown;
    }();
    return screens;
}

void frames_present(benchmark::State& state, colourmode mode) {
    const std::vector<textscreen>& screens = picture_screens();
    std::string out;
    double written = 0, needed = 0, worst = 0;
    for (auto _ : state) {
        written = needed = worst = 0;
        for (const textscreen& screen : screens) {
            out.clear();
            renderer(mode).render(screen, out);
            double least = static_cast<double>(needed_bytes(nullptr, screen.cells(), mode));
            written += static_cast<double>(out.size());
            needed += least;
            worst = std::max(worst, static_cast<double>(out.size()) / least);
        }
    }
    double count = static_cast<double>(screens.size());
    state.counters["present_written"] = written / count;
    state.counters["present_needed"] = needed / count;
    state.counters["present_worst_ratio"] = worst;
    state.counters["pictures"] = count;
}

BENCHMARK_CAPTURE(frames_menu, truecolor, colourmode::truecolor)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(frames_menu, cube256, colourmode::cube256)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(frames_menu, ansi16, colourmode::ansi16)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(frames_present, truecolor, colourmode::truecolor)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(frames_present, cube256, colourmode::cube256)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(frames_present, ansi16, colourmode::ansi16)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qrb::bench
