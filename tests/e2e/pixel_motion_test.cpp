// Pictures in pixels that change by themselves: blinking text (iCE
// colours off) blinks at a VGA's rate, the one phase and the other held to
// --png of the file and of the same file with the blinking glyphs blank,
// each phase after the first two a placement switch in kitty and the
// blinking cells again in sixel; --no-blink keeps the visible phase. And a
// file played at modem speed is drawn as it builds, at most a frame a
// frame interval, ending on the picture --png draws.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "core/art_fixtures.h"
#include "core/pixel_decoders.h"
#include "core/png_reader.h"
#include "e2e/detached_run.h"
#include "e2e/fixture_dir.h"
#include "e2e/pixel_cases.h"
#include "e2e/ptyterm.h"
#include "e2e/restored_terminal.h"

namespace e2e {
namespace {

using qrb::testing::pixel_terminal;
using steady = std::chrono::steady_clock;

const termsize pixel_size{25, 80, 800, 500};

qrb::png_reader::picture png_of(const fixture_dir& dir, const std::string& name) {
    detached_result r = run_detached(dir.path(), stream::pipe, stream::pipe, nullptr, {"--png", "-o", name + ".png", name});
    EXPECT_EQ(r.status, 0) << r.err;
    return qrb::png_reader::decode(dir.read(name + ".png"));
}

bool has(const ptyterm& term, std::string_view what, size_t from = 0) {
    return term.output().find(what, from) != std::string::npos;
}

size_t count(std::string_view text, std::string_view what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Pixels of the terminal's picture, the window at column col from the top,
// that differ from the png's rows from y by more than slack.
int differences(const ptyterm& term, const qrb::png_reader::picture& png, int y, int col, int slack) {
    pixel_terminal screen(pixel_size.rows, pixel_size.cols, 10, 20);
    screen.feed(term.output());
    if (!screen.errors().empty()) return -1;
    return pixels_off(screen.screen(), (col - 1) * 10, 0, png, y, png.width, 480, slack);
}

class PixelBlink : public ::testing::TestWithParam<protocol_case> {};

TEST_P(PixelBlink, BothPhasesAndOnlyTheChangeEachTime) {
    const protocol_case& c = GetParam();
    fixture_dir dir;
    dir.write("blink.ans", fixture::blinking_art(false));
    dir.write("blank.ans", fixture::blinking_art(true));
    qrb::png_reader::picture shown = png_of(dir, "blink.ans"), hidden = png_of(dir, "blank.ans");
    ASSERT_EQ(shown.error, "");
    ASSERT_EQ(hidden.error, "");
    ptyterm term(dir.path(), truecolor_env(), pixel_size, {c.option, "blink.ans"});
    auto in_phase = [&](const qrb::png_reader::picture& png) {
        return term.wait_for_frame([&] { return differences(term, png, 0, 9, c.slack) == 0; });
    };
    ASSERT_TRUE(in_phase(shown)) << "the visible phase first";
    ASSERT_TRUE(in_phase(hidden)) << "then the hidden one";
    ASSERT_TRUE(in_phase(shown)) << "and the visible one again";
    // Both phases are on the terminal now: each next one costs the change.
    const size_t first_frame = term.output().find("\x1b[?2026l");
    size_t before = term.output().size();
    ASSERT_TRUE(in_phase(hidden));
    size_t phase = term.output().size() - before;
    if (std::string_view(c.name) == "kitty") {
        EXPECT_LT(phase, 500u) << "a placement switch";
        EXPECT_EQ(count(term.output().substr(before), "a=t"), 0u);
    } else {
        EXPECT_LT(phase * 3, first_frame) << "the blinking cells, not the whole picture";
    }
    term.send("q");
    EXPECT_EQ(term.wait_exit(), 0);
    EXPECT_EQ(restore_faults(term), std::vector<std::string>{});
}

// --no-blink: the visible phase, and it stays, through several phases' time.
TEST_P(PixelBlink, NoBlinkKeepsTheVisiblePhase) {
    const protocol_case& c = GetParam();
    fixture_dir dir;
    dir.write("blink.ans", fixture::blinking_art(false));
    qrb::png_reader::picture shown = png_of(dir, "blink.ans");
    ptyterm term(dir.path(), truecolor_env(), pixel_size, {c.option, "--no-blink", "blink.ans"});
    ASSERT_TRUE(term.wait_for_frame([&] { return differences(term, shown, 0, 9, c.slack) == 0; }));
    size_t after_first = term.output().size();
    const auto until = steady::now() + 4 * std::chrono::milliseconds(229);
    term.wait_for([&] { return steady::now() >= until; });
    EXPECT_EQ(term.output().size(), after_first) << "something more was drawn";
    EXPECT_EQ(differences(term, shown, 0, 9, c.slack), 0);
    term.send("q");
    EXPECT_EQ(term.wait_exit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Protocols, PixelBlink,
                         ::testing::Values(kitty_protocol, sixel_protocol),
                         [](const auto& info) { return std::string(info.param.name); });

class PixelPlayback : public ::testing::TestWithParam<protocol_case> {};

// Played at 19200 baud: pictures while it builds, no more than one a
// frame interval (33 ms) however fast the machine, and at the end the
// picture --png draws, its last rows in view.
TEST_P(PixelPlayback, BuildsInPixelsAndEndsOnThePng) {
    const protocol_case& c = GetParam();
    fixture_dir dir;
    dir.write("tall.ans", fixture::tall_art());
    qrb::png_reader::picture png = png_of(dir, "tall.ans");
    ASSERT_EQ(png.error, "");
    const std::string picture_start = std::string_view(c.name) == "kitty" ? "\x1b_Ga=t" : "\x1bP9;1;0q";
    // The frames that have come by a moment are counted against the time
    // from before the program started to that moment, which holds them all
    // however late the terminal reads them (a busy machine, all at once).
    const auto started = steady::now();
    ptyterm term(dir.path(), truecolor_env(), pixel_size, {c.option, "--baud=19200", "tall.ans"});
    ASSERT_TRUE(term.wait_for([&] { return has(term, picture_start); })) << term.dump();
    ASSERT_TRUE(term.wait_for([&] { return term.line(25).find("/100+") == std::string::npos &&
                                           term.line(25).find("71-100/100") != std::string::npos; }))
        << term.dump();
    const double seconds = std::chrono::duration<double>(steady::now() - started).count();
    const std::string played = term.output();
    ASSERT_TRUE(term.wait_for_frame([&] { return differences(term, png, png.height - 480, 9, c.slack) == 0; }))
        << "the end is not --png's picture";
    // Frames while it played: each frame is one synchronized update.
    const size_t start = played.find(picture_start);
    size_t frames = count(std::string_view(played).substr(start), "\x1b[?2026l");
    EXPECT_GT(frames, 2u) << "it did not build visibly";
    EXPECT_LE(static_cast<double>(frames), seconds / 0.033 + 3) << frames << " frames in " << seconds << " s";
    term.send("q");
    EXPECT_EQ(term.wait_exit(), 0);
    EXPECT_EQ(restore_faults(term), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Protocols, PixelPlayback,
                         ::testing::Values(kitty_protocol, sixel_protocol),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
