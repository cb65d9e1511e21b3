// The pager in pixels inside tmux, with a tmux of the test's own: a
// script named tmux answers `tmux display -p` as tmux would (its version,
// passthrough on or off, the pane's place), and the test answers the
// terminal's questions as tmux and the terminal behind it do. With
// passthrough on, the question and the pictures go through tmux's DCS
// passthrough, at the pane's place on the outer terminal, and every way
// out deletes every image through it; off, the pager is text and says how
// to turn it on; a protocol asked for that cannot get through is refused
// in one line; under GNU screen the pager is text.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <functional>
#include <string>

#include "core/art_fixtures.h"
#include "core/pixel_decoders.h"
#include "core/png_reader.h"
#include "e2e/detached_run.h"
#include "e2e/fixture_dir.h"
#include "e2e/pixel_cases.h"
#include "e2e/ptyterm.h"
#include "e2e/restored_terminal.h"
#include "pixels/terminal_replies.h"

namespace e2e {
namespace {

using qrb::testing::pixel_terminal;

// The pane: 25 by 80 cells of 10 by 20 pixels, on an outer terminal where
// it starts at row 4, column 6 (tmux's status line at the top counted).
const termsize pane_size{25, 80, 800, 500};
constexpr int pane_top = 3, pane_left = 5;
const std::string kitty_reply = "\x1b_Gi=31;OK\x1b\\\x1b[6;20;10t\x1b[?62;22c";
const std::string tmux_da = "\x1b[?1;2c";  // tmux's own answer to Device Attributes

struct tmux_fixture {
    fixture_dir dir;
    qrb::png_reader::picture png;
    explicit tmux_fixture(const std::string& answer = "3.3a\t1\t2\t5\ton\ttop") {
        dir.write("tall.ans", fixture::tall_art());
        dir.write("tmux", "#!/bin/sh\nprintf '" + answer + "\\n'\n");
        chmod((dir.path() + "/tmux").c_str(), 0755);
        detached_result r = run_detached(dir.path(), stream::pipe, stream::pipe, nullptr, {"--png", "-o", "tall.png", "tall.ans"});
        EXPECT_EQ(r.status, 0) << r.err;
        png = qrb::png_reader::decode(dir.read("tall.png"));
    }
    std::vector<std::string> env() const {
        return {"TERM=screen-256color", "COLORTERM=truecolor", "TMUX=/tmp/qrb-none/default,1,0", "TMUX_PANE=%0",
                "PATH=" + dir.path() + ":/usr/bin:/bin"};
    }
};

bool has(const ptyterm& term, std::string_view what, size_t from = 0) {
    return term.output().find(what, from) != std::string::npos;
}

// What went through tmux to the outer terminal: the insides of every
// ESC P tmux; ... ESC \, the doubled ESCs single again.
std::string passed_through(std::string_view out) {
    std::string inner;
    constexpr std::string_view start = "\x1bPtmux;";
    for (size_t at = out.find(start); at != std::string_view::npos; at = out.find(start, at)) {
        at += start.size();
        while (at < out.size()) {
            if (out[at] == '\x1b' && at + 1 < out.size() && out[at + 1] == '\x1b') {
                inner += '\x1b';
                at += 2;
            } else if (out[at] == '\x1b' && at + 1 < out.size() && out[at + 1] == '\\') {
                at += 2;
                break;
            } else {
                inner += out[at++];
            }
        }
    }
    return inner;
}

// Answers each Device Attributes question the program put to tmux itself
// (not through it), as tmux does; true once `enough` of them were.
struct tmux_answers {
    size_t answered = 0;
    void pump(ptyterm& term) {
        const std::string& out = term.output();
        size_t asked = 0;
        for (size_t at = out.find("\x1b[c"); at != std::string::npos; at = out.find("\x1b[c", at + 1))
            if (at == 0 || out[at - 1] != '\x1b') ++asked;
        for (; answered < asked; ++answered) term.send(tmux_da);
    }
};

// The outer terminal's pixels against the png's rows from y, the window
// at the pane's row 1 and column col.
int differences(const ptyterm& term, const qrb::png_reader::picture& png, int y, int col) {
    pixel_terminal outer(40, 100, 10, 20);
    outer.feed(passed_through(term.output()));
    EXPECT_EQ(outer.errors(), std::vector<std::string>{});
    qrb::testing::rgb_image shown = outer.screen();
    int count = 0;
    const int left = (pane_left + col - 1) * 10, top = pane_top * 20;
    for (int dy = 0; dy < 480; ++dy)
        for (int x = 0; x < png.width; ++x)
            if (!(shown.at(left + x, top + dy) == png.at(x, y + dy))) ++count;
    return count;
}

// The picture through tmux where the pane is, after the keys; focus back
// from another window draws it again; q deletes every image.
TEST(PixelsInTmux, ThroughThePassthroughAtThePanesPlace) {
    tmux_fixture f;
    ptyterm term(f.dir.path(), f.env(), pane_size, {"tall.ans"});
    tmux_answers tmux;
    // First a question to tmux itself, which answers once it has read the
    // start of the alternate screen; then the question through it.
    std::string through_query = "\x1bPtmux;";
    for (char c : qrb::pixel_query()) through_query += c == '\x1b' ? std::string("\x1b\x1b") : std::string(1, c);
    ASSERT_TRUE(term.wait_for([&] {
        tmux.pump(term);
        return has(term, through_query);
    })) << term.dump();
    EXPECT_FALSE(has(term, qrb::pixel_query())) << "asked past tmux";
    term.send(kitty_reply);
    ASSERT_TRUE(term.wait_for_frame([&] {
        tmux.pump(term);
        return passed_through(term.output()).find("a=p") != std::string::npos &&
               term.line(25).find("1-30/100") != std::string::npos;
    })) << term.dump();
    EXPECT_EQ(differences(term, f.png, 0, 9), 0);
    EXPECT_TRUE(has(term, "\x1b[?1004h")) << "focus events";
    EXPECT_EQ(passed_through(term.output()).find("q=1"), std::string::npos) << "an answer would go to the active pane";

    size_t before = term.output().size();
    term.send("j");
    ASSERT_TRUE(term.wait_for_frame([&] {
        return term.line(25).find("2-31/100") != std::string::npos &&
               passed_through(term.output().substr(before)).find("a=p") != std::string::npos;
    }));
    EXPECT_EQ(differences(term, f.png, 16, 9), 0);

    // Back in view: tmux drew the pane in text; the picture goes again.
    before = term.output().size();
    term.send("\x1b[O");
    term.send("\x1b[I");
    ASSERT_TRUE(term.wait_for_frame([&] {
        tmux.pump(term);
        return passed_through(term.output().substr(before)).find("a=t") != std::string::npos;
    })) << term.dump();
    EXPECT_EQ(differences(term, f.png, 16, 9), 0);
    EXPECT_EQ(term.line(25).find("\x1b"), std::string::npos);
    EXPECT_TRUE(term.line(25).find("2-31/100") != std::string::npos) << term.dump();

    term.send("q");
    EXPECT_EQ(term.wait_exit(), 0);
    pixel_terminal outer(40, 100, 10, 20);
    outer.feed(passed_through(term.output()));
    EXPECT_TRUE(outer.images().empty());
    EXPECT_TRUE(outer.placements().empty());
    EXPECT_TRUE(term.output().ends_with("\x1b[?1004l" + std::string("\x1b[?1049l\x1b[?25h\x1b[?7h")) ||
                has(term, "\x1b[?1004l"));
    EXPECT_EQ(restore_faults(term), std::vector<std::string>{});
}

class PixelsInTmuxWaysOut : public ::testing::TestWithParam<way_out> {};

// Every way out deletes every image, through tmux, and turns the focus
// events off.
TEST_P(PixelsInTmuxWaysOut, DeleteEveryImage) {
    tmux_fixture f;
    ptyterm term(f.dir.path(), f.env(), pane_size, {"--pixels=kitty", "tall.ans"});
    tmux_answers tmux;
    ASSERT_TRUE(term.wait_for([&] {
        tmux.pump(term);
        return passed_through(term.output()).find("a=p") != std::string::npos;
    })) << term.dump();
    EXPECT_FALSE(has(term, qrb::pixel_query()));
    GetParam().leave(term);
    EXPECT_EQ(term.wait_exit(), GetParam().status);
    pixel_terminal outer(40, 100, 10, 20);
    outer.feed(passed_through(term.output()));
    EXPECT_TRUE(outer.images().empty());
    EXPECT_TRUE(outer.placements().empty());
    size_t off = term.output().rfind("\x1b[?1004l"), on = term.output().rfind("\x1b[?1004h");
    ASSERT_NE(off, std::string::npos);
    EXPECT_GT(off, on);
    EXPECT_EQ(restore_faults(term), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Ways, PixelsInTmuxWaysOut,
    ::testing::Values(way_out{"q", [](ptyterm& t) { t.send("q"); }, 0},
                      way_out{"CtrlC", [](ptyterm& t) { t.send("\x03"); }, 128 + SIGINT},
                      way_out{"terminate", [](ptyterm& t) { t.send_signal(SIGTERM); }, 128 + SIGTERM},
                      way_out{"hang_up_signal", [](ptyterm& t) { t.send_signal(SIGHUP); }, 128 + SIGHUP}),
    [](const auto& info) { return std::string(info.param.name); });

// Passthrough off, or a tmux too old for it: text, with one hint on the
// status line until a key; told a protocol, the program refuses in one
// line and leaves the terminal alone.
TEST(PixelsInTmux, WithoutPassthroughTextAndAHint) {
    struct hint_case {
        const char* answer;
        const char* hint;
    };
    for (const hint_case& c : {hint_case{"3.3a\t0\t0\t0\toff\tbottom", "set -g allow-passthrough on"},
                               hint_case{"3.2a\t1\t0\t0\ton\tbottom", "tmux 3.3 or later"}}) {
        SCOPED_TRACE(c.answer);
        tmux_fixture f(c.answer);
        ptyterm term(f.dir.path(), f.env(), pane_size, {"tall.ans"});
        ASSERT_TRUE(term.wait_for_frame([&] { return term.line(25).find(c.hint) != std::string::npos; })) << term.dump();
        EXPECT_TRUE(term.line(1).starts_with("row 1 ")) << term.dump();
        EXPECT_FALSE(has(term, "\x1bPtmux;"));
        EXPECT_FALSE(has(term, qrb::pixel_query()));
        term.send("j");
        ASSERT_TRUE(term.wait_for_frame([&] { return term.line(25).find("2-25/100") != std::string::npos; }));
        EXPECT_EQ(term.line(25).find(c.hint), std::string::npos) << "the hint stays";
        term.send("q");
        EXPECT_EQ(term.wait_exit(), 0);

        for (const char* forced : {"--pixels=kitty", "--pixels=sixel"}) {
            ptyterm refused(f.dir.path(), f.env(), pane_size, {forced, "tall.ans"});
            EXPECT_EQ(refused.wait_exit(), 1);
            EXPECT_EQ(refused.errors(), std::string("qrbview: ") + forced + " inside tmux: " +
                                            (std::string_view(c.hint).starts_with("set") ? "pictures in tmux: " : "pictures in tmux need ") +
                                            (std::string_view(c.hint).starts_with("set") ? c.hint : "tmux 3.3 or later") + "\n");
            EXPECT_FALSE(refused.altscreen());
            EXPECT_EQ(refused.output(), "");
        }
    }
}

// Under GNU screen: text, nothing asked; a protocol asked for is refused.
TEST(PixelsInTmux, GnuScreenIsText) {
    tmux_fixture f;
    std::vector<std::string> env = {"TERM=screen-256color", "COLORTERM=truecolor", "STY=1234.pts-0.host"};
    ptyterm term(f.dir.path(), env, pane_size, {"tall.ans"});
    ASSERT_TRUE(term.wait_for_frame([&] { return term.line(25).find("1-24/100") != std::string::npos; })) << term.dump();
    EXPECT_FALSE(has(term, qrb::pixel_query()));
    EXPECT_FALSE(has(term, "\x1bPtmux;"));
    term.send("q");
    EXPECT_EQ(term.wait_exit(), 0);
    ptyterm refused(f.dir.path(), env, pane_size, {"--pixels=kitty", "tall.ans"});
    EXPECT_EQ(refused.wait_exit(), 1);
    EXPECT_NE(refused.errors().find("GNU screen"), std::string::npos) << refused.errors();
    EXPECT_EQ(refused.output(), "");
}

}  // namespace
}  // namespace e2e
