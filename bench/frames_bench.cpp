// Bytes sent to the terminal for each key of a session, as the program's own
// console writes them, every present a key brings counted: one arrow step in
// the menu, a picture over the menu, the menu coming back after it; and a
// picture shown on a terminal whose contents are unknown. Each is counted
// beside the least it needed (see needed_bytes.h), in each colour mode. The
// session runs over the pictures as files, through the program's own file
// reading; a draw longer than a frame's time would add a present, which the
// count then shows. The times are those of the whole scripted session.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "art_source.h"
#include "frame_recorder.h"
#include "host/console.h"
#include "host/directory.h"
#include "host/hostfiles.h"
#include "menu/filelist.h"
#include "menu/filemenu.h"
#include "picture_dir.h"
#include "picture_files.h"
#include "viewer/viewansi.h"

namespace qrb::bench {
namespace {

constexpr char down[] = "\x1b[B";
constexpr char up[] = "\x1b[A";
constexpr size_t first_view = 3;  // after the start-up, Down and Up

// Down and Up from the start; then for every name in turn: Enter, a key
// back to the menu, and Down to the next name.
std::vector<std::string> session_keys(int names) {
    std::vector<std::string> keys = {down, up};
    for (int i = 0; i < names; ++i) {
        keys.push_back("\r");
        keys.push_back(" ");
        if (i + 1 < names) keys.push_back(down);
    }
    return keys;
}

struct output_sum {
    double written = 0, needed = 0, count = 0;
    void add(const key_output& k) {
        written += static_cast<double>(k.written());
        needed += static_cast<double>(k.needed());
        ++count;
    }
};

// The outputs as session_keys typed them, the last being Esc.
void report_session(benchmark::State& state, const std::vector<key_output>& outputs) {
    output_sum over_menu, redraw;
    size_t most_presents = 0;
    for (size_t i = 1; i + 1 < outputs.size(); ++i) {
        if (i >= first_view && (i - first_view) % 3 == 0) over_menu.add(outputs[i]);
        if (i >= first_view && (i - first_view) % 3 == 1) redraw.add(outputs[i]);
        most_presents = std::max(most_presents, outputs[i].presents.size());
    }
    const key_output& first_step = outputs[1];
    state.counters["step_written"] = static_cast<double>(first_step.written());
    state.counters["step_needed"] = static_cast<double>(first_step.needed());
    state.counters["redraw_written"] = redraw.written / redraw.count;
    state.counters["redraw_needed"] = redraw.needed / redraw.count;
    state.counters["over_menu_written"] = over_menu.written / over_menu.count;
    state.counters["over_menu_needed"] = over_menu.needed / over_menu.count;
    state.counters["views"] = over_menu.count;
    state.counters["most_presents_per_key"] = static_cast<double>(most_presents);
}

// The program as it runs, less its terminal: the directory, the file list,
// the console, the art files and the menu.
void frames_menu(benchmark::State& state, colourmode mode) {
    inside_dir here(picture_dir().path());
    if (!here.ok()) {
        state.SkipWithError("cannot enter the picture directory");
        return;
    }
    std::vector<key_output> outputs;
    for (auto _ : state) {
        directory dir;
        dir.open();
        filetable table;
        buildfiles(table, dir, "*.qrb");
        textscreen screen;
        frame_recorder terminal(screen, mode, session_keys(table.amtfiles));
        console con(screen, mode, terminal);
        con.start();
        hostfiles art(dir, con);
        filemenu(table, screen, con, art).run();
        outputs = terminal.outputs();
    }
    if (outputs.size() < first_view + 3) {
        state.SkipWithError("no picture was viewed");
        return;
    }
    report_session(state, outputs);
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
    frame wanted;
    double written = 0, needed = 0, worst = 0;
    for (auto _ : state) {
        written = needed = worst = 0;
        for (const textscreen& screen : screens) {
            out.clear();
            renderer(mode).render(screen, out);
            frame_of(screen, wanted);
            double least = static_cast<double>(needed_bytes(terminal_view(), wanted, mode));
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
