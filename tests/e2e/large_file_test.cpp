// A large picture, tens of megabytes of coloured blocks that scroll up
// through the screen: it is shown as it builds, in more than one frame, and
// the program's memory stays small, as it reads the file in chunks and
// keeps nothing of it.
#include <gtest/gtest.h>

#include "e2e/art_screen.h"
#include "e2e/menu_view.h"
#include "e2e/output_check.h"
#include "e2e/process_view.h"

namespace e2e {
namespace {

// Several frame intervals' worth of drawing even on a fast machine.
constexpr size_t picture_size = 30u << 20;
constexpr long memory_bound_kib = 64 << 10;
constexpr char last_words[] = "end of the picture";
constexpr char frame_start[] = "\x1b[?2026h";

// One row of blocks with a new colour every few cells, ended by a line
// break, so that the picture scrolls up through the screen as tall art
// does; the phase shifts the colours from row to row.
void append_row(std::string& out, int phase) {
    static const char glyphs[] = {'\xdb', '\xb0', '\xb1', '\xb2', '\xdc', '\xdf', ' ', 'o'};
    for (int col = 1; col <= 79; ++col) {
        int shade = phase + col;
        if (col % 4 == 1)
            out += "\x1b[" + std::to_string(shade % 2) + ";3" + std::to_string(shade % 8) + ";4" +
                   std::to_string((shade / 8) % 8) + "m";
        out += glyphs[shade % 8];
    }
    out += "\r\n";
}

// Ends on a cleared screen with one line, so the end is easy to see.
std::string large_picture() {
    std::string out;
    out.reserve(picture_size + 1024);
    for (int phase = 0; out.size() < picture_size; ++phase) append_row(out, phase);
    out += "\x1b[0m\x1b[2J\x1b[12;30H";
    out += last_words;
    return out;
}

// The largest resident size the process has had, from /proc; -1 when it
// cannot be told.
long peak_memory_kib(pid_t pid) {
    std::string peak = status_field(pid, "VmHWM");
    return peak.empty() ? -1 : std::stol(peak);
}

size_t count(std::string_view text, std::string_view what) {
    size_t found = 0;
    for (size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + what.size())) ++found;
    return found;
}

TEST(LargeFile, BuildsVisiblyInBoundedMemoryAndEndsNormally) {
    art_screen art(large_picture());
    ptyterm& term = art.term;
    ASSERT_TRUE(art.wait_listed());
    size_t before_enter = term.output().size();
    term.send("\r");
    ASSERT_TRUE(term.wait_for_frame([&] { return term.line(12) == std::string(29, ' ') + last_words; }))
        << term.dump();
    long peak = peak_memory_kib(term.pid());
    std::string drawing = term.output().substr(before_enter);
    EXPECT_GT(count(drawing, frame_start), 1u) << "the picture showed only once it was complete";
    ASSERT_GT(peak, 0);
    EXPECT_LT(peak, memory_bound_kib) << "peak resident size in KiB";

    term.send("x");
    EXPECT_TRUE(wait_for_menu(term, {art_name}, 0));
    term.send("\x1b");
    EXPECT_EQ(term.wait_exit(), 0);
    EXPECT_EQ(foreign_output(term.output()), std::vector<std::string>{});
}

}  // namespace
}  // namespace e2e
