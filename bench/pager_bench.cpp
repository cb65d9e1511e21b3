// Bytes the pager sends for its two moves down, at 80x25 (24 rows of the
// picture and the status line), for every picture taller than a page: one
// row (j), with the scroll hint the program gives the renderer, and one
// page (Space), each after the first full frame. Each is counted beside
// the least it needs (see needed_bytes.h); the row scroll also beside the
// least for the one row of cells that comes in.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/art_loader.h"
#include "art_source.h"
#include "host/namedfile.h"
#include "host/renderer.h"
#include "needed_bytes.h"
#include "pager/pager.h"
#include "loaded_pictures.h"
#include "picture_dir.h"

namespace qrb::bench {
namespace {

constexpr int terminal_rows = 25, terminal_cols = 80;


struct move_bytes {
    size_t written = 0;
    size_t needed = 0;
    size_t one_row = 0;  // the least for the last row alone, written whole
};

// The pager on a terminal set up afresh: its first full frame, then one
// key, presented as the program presents it (pager_program.cpp).
move_bytes after_first_frame(const document& doc, uint8_t key, colourmode mode) {
    pager view;
    view.resize(terminal_rows, terminal_cols);
    view.open(doc, 0, 1);
    renderer terminal(mode);
    terminal.invalidate();
    frame before, after;
    std::string out;
    view.compose(before);
    view.take_scroll();
    terminal.render(before, out);

    view.key(key);
    view.compose(after);
    int moved = view.take_scroll();
    if (moved != 0) terminal.scroll(1, after.rows - 1, moved);
    out.clear();
    terminal.render(after, out);

    move_bytes bytes;
    bytes.written = out.size();
    bytes.needed = needed_after_move(before, after, 1, after.rows - 1, moved, mode);
    terminal_view last_row_unknown(after);
    last_row_unknown.forget(after.rows - 1);
    bytes.one_row = needed_bytes(last_row_unknown, after, mode);
    return bytes;
}

struct mean {
    double sum = 0, count = 0;
    void add(size_t v) {
        sum += static_cast<double>(v);
        ++count;
    }
    double value() const { return count > 0 ? sum / count : 0; }
};

void pager_bytes(benchmark::State& state, colourmode mode) {
    mean row_written, row_needed, row_cells, page_written, page_needed;
    int pictures_used = 0;
    for (auto _ : state) {
        row_written = row_needed = row_cells = page_written = page_needed = {};
        pictures_used = 0;
        for (const auto& loader : loaded_pictures()) {
            if (loader->art().rows() <= terminal_rows - 1) continue;
            ++pictures_used;
            move_bytes row = after_first_frame(loader->doc(), 'j', mode);
            row_written.add(row.written);
            row_needed.add(row.needed);
            row_cells.add(row.one_row);
            move_bytes page = after_first_frame(loader->doc(), ' ', mode);
            page_written.add(page.written);
            page_needed.add(page.needed);
        }
    }
    if (pictures_used == 0) {
        state.SkipWithError("no picture is taller than a page");
        return;
    }
    state.counters["row_written"] = row_written.value();
    state.counters["row_needed"] = row_needed.value();
    state.counters["row_of_cells"] = row_cells.value();
    state.counters["page_written"] = page_written.value();
    state.counters["page_needed"] = page_needed.value();
    state.counters["pictures"] = pictures_used;
}

BENCHMARK_CAPTURE(pager_bytes, truecolor, colourmode::truecolor)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(pager_bytes, cube256, colourmode::cube256)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(pager_bytes, ansi16, colourmode::ansi16)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qrb::bench
