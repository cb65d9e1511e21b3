// The pager in pixels against the text pager, side by side: the bytes and
// the time of one key (j, a row down; Space, a page down) after the first
// frame, on an 80x25 terminal of 10 by 20 pixel cells, for every picture
// taller than the window; and the time from the start of the built
// program, in a pseudo-terminal, to its first picture of the largest file.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <memory>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "app/art_loader.h"
#include "app/pixel_view.h"
#include "app/browser_pictures.h"
#include "browser/browser.h"
#include "browser/wall.h"
#include "catalog/open_catalog.h"
#include "pixels/tile_painter.h"
#include "art_source.h"
#include "export/png.h"
#include "host/namedfile.h"
#include "host/renderer.h"
#include "pager/pager.h"
#include "loaded_pictures.h"
#include "picture_dir.h"
#include "pixels/kitty_painter.h"
#include "pixels/picture.h"
#include "pixels/sixel_painter.h"
#include "raster/library_fonts.h"

namespace qrb::bench {
namespace {

using steady = std::chrono::steady_clock;

constexpr pixel_screen screen{25, 80, 10, 20};


enum class way { text, kitty, sixel, kitty_rgb };

// One present as the program makes it: the frame's text, then the picture.
struct presenter {
    const document& doc;
    way how;
    pager view;
    renderer text{colourmode::truecolor};
    std::unique_ptr<pixel_painter> painter;
    raster_style style;
    bool stretch = false;
    frame f;
    std::string out;

