// The pager in pixels, through a terminal: libvterm shows the text (the
// status line) and the pictures are read back from the bytes the program
// wrote, kitty graphics commands and sixel strings, and held to the
// program's own --png of the file. The start-up query answered as kitty,
// as xterm answers it and not at all; keys typed meanwhile; an error from
// the terminal; a resize; every way out.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>

#include "core/art_fixtures.h"
#include "core/format_files.h"
#include "core/pixel_decoders.h"
#include "core/png_reader.h"
#include "core/sauce_record.h"
#include "core/unifont_reference.h"
#include "e2e/detached_run.h"
#include "e2e/fixture_dir.h"
#include "e2e/pixel_cases.h"
#include "e2e/process_view.h"
#include "e2e/ptyterm.h"
#include "e2e/restored_terminal.h"
#include "pixels/terminal_replies.h"

namespace e2e {
namespace {

using qrb::testing::pixel_terminal;
using qrb::testing::rgb_image;

// 25 by 80 cells of 10 by 20 pixels: 800 by 480 above the status line,
// where the 640 pixels of 80 columns are centred from column 9.
const termsize pixel_size{25, 80, 800, 500};

struct pixel_fixture {
    fixture_dir dir;
    qrb::png_reader::picture png;
    pixel_fixture() {
        dir.write("tall.ans", fixture::tall_art());
        detached_result r = run_detached(dir.path(), stream::pipe, stream::pipe, nullptr, {"--png", "-o", "tall.png", "tall.ans"});
        EXPECT_EQ(r.status, 0) << r.err;
        png = qrb::png_reader::decode(dir.read("tall.png"));
        EXPECT_EQ(png.error, "");
    }
};

bool has(const ptyterm& term, std::string_view what, size_t from = 0) { return term.output().find(what, from) != std::string::npos; }

bool status_has(ptyterm& term, const std::string& text) {
    return term.wait_for_frame([&] { return term.line(25).find(text) != std::string::npos; });
}

// The picture the terminal shows now, against the png's rows from y, the
// window at cell column col; every channel within slack. The terminal is
// of cells of 10 by 20 pixels, of the size given since the output's byte
// `from` on.
int differences(const ptyterm& term, const qrb::png_reader::picture& png, int y, int col, int slack,
                termsize size = pixel_size, size_t from = 0) {
    const int area_w = size.cols * 10, area_h = (size.rows - 1) * 20;
    pixel_terminal screen(size.rows, size.cols, 10, 20);
    screen.feed(std::string_view(term.output()).substr(from));
    EXPECT_EQ(screen.errors(), std::vector<std::string>{});
    const int left = (col - 1) * 10;
    int count = pixels_off(screen.screen(), left, 0, png, y, area_w, area_h, slack);
    // Nothing drawn on the status line, nor beside the picture.
    for (int x = 0; x < area_w; ++x)
        if (screen.drawn(x, area_h)) ++count;
    if (left > 0 && screen.drawn(left - 1, 0)) ++count;
    return count;
}

class PixelPager : public ::testing::TestWithParam<protocol_case> {};

// The picture is --png's, the status line is text and follows the keys,
// and a key that moves the picture a row sends a few bytes in kitty's.
TEST_P(PixelPager, DrawsThePngAndFollowsTheKeys) {
    const protocol_case& c = GetParam();
    pixel_fixture f;
    ptyterm term(f.dir.path(), truecolor_env(), pixel_size, {c.option, "tall.ans"});
    ASSERT_TRUE(status_has(term, "1-30/100")) << term.dump();
    ASSERT_TRUE(term.wait_for_frame([&] { return has(term, c.picture_start); }));
    EXPECT_FALSE(has(term, qrb::pixel_query())) << "asked, though told the protocol";
    EXPECT_TRUE(term.line(25).starts_with(" tall.ans")) << term.line(25);
    EXPECT_EQ(differences(term, f.png, 0, 9, c.slack), 0);
    struct step {
        const char* key;
        const char* status;
        int y;
    };
    for (const step& s : {step{"j", "2-31/100", 16}, step{" ", "32-61/100", 31 * 16}, step{"G", "71-100/100", 1600 - 480},
                          step{"k", "70-99/100", 69 * 16}, step{"g", "1-30/100", 0}}) {
        size_t before = term.output().size();
        term.send(s.key);
        ASSERT_TRUE(status_has(term, s.status)) << s.key << term.dump();
        ASSERT_TRUE(term.wait_for_frame([&] { return has(term, c.picture_start, before) || has(term, "a=p", before); })) << s.key;
        EXPECT_EQ(differences(term, f.png, s.y, 9, c.slack), 0) << "after " << s.key;
        if (std::string_view(c.name) == "kitty" && std::string_view(s.key) == "j") {
            EXPECT_LT(term.output().size() - before, 300u) << "a row down";
        }
    }
    term.send("q");
    EXPECT_EQ(term.wait_exit(), 0);
    EXPECT_EQ(restore_faults(term), std::vector<std::string>{});
}

// The SAUCE box is text; after it the picture comes back.
TEST_P(PixelPager, TheBoxIsTextAndThePictureComesBack) {
    const protocol_case& c = GetParam();
    pixel_fixture f;
    ptyterm term(f.dir.path(), truecolor_env(), pixel_size, {c.option, "tall.ans"});
    ASSERT_TRUE(status_has(term, "1-30/100")) << term.dump();
    term.send("i");
    ASSERT_TRUE(term.wait_for_frame([&] { return term.dump().find("No SAUCE record.") != std::string::npos; })) << term.dump();
    size_t before = term.output().size();
    term.send("x");
    ASSERT_TRUE(term.wait_for_frame([&] { return has(term, c.picture_start, before) || has(term, "a=p", before); }));
    EXPECT_EQ(differences(term, f.png, 0, 9, c.slack), 0);
    term.send("q");
    EXPECT_EQ(term.wait_exit(), 0);
}

// The terminal resized: the picture is centred in the new width, and
// whole again, as --png has it (kitty frees an image the clear of the
// screen left without a placement: it has to be sent again).
TEST_P(PixelPager, ResizeRedraws) {
    const protocol_case& c = GetParam();
    pixel_fixture f;
    ptyterm term(f.dir.path(), truecolor_env(), pixel_size, {c.option, "tall.ans"});
    ASSERT_TRUE(status_has(term, "1-30/100")) << term.dump();
    ASSERT_TRUE(term.wait_for_frame([&] { return has(term, c.picture_start); }));
    term.send("j");
    ASSERT_TRUE(status_has(term, "2-31/100")) << term.dump();
    struct size_case {
        termsize size;
        int col;  // where the picture starts
    };
    for (const size_case& s : {size_case{{25, 60, 600, 500}, 1}, size_case{{25, 100, 1000, 500}, 19}}) {
        size_t before = term.output().size();
        term.resize(s.size);
        ASSERT_TRUE(term.wait_for_frame([&] {
            return has(term, "\x1b[1;" + std::to_string(s.col) + "H" + std::string(c.picture_start), before) ||
                   has(term, "\x1b[1;" + std::to_string(s.col) + "H\x1b_Ga=p", before);
        })) << "the picture at column " << s.col;
        // What the terminal shows after the resize comes of what was sent
        // after it.
        EXPECT_EQ(differences(term, f.png, 16, s.col, c.slack, s.size, before), 0) << s.size.cols << " columns";
    }
    term.send("q");
    EXPECT_EQ(term.wait_exit(), 0);
}

// A record asking for the 4:3 stretch: its rows are 21 and 22 pixels high.
// A page moves the whole area, and the end shows the last pixel row.
TEST_P(PixelPager, AStretchedPictureGoesByPixelRows) {
    const protocol_case& c = GetParam();
    fixture_dir dir;
    fixture::sauce_fields record;
    record.tinfo[1] = 100;
    record.flags = 0x08;
    dir.write("tall.ans", fixture::tall_art() + fixture::sauce_bytes(record));
    detached_result made = run_detached(dir.path(), stream::pipe, stream::pipe, nullptr, {"--png", "-o", "tall.png", "tall.ans"});
    ASSERT_EQ(made.status, 0) << made.err;
    qrb::png_reader::picture png = qrb::png_reader::decode(dir.read("tall.png"));
    ASSERT_EQ(png.error, "");
    ASSERT_EQ(png.height, 2160);
    ptyterm term(dir.path(), truecolor_env(), pixel_size, {c.option, "tall.ans"});
    ASSERT_TRUE(status_has(term, "1-23/100")) << term.dump();
    ASSERT_TRUE(term.wait_for_frame([&] { return has(term, c.picture_start); }));
    EXPECT_EQ(differences(term, png, 0, 9, c.slack), 0);
    struct step {
        const char* key;
        const char* status;
        int y;
    };
    // The status line counts the rows in view, the last one even in part.
    for (const step& s : {step{" ", "23-45/100", 480}, step{" ", "45-67/100", 960}, step{"j", "46-68/100", 972},
                          step{"G", "78-100/100", 2160 - 480}, step{"k", "78-100/100", 1663}, step{"b", "55-77/100", 1183}}) {
        size_t before = term.output().size();
        term.send(s.key);
        ASSERT_TRUE(status_has(term, s.status)) << s.key << term.dump();
        ASSERT_TRUE(term.wait_for_frame([&] { return has(term, c.picture_start, before) || has(term, "a=p", before); })) << s.key;
        EXPECT_EQ(differences(term, png, s.y, 9, c.slack), 0) << "after " << s.key;
    }
    term.send("q");
    EXPECT_EQ(term.wait_exit(), 0);
}

// A file with its own font: the status line does not say it is not shown,
// since the pixels show it, and the i box says they do. Art for today's
// terminals: every character in the pixels as --png draws it.
TEST_P(PixelPager, TheStatusLineSaysWhatThePixelsShow) {
    const protocol_case& c = GetParam();
    fixture_dir dir;
    dir.write("a.xb", fixture::xbin_header(3, 1, 16, 2) + fixture::numbered_font(16, 256) + fixture::cells("abc", 0x1f));
    dir.write("today.txt", qrb::testing::todays_art);
    detached_result made = run_detached(dir.path(), stream::pipe, stream::pipe, nullptr,
                                        {"--png", "--dialect=terminal", "today.txt"});
    ASSERT_EQ(made.status, 0) << made.err;
    qrb::png_reader::picture png = qrb::png_reader::decode(dir.read("today.txt.png"));
    ASSERT_EQ(png.error, "");

    ptyterm term(dir.path(), truecolor_env(), pixel_size, {c.option, "--dialect=terminal", "a.xb", "today.txt"});
    ASSERT_TRUE(status_has(term, "[XBin]")) << term.dump();
    EXPECT_EQ(term.line(25).find("not shown"), std::string::npos) << term.line(25);
    term.send("i");
    ASSERT_TRUE(term.wait_for_frame([&] { return term.dump().find("256 glyphs 8x16, shown in pixels") != std::string::npos; }))
        << term.dump();
    term.send("x");
    size_t before = term.output().size();
    term.send(":n");
    ASSERT_TRUE(status_has(term, "today.txt")) << term.dump();
    ASSERT_TRUE(term.wait_for_frame([&] { return has(term, c.picture_start, before); }));
    EXPECT_EQ(differences(term, png, 0, 9, c.slack), 0);
    term.send("q");
    EXPECT_EQ(term.wait_exit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Protocols, PixelPager,
                         ::testing::Values(kitty_protocol, sixel_protocol),
                         [](const auto& info) { return std::string(info.param.name); });

const std::string kitty_reply = "\x1b_Gi=31;OK\x1b\\\x1b[6;20;10t\x1b[?62;22c";
const std::string xterm_reply = "\x1b[6;20;10t\x1b[?1;0;256S\x1b[?2;0;1000;1000S\x1b[?63;1;2;4;6;9;15;22c";

struct answer_case {
    const char* name;
    std::string reply;
    std::string_view picture_start;
};

void PrintTo(const answer_case& c, std::ostream* os) { *os << c.name; }

class Answers : public ::testing::TestWithParam<answer_case> {};

// A key typed while the terminal is asked, the reply in two pieces, and a
// key after: both keys count, and the reply shows nowhere and does nothing.
TEST_P(Answers, ChooseTheProtocolAndKeepTheKeys) {
    const answer_case& c = GetParam();
    pixel_fixture f;
    ptyterm term(f.dir.path(), truecolor_env(), pixel_size, {"tall.ans"});
    ASSERT_TRUE(term.wait_for([&] { return has(term, qrb::pixel_query()); }));
    term.send("j");
    term.send(c.reply.substr(0, 7));
    term.send(c.reply.substr(7));
    term.send("j");
    ASSERT_TRUE(status_has(term, "3-32/100")) << term.dump();
    ASSERT_TRUE(term.wait_for([&] { return has(term, c.picture_start) && has(term, "\x1b[?2026l", term.output().rfind(c.picture_start)) ; }));
    EXPECT_EQ(term.dump().find("OK"), std::string::npos) << term.dump();
    EXPECT_EQ(term.dump().find("62"), std::string::npos) << term.dump();
    EXPECT_EQ(term.line(1), "");
    term.send("q");
    EXPECT_EQ(term.wait_exit(), 0);
    EXPECT_EQ(restore_faults(term), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Terminals, Answers,
                         ::testing::Values(answer_case{"kitty", kitty_reply, "\x1b_Ga=t"},
                                           answer_case{"xterm", xterm_reply, "\x1bP9;1;0q"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without an answer, or told never, the pager is the text pager: the same
// screen, and after the question the same bytes.
TEST(PixelChoice, NoAnswerOrNeverIsTheTextPager) {
    pixel_fixture f;
    auto run = [&](std::vector<std::string> env, std::vector<std::string> args) {
        auto term = std::make_unique<ptyterm>(f.dir.path(), env, pixel_size, args);
        EXPECT_TRUE(status_has(*term, "1-24/100")) << term->dump();
        term->send("j");
        EXPECT_TRUE(status_has(*term, "2-25/100")) << term->dump();
        term->send("q");
        EXPECT_EQ(term->wait_exit(), 0);
        EXPECT_EQ(restore_faults(*term), std::vector<std::string>{});
        return term;
    };
    auto never = run(truecolor_env(), {"--pixels=never", "tall.ans"});
    auto silent = run(truecolor_env(), {"tall.ans"});
    std::vector<std::string> env = truecolor_env();
    env.push_back("QRBVIEW_PIXELS=never");
    auto by_env = run(env, {"tall.ans"});
    EXPECT_FALSE(has(*never, qrb::pixel_query()));
    EXPECT_FALSE(has(*by_env, qrb::pixel_query()));
    ASSERT_TRUE(has(*silent, qrb::pixel_query()));
    EXPECT_EQ(never->dump(), silent->dump());
    std::string after_question = silent->output();
    after_question.erase(after_question.find(qrb::pixel_query()), qrb::pixel_query().size());
    EXPECT_EQ(after_question, never->output());
    EXPECT_EQ(by_env->output(), never->output());
}

// Under tmux (one that cannot be asked: no tmux on PATH) or screen auto
// does not ask; the command line wins over the environment.
TEST(PixelChoice, WhereNotToAsk) {
    pixel_fixture f;
    struct where {
        std::vector<std::string> env;
        std::vector<std::string> args;
        bool asks;
        bool kitty;
    };
    const where cases[] = {
        {{"TERM=xterm-256color", "PATH=/nonexistent", "TMUX=/tmp/tmux-0/default,1,0"}, {"tall.ans"}, false, false},
        {{"TERM=screen-256color"}, {"tall.ans"}, false, false},
        {{"TERM=tmux-256color"}, {"tall.ans"}, false, false},
        {{"TERM=xterm-256color", "QRBVIEW_PIXELS=kitty"}, {"tall.ans"}, false, true},
        {{"TERM=xterm-256color", "QRBVIEW_PIXELS=kitty"}, {"--pixels=never", "tall.ans"}, false, false},
        {{"TERM=xterm-256color", "QRBVIEW_PIXELS=never"}, {"--pixels=auto", "tall.ans"}, true, false},
    };
    for (const where& w : cases) {
        ptyterm term(f.dir.path(), w.env, pixel_size, w.args);
        EXPECT_TRUE(status_has(term, "/100")) << term.dump();
        term.send("q");
        EXPECT_EQ(term.wait_exit(), 0);
        EXPECT_EQ(has(term, qrb::pixel_query()), w.asks) << w.env.back() << " " << w.args.front();
        EXPECT_EQ(has(term, "\x1b_Ga=t"), w.kitty) << w.env.back() << " " << w.args.front();
    }
}

// kitty answers an upload with an error: text from there on, and why.
TEST(PixelChoice, AKittyErrorFallsBackToText) {
    pixel_fixture f;
    ptyterm term(f.dir.path(), truecolor_env(), pixel_size, {"--pixels=kitty", "tall.ans"});
    ASSERT_TRUE(term.wait_for([&] { return has(term, "a=p"); }));
    term.send("\x1b_Gi=1000;ENOSPC:no room\x1b\\");
    ASSERT_TRUE(status_has(term, "kitty graphics failed (ENOSPC:no room): shown in text")) << term.dump();
    EXPECT_TRUE(term.line(1).starts_with("row 1 ")) << term.dump();
    pixel_terminal screen(25, 80, 10, 20);
    screen.feed(term.output());
    EXPECT_TRUE(screen.images().empty()) << "the uploads deleted";
    term.send("j");
    ASSERT_TRUE(status_has(term, "2-25/100")) << term.dump();
    term.send("q");
    EXPECT_EQ(term.wait_exit(), 0);
}

// Replies that come after the wait (a slow link, a busy machine) are no
// key: they show nowhere and move nothing; they still choose the
// protocol, and the picture comes.
TEST(PixelChoice, ALateReplyIsNoKeyAndStillChooses) {
    pixel_fixture f;
    ptyterm term(f.dir.path(), truecolor_env(), pixel_size, {"tall.ans"});
    ASSERT_TRUE(status_has(term, "1-24/100")) << term.dump();
    EXPECT_EQ(term.line(1), "row 1 \u2588\u2592\u2500");
    term.send(kitty_reply + xterm_reply + "j");
    ASSERT_TRUE(status_has(term, "2-31/100")) << term.dump();
    EXPECT_EQ(term.dump().find("OK"), std::string::npos) << term.dump();
    EXPECT_EQ(term.dump().find("62"), std::string::npos) << term.dump();
    ASSERT_TRUE(term.wait_for_frame([&] { return has(term, "a=p"); }));
    EXPECT_EQ(differences(term, f.png, 16, 9, 0), 0);
    term.send("q");
    EXPECT_EQ(term.wait_exit(), 0);
    EXPECT_EQ(restore_faults(term), std::vector<std::string>{});
}

// The next file: the first one's picture is deleted, the next one's shown.
TEST(PixelChoice, AnotherFileReplacesThePicture) {
    pixel_fixture f;
    f.dir.write("short.ans", "\x1b[1;33;44mshort");
    ptyterm term(f.dir.path(), truecolor_env(), pixel_size, {"--pixels=kitty", "tall.ans", "short.ans"});
    ASSERT_TRUE(status_has(term, "1-30/100  1/2")) << term.dump();
    term.send("n");
    ASSERT_TRUE(status_has(term, "1-1/1  2/2")) << term.dump();
    ASSERT_TRUE(term.wait_for_frame([&] { return has(term, "a=p,q=1,C=1,p=1,i=1001"); }));
    pixel_terminal screen(25, 80, 10, 20);
    screen.feed(term.output());
    EXPECT_EQ(screen.errors(), std::vector<std::string>{});
    ASSERT_EQ(screen.images().size(), 1u);
    EXPECT_EQ(screen.images().begin()->first, 1001u);
    EXPECT_EQ(screen.images().begin()->second.height, 16);
    EXPECT_EQ(screen.placements().size(), 1u);
    term.send("q");
    EXPECT_EQ(term.wait_exit(), 0);
}

// Set up again after a stop (here the kernel drops the stop: the program
// has no shell to stop for), the terminal holds nothing of ours: the
// picture is sent again; and again on a SIGCONT, as after fg. Each signal
// waits for the program to be done with the one before and to wait for
// keys: one sent while a frame is being written would set the terminal
// up in the middle of it, which the test does not look at here.
TEST(PixelChoice, StopAndContinueSendThePictureAgain) {
    pixel_fixture f;
    ptyterm term(f.dir.path(), truecolor_env(), pixel_size, {"--pixels=kitty", "tall.ans"});
    ASSERT_TRUE(term.wait_for_frame([&] { return has(term, "a=p"); }));
    for (int sig : {SIGTSTP, SIGCONT}) {
        SCOPED_TRACE(sig == SIGTSTP ? "SIGTSTP" : "SIGCONT");
        ASSERT_TRUE(term.wait_for([&] { return waiting_for_input(term.pid()); }));
        size_t before = term.output().size();
        term.send_signal(sig);
        ASSERT_TRUE(term.wait_for_frame([&] { return has(term, "\x1b_Ga=t", before); })) << term.dump();
    }
    EXPECT_TRUE(status_has(term, "1-30/100")) << term.dump();
    pixel_terminal screen(25, 80, 10, 20);
    screen.feed(term.output());
    EXPECT_EQ(screen.placements().size(), 1u);
    EXPECT_EQ(differences(term, f.png, 0, 9, 0), 0);
    term.send("q");
    EXPECT_EQ(term.wait_exit(), 0);
    EXPECT_EQ(restore_faults(term), std::vector<std::string>{});
}

// An entry opened from the browser is drawn in pixels too, and going back
// to the list takes the picture off the terminal: the list is text.
TEST(PixelChoice, TheBrowsersPagerDrawsInPixelsAndLeavesTheListClear) {
    pixel_fixture f;
    f.dir.make_subdir("folder");
    f.dir.write("folder/tall.ans", fixture::tall_art());
    ptyterm term(f.dir.path(), truecolor_env(), pixel_size, {"--pixels=kitty", "folder"});
    // The list's first row, below the line that sums the folder up.
    constexpr int first = 2;
    ASSERT_TRUE(term.wait_for_frame([&] { return term.line(first).find("tall.ans") != std::string::npos; })) << term.dump();
    EXPECT_FALSE(has(term, "a=p")) << "a picture over the list";
    term.send("\r");
    ASSERT_TRUE(status_has(term, "1-30/100")) << term.dump();
    ASSERT_TRUE(term.wait_for_frame([&] { return has(term, "a=p"); })) << term.dump();
    EXPECT_EQ(differences(term, f.png, 0, 9, 0), 0);
    term.send("q");
    ASSERT_TRUE(term.wait_for_frame([&] {
        pixel_terminal screen(25, 80, 10, 20);
        screen.feed(term.output());
        return screen.placements().empty() && term.line(first).find("tall.ans") != std::string::npos;
    })) << term.dump();
    pixel_terminal back(25, 80, 10, 20);
    back.feed(term.output());
    EXPECT_TRUE(back.images().empty());
    term.send("q");
    EXPECT_EQ(term.wait_exit(), 0);
    EXPECT_EQ(restore_faults(term), std::vector<std::string>{});
}

class PixelWaysOut : public ::testing::TestWithParam<way_out> {};

// Each way out deletes the images and puts the terminal back.
TEST_P(PixelWaysOut, DeleteTheImages) {
    pixel_fixture f;
    ptyterm term(f.dir.path(), truecolor_env(), pixel_size, {"--pixels=kitty", "tall.ans"});
    ASSERT_TRUE(term.wait_for([&] { return has(term, "a=p"); }));
    pixel_terminal screen(25, 80, 10, 20);
    screen.feed(term.output());
    ASSERT_FALSE(screen.images().empty());
    GetParam().leave(term);
    EXPECT_EQ(term.wait_exit(), GetParam().status);
    pixel_terminal after(25, 80, 10, 20);
    after.feed(term.output());
    EXPECT_TRUE(after.images().empty()) << GetParam().name;
    EXPECT_TRUE(after.placements().empty()) << GetParam().name;
    EXPECT_EQ(restore_faults(term), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Ways, PixelWaysOut,
    ::testing::Values(way_out{"q", [](ptyterm& t) { t.send("q"); }, 0},
                      way_out{"Esc", [](ptyterm& t) { t.send("\x1b"); }, 0},
                      way_out{"colon_q", [](ptyterm& t) { t.send(":q"); }, 0},
                      way_out{"CtrlC", [](ptyterm& t) { t.send("\x03"); }, 128 + SIGINT},
                      way_out{"terminate", [](ptyterm& t) { t.send_signal(SIGTERM); }, 128 + SIGTERM},
                      way_out{"hang_up_signal", [](ptyterm& t) { t.send_signal(SIGHUP); }, 128 + SIGHUP}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