    presenter(const document& d, way w) : doc(d), how(w) {
        view.resize(screen.rows, screen.cols);
        view.open(doc, 0, 1);
        if (how != way::text) {
            png_options asked{"", 0, 1};
            png_options opts = png_options_for(asked, doc.record, doc.art->look().codepage);
            std::string error;
            png_style(*doc.art, doc.ice, opts, style, error);
            stretch = opts.stretch;
            pixel_picture picture(*doc.art, style, stretch);
            view.show_in_pixels(rows_in_view(screen, picture.row_height()), columns_in_view(screen, picture.column_width()),
                                app::rows_of(picture, screen));
            if (how == way::kitty) painter = std::make_unique<kitty_painter>();
            else if (how == way::kitty_rgb) painter = std::make_unique<kitty_painter>(1, false);
            else painter = std::make_unique<sixel_painter>(1000, 1000, 256);
        }
        text.invalidate();
    }
    size_t present(bool first) {
        out.clear();
        view.compose(f);
        int moved = view.take_scroll();
        if (moved != 0 && how == way::text) text.scroll(1, f.rows - 1, moved);
        text.render(f, out);
        if (painter) {
            pixel_picture picture(*doc.art, style, stretch);
            pixel_window w = window_onto(screen, picture.width(), picture.height(), picture.column_left(view.left()),
                                         view.pixel_top());
            painter->show(picture, screen, w, picture.height(), first, out);
            text.cursor_moved();
        }
        return out.size();
    }
};

struct tally {
    double bytes = 0, seconds = 0, count = 0;
    void add(size_t b, double s) {
        bytes += static_cast<double>(b);
        seconds += s;
        ++count;
    }
};

void pixel_keys(benchmark::State& state) {
    if (library_fonts().empty()) {
        state.SkipWithError("built without libansilove's fonts");
        return;
    }
    constexpr int ways = 4;
    tally rows[ways], pages[ways], firsts[ways];
    int used = 0;
    for (auto _ : state) {
        for (auto& t : rows) t = {};
        for (auto& t : pages) t = {};
        for (auto& t : firsts) t = {};
        used = 0;
        for (const auto& loader : loaded_pictures()) {
            if (loader->art().rows() * 16 <= screen.area_height()) continue;
            ++used;
            // The three ways one after the other on each picture and key.
            for (uint8_t key : {uint8_t('j'), uint8_t(' ')})
                for (way w : {way::text, way::kitty, way::sixel, way::kitty_rgb}) {
                    presenter p(loader->doc(), w);
                    auto t0 = steady::now();
                    size_t first = p.present(true);
                    auto t1 = steady::now();
                    p.view.key(key);
                    size_t bytes = p.present(false);
                    auto t2 = steady::now();
                    int i = static_cast<int>(w);
                    (key == 'j' ? rows : pages)[i].add(bytes, std::chrono::duration<double>(t2 - t1).count());
                    if (key == 'j') firsts[i].add(first, std::chrono::duration<double>(t1 - t0).count());
                }
        }
    }
    if (used == 0) {
        state.SkipWithError("no picture is taller than the window");
        return;
    }
    // kitty_rgb: kitty's uploads all deflated RGB, as before they went as
    // PNG where the picture has a palette's colours.
    const char* names[] = {"text", "kitty", "sixel", "kitty_rgb"};
    for (int i = 0; i < ways; ++i) {
        state.counters[std::string(names[i]) + "_row_bytes"] = rows[i].bytes / rows[i].count;
        state.counters[std::string(names[i]) + "_row_us"] = rows[i].seconds / rows[i].count * 1e6;
        state.counters[std::string(names[i]) + "_page_bytes"] = pages[i].bytes / pages[i].count;
        state.counters[std::string(names[i]) + "_page_us"] = pages[i].seconds / pages[i].count * 1e6;
        state.counters[std::string(names[i]) + "_first_bytes"] = firsts[i].bytes / firsts[i].count;
        state.counters[std::string(names[i]) + "_first_us"] = firsts[i].seconds / firsts[i].count * 1e6;
    }
    state.counters["pictures"] = used;
}
BENCHMARK(pixel_keys)->Unit(benchmark::kMillisecond)->Iterations(1);

// The built program in a pseudo-terminal of 10 by 20 pixel cells: seconds
// from its start until `done` holds for what it wrote; then q.
double until_first_picture(const std::string& file, const std::string& option, bool (*done)(const std::string&)) {
    struct winsize ws {};
    ws.ws_row = static_cast<unsigned short>(screen.rows);
    ws.ws_col = static_cast<unsigned short>(screen.cols);
    ws.ws_xpixel = static_cast<unsigned short>(screen.cols * screen.cell_width);
    ws.ws_ypixel = static_cast<unsigned short>(screen.rows * screen.cell_height);
    int master = -1;
    auto start = steady::now();
    pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid < 0) return -1;
    if (pid == 0) {
        setenv("TERM", "xterm-256color", 1);
        setenv("COLORTERM", "truecolor", 1);
        execl(QRB_QRBVIEW, "qrbview", option.c_str(), file.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    std::string out;
    double seconds = -1;
    auto give_up = start + std::chrono::seconds(20);
    while (steady::now() < give_up) {
        struct pollfd in = {master, POLLIN, 0};
        if (poll(&in, 1, 100) <= 0) continue;
        char buffer[65536];
        ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) break;
        out.append(buffer, static_cast<size_t>(n));
        if (done(out)) {
            seconds = std::chrono::duration<double>(steady::now() - start).count();
            break;
        }
    }
    [[maybe_unused]] ssize_t w = write(master, "q", 1);
    // Read on to its end, so that it is not held up writing.
    for (auto end = steady::now() + std::chrono::seconds(5); steady::now() < end;) {
        struct pollfd in = {master, POLLIN, 0};
        if (poll(&in, 1, 50) > 0) {
            char buffer[65536];
            if (read(master, buffer, sizeof buffer) <= 0) break;
        }
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = -1;
            break;
        }
    }
    if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    close(master);
    return seconds;
}

bool text_frame(const std::string& out) { return out.find("\x1b[?2026l") != std::string::npos; }
bool kitty_picture(const std::string& out) {
    size_t at = out.find("\x1b_Ga=p");
    return at != std::string::npos && out.find("\x1b[?2026l", at) != std::string::npos;
}
bool sixel_picture(const std::string& out) {
    size_t at = out.find("\x1bP9;1;0q");
    return at != std::string::npos && out.find("\x1b[?2026l", at) != std::string::npos;
}

void pixel_first_picture(benchmark::State& state) {
    const std::vector<std::string>& paths = picture_paths();
    if (paths.empty()) {
        state.SkipWithError("no pictures");
        return;
    }
    std::string largest = *std::max_element(paths.begin(), paths.end(), [](const std::string& a, const std::string& b) {
        struct stat sa {}, sb {};
        stat(a.c_str(), &sa);
        stat(b.c_str(), &sb);
        return sa.st_size < sb.st_size;
    });
    struct stat st {};
    stat(largest.c_str(), &st);
    std::vector<double> text, kitty, sixel;
    for (auto _ : state) {
        // Side by side, in rounds.
        for (int round = 0; round < 5; ++round) {
            text.push_back(until_first_picture(largest, "--pixels=never", text_frame));
            kitty.push_back(until_first_picture(largest, "--pixels=kitty", kitty_picture));
            sixel.push_back(until_first_picture(largest, "--pixels=sixel", sixel_picture));
        }
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["bytes"] = static_cast<double>(st.st_size);
    state.counters["text_ms"] = median(text) * 1e3;
    state.counters["kitty_ms"] = median(kitty) * 1e3;
    state.counters["sixel_ms"] = median(sixel) * 1e3;
}
BENCHMARK(pixel_first_picture)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace qrb::bench

namespace qrb::bench {
namespace {

// The wall's first screen: the browser on the bench's pictures as a
// folder, 80x25 cells of 10x20 pixels, the thumbnails of the tiles in view
// read and made (each entry's top, four times smaller), then drawn: the
// time from the key to the whole screen, and its bytes, in kitty, in
// sixel and in half blocks (text, the renderer's bytes).
void wall_first_screen(benchmark::State& state) {
    if (library_fonts().empty()) {
        state.SkipWithError("built without libansilove's fonts");
        return;
    }
    const pixel_screen cells{25, 80, 10, 20};
    double seconds[3] = {0, 0, 0}, bytes[3] = {0, 0, 0};
    int tiles = 0, rounds = 0;
    for (auto _ : state) {
        for (int way = 0; way < 3; ++way) {
            std::string error;
            std::unique_ptr<catalog> folder = open_catalog(picture_dir().path(), error);
            if (!folder) {
                state.SkipWithError(error.c_str());
                return;
            }
            while (folder->list_more(steady::now() + std::chrono::seconds(1))) {
            }
            browser list;
            list.resize(cells.rows, cells.cols);
            list.show(folder->title(), folder->entries());
            list.listed(false, {});
            wall shown;
            shown.resize(cells.rows, cells.cols);
            app::options opts;
            app::browser_pictures pictures;
            const bool pixels = way < 2;
            pictures.set_room(pixels, cells, wall::tile_cols, wall::tile_rows);
            std::vector<size_t> wanted;
            for (const wall::tile_place& t : shown.in_view(list)) wanted.push_back(t.entry);
            auto t0 = steady::now();
            while (pictures.read_thumbnails(*folder, wanted, opts, steady::now() + std::chrono::milliseconds(8))) {
            }
            std::vector<placed_tile> placed;
            frame f;
            app::compose_wall(shown, list, pictures, pixels, f, placed);
            renderer text{colourmode::truecolor};
            text.invalidate();
            std::string out;
            text.render(f, out);
            if (pixels) {
                tile_painter painter(way == 0 ? pixel_protocol::kitty : pixel_protocol::sixel, 1000, 1000, 256);
                painter.show(placed, cells, true, out);
            }
            seconds[way] += std::chrono::duration<double>(steady::now() - t0).count();
            bytes[way] += static_cast<double>(out.size());
            tiles = static_cast<int>(wanted.size());
        }
        ++rounds;
    }
    const char* names[] = {"kitty", "sixel", "half_blocks"};
    for (int way = 0; way < 3; ++way) {
        state.counters[std::string(names[way]) + "_ms"] = seconds[way] / rounds * 1e3;
        state.counters[std::string(names[way]) + "_bytes"] = bytes[way] / rounds;
    }
    state.counters["tiles"] = tiles;
}
BENCHMARK(wall_first_screen)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace qrb::bench
