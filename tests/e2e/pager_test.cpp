// Named files in the pager, as a person at an 80x25 or 120x50 terminal
// sees them through libvterm: the window onto the whole picture, the
// status line, less's keys, other files, resizing and the way out.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/sauce_record.h"
#include "e2e/fixture_dir.h"
#include "e2e/output_check.h"
#include "e2e/ptyterm.h"
#include "e2e/restored_terminal.h"

namespace e2e {
namespace {

// 100 rows, each saying which it is.
std::string tall_art(int rows = 100) {
    std::string art;
    for (int r = 1; r <= rows; ++r) art += "\x1b[1;3" + std::to_string(r % 8) + "mrow " + std::to_string(r) + "\r\n";
    return art;
}

struct pager_fixture {
    fixture_dir dir;
    pager_fixture() {
        dir.write("tall.ans", tall_art());
        dir.write("short.ans", "only one row");
    }
};

bool shows(ptyterm& term, int row, const std::string& text) {
    return term.wait_for_frame([&] { return term.line(row) == text; });
}

bool status_has(ptyterm& term, int row, const std::string& text) {
    return term.wait_for_frame([&] { return term.line(row).find(text) != std::string::npos; });
}

TEST(Pager, OpensAtTheTopWithTheStatusLine) {
    pager_fixture f;
    ptyterm term(f.dir.path(), truecolor_env(), {}, {"tall.ans", "short.ans"});
    ASSERT_TRUE(shows(term, 1, "row 1")) << term.dump();
    EXPECT_EQ(term.line(24), "row 24");
    EXPECT_TRUE(status_has(term, 25, "1-24/100  1/2")) << term.dump();
    EXPECT_TRUE(term.line(25).starts_with(" tall.ans")) << term.line(25);
    EXPECT_TRUE(term.altscreen());
    EXPECT_FALSE(term.cursor_visible());
    // The picture's own colours: row 1 is bright red (1;31).
    EXPECT_EQ(term.at(1, 1).fg, (qrb::rgb{255, 85, 85}));
    term.send("q");
    EXPECT_EQ(term.wait_exit(), 0);
    EXPECT_EQ(restore_faults(term), std::vector<std::string>{});
    EXPECT_EQ(foreign_output(term.output()), std::vector<std::string>{});
}

struct key_case {
    const char* name;
    std::string keys;
    int top;  // the canvas row on the first terminal row, from 1
};

void PrintTo(const key_case& c, std::ostream* os) { *os << c.name; }

const key_case keys[] = {
    {"J", "jjj", 4},
    {"DownArrow", "\x1b[B\x1b[B", 3},
    {"ApplicationDownArrow", "\x1bOB", 2},
    {"Enter", "\r", 2},
    {"UpAfterDown", "jjk", 2},
    {"Space", " ", 25},
    {"PageDown", "\x1b[6~", 25},
    {"PageUp", "  \x1b[5~", 25},
    {"B", "  b", 25},
    {"End", "G", 77},
    {"EndKey", "\x1b[F", 77},
    {"HomeAfterEnd", "G\x1b[H", 1},
    {"GAfterEnd", "Gg", 1},
    {"EscapeSequencesOfOtherKeysDoNothing", "\x1b[15~\x1b[2~", 1},
};

class PagerKeys : public ::testing::TestWithParam<key_case> {};

TEST_P(PagerKeys, MoveTheWindow) {
    pager_fixture f;
    ptyterm term(f.dir.path(), truecolor_env(), {}, {"tall.ans"});
    ASSERT_TRUE(shows(term, 1, "row 1")) << term.dump();
    term.send(GetParam().keys);
    std::string top = "row " + std::to_string(GetParam().top);
    EXPECT_TRUE(shows(term, 1, top)) << term.dump();
    std::string range = std::to_string(GetParam().top) + "-" + std::to_string(GetParam().top + 23) + "/100";
    EXPECT_TRUE(status_has(term, 25, range)) << term.dump();
    term.send("q");
    EXPECT_EQ(term.wait_exit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Pager, PagerKeys, ::testing::ValuesIn(keys),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Pager, NextAndPreviousFile) {
    pager_fixture f;
    ptyterm term(f.dir.path(), truecolor_env(), {}, {"tall.ans", "short.ans"});
    ASSERT_TRUE(shows(term, 1, "row 1")) << term.dump();
    term.send("jn");
    EXPECT_TRUE(shows(term, 1, "only one row")) << term.dump();
    EXPECT_TRUE(status_has(term, 25, "1-1/1  2/2")) << term.dump();
    EXPECT_EQ(term.line(2), "");
    term.send("n");  // no file after the last: it stays
    term.send("p");
    EXPECT_TRUE(shows(term, 1, "row 1")) << term.dump();  // from its top again
    term.send("\x1b");
    EXPECT_EQ(term.wait_exit(), 0);
    EXPECT_EQ(restore_faults(term), std::vector<std::string>{});
}

// A file opened after another starts at its own top and left, wherever
// the one before was scrolled to.
TEST(Pager, TheNextFileStartsAtItsTop) {
    pager_fixture f;
    f.dir.write("tall2.ans", tall_art());
    ptyterm term(f.dir.path(), truecolor_env(), {}, {"tall.ans", "tall2.ans"});
    ASSERT_TRUE(shows(term, 1, "row 1")) << term.dump();
    term.send("jjj");
    ASSERT_TRUE(shows(term, 1, "row 4")) << term.dump();
    term.send("n");
    EXPECT_TRUE(status_has(term, 25, "1-24/100  2/2")) << term.dump();
    EXPECT_TRUE(shows(term, 1, "row 1")) << term.dump();
    term.send("q");
    EXPECT_EQ(term.wait_exit(), 0);
}

TEST(Pager, ResizeRedrawsAtTheNewSize) {
    pager_fixture f;
    ptyterm term(f.dir.path(), truecolor_env(), {}, {"tall.ans"});
    ASSERT_TRUE(shows(term, 1, "row 1")) << term.dump();
    term.resize({50, 120});
    EXPECT_TRUE(status_has(term, 50, "1-49/100")) << term.dump();
    EXPECT_EQ(term.line(49), std::string(20, ' ') + "row 49");  // 80 columns, centred in 120
    term.send("G");
    EXPECT_TRUE(shows(term, 1, std::string(20, ' ') + "row 52")) << term.dump();
    term.resize({10, 40});
    EXPECT_TRUE(status_has(term, 10, "/100")) << term.dump();
    term.send("q");
    EXPECT_EQ(term.wait_exit(), 0);
    EXPECT_EQ(restore_faults(term), std::vector<std::string>{});
}

// One row down is the terminal's own scroll and the one row that comes in.
TEST(Pager, OneRowScrollWritesAboutOneRow) {
    pager_fixture f;
    std::string wide;
    for (int r = 0; r < 60; ++r) wide += "\x1b[0;3" + std::to_string(r % 8) + "m" + std::string(80, static_cast<char>('A' + r % 26));
    f.dir.write("wide.ans", wide);
    ptyterm term(f.dir.path(), truecolor_env(), {}, {"wide.ans"});
    ASSERT_TRUE(term.wait_for_frame([&] { return term.line(1) == std::string(80, 'A'); })) << term.dump();
    size_t before = term.output().size();
    term.send("j");
    ASSERT_TRUE(term.wait_for_frame([&] { return term.line(1) == std::string(80, 'B'); })) << term.dump();
    std::string step = term.output().substr(before);
    EXPECT_NE(step.find("\x1b[1;24r\x1b[1S\x1b[r"), std::string::npos) << step.size();
    EXPECT_EQ(term.line(24), std::string(80, 'Y'));
    // A row of 80 glyphs in one colour, its position and the status line's
    // few changed cells: far less than a page.
    EXPECT_LT(step.size(), 400u) << step.size();
}

TEST(Pager, InfoShowsTheSauceRecord) {
    pager_fixture f;
    fixture::sauce_fields s;
    s.title = "A Title";
    s.author = "someone";
    s.group = "a group";
    s.comments = {"first comment line"};
    f.dir.write("signed.ans", "signed art" + fixture::sauce_bytes(s));
    ptyterm term(f.dir.path(), truecolor_env(), {}, {"signed.ans"});
    ASSERT_TRUE(status_has(term, 25, "signed.ans  A Title by someone / a group")) << term.dump();
    term.send("i");
    ASSERT_TRUE(term.wait_for_frame([&] { return term.dump().find("Comment: first comment line") != std::string::npos; }))
        << term.dump();
    EXPECT_NE(term.dump().find("Author:  someone"), std::string::npos) << term.dump();
    EXPECT_NE(term.dump().find("Dialect: DOS"), std::string::npos) << term.dump();
    EXPECT_NE(term.dump().find("Charset: code page 437, "), std::string::npos) << term.dump();
    term.send("x");
    EXPECT_TRUE(term.wait_for_frame([&] { return term.dump().find("Author:") == std::string::npos; }));
    term.send("q");
    EXPECT_EQ(term.wait_exit(), 0);
}

// Art made in a terminal: UTF-8, a line wider than 80 columns, characters
// that code page 437 has not; the i box says how it is read.
TEST(Pager, TerminalArtAsATerminalShowsIt) {
    pager_fixture f;
    std::string blocks;
    for (int i = 0; i < 80; ++i) blocks += "\xe2\x96\x88";
    f.dir.write("modern.ans", "\x1b[38;5;196m" + blocks + "\x1b[0m\r\nA\x1b]8;;http://x.y/\x1b\\B \xe2\xa3\xbf\xe4\xb8\x80!\r\n" +
                                  std::string(106, 'x') + "\r\nend");
    ptyterm term(f.dir.path(), truecolor_env(), {}, {"modern.ans"});
    ASSERT_TRUE(term.wait_for_frame([&] { return term.line(4) == "end"; })) << term.dump();
    EXPECT_EQ(term.line(1), blocks);
    EXPECT_EQ(term.at(1, 80).fg, (qrb::rgb{255, 0, 0}));
    EXPECT_EQ(term.at(2, 4).glyph, U'\u28ff');
    EXPECT_EQ(term.at(2, 5).glyph, U'\u4e00');  // two cells wide
    EXPECT_EQ(term.at(2, 7).glyph, U'!');
    EXPECT_EQ(term.line(3), std::string(80, 'x'));
    EXPECT_EQ(foreign_output(term.output(), true), std::vector<std::string>{});
    ASSERT_TRUE(status_has(term, 25, "col 1-80")) << term.dump();  // 106 columns: pan to see the rest
    term.send("i");
    ASSERT_TRUE(term.wait_for_frame([&] { return term.dump().find("Dialect: terminal") != std::string::npos; }))
        << term.dump();
    EXPECT_NE(term.dump().find("Charset: UTF-8"), std::string::npos) << term.dump();
    term.send("qq");  // the first closes the box
    EXPECT_EQ(term.wait_exit(), 0);
}

TEST(Pager, IceColoursFromTheOptionOrTheFile) {
    pager_fixture f;
    f.dir.write("blink.ans", "\x1b[5;44mB");
    f.dir.write("ice.ans", "\x1b[?33h\x1b[5;44mI");
    for (auto [args, bright] : {std::pair{std::vector<std::string>{"blink.ans"}, false},
                                {std::vector<std::string>{"--ice", "blink.ans"}, true},
                                {std::vector<std::string>{"ice.ans"}, true},
                                {std::vector<std::string>{"--no-ice", "ice.ans"}, false}}) {
        ptyterm term(f.dir.path(), truecolor_env(), {}, args);
        ASSERT_TRUE(term.wait_for_frame([&] { return term.line(1).size() == 1; })) << term.dump();
        EXPECT_EQ(term.at(1, 1).bg, bright ? (qrb::rgb{85, 85, 255}) : (qrb::rgb{0, 0, 170})) << args[0];
        bool blinks = term.output().find("\x1b[0;5;") != std::string::npos;
        EXPECT_EQ(blinks, !bright) << args[0];
        term.send("q");
        EXPECT_EQ(term.wait_exit(), 0);
    }
}

// The art comes from a pipe that stays open: the pager shows what it has
// and its keys still work, read from the terminal.
TEST(Pager, StandardInputThatDoesNotEnd) {
    pager_fixture f;
    std::string fifo = f.dir.path() + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ptyterm term(f.dir.path(), truecolor_env(), {}, {"-"}, {}, fifo);
    int writer = open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    std::string art = tall_art(30);
    ASSERT_EQ(write(writer, art.data(), art.size()), static_cast<ssize_t>(art.size()));
    EXPECT_TRUE(shows(term, 1, "row 1")) << term.dump();
    EXPECT_TRUE(status_has(term, 25, "1-24/30+")) << term.dump();  // more may come
    term.send("G");
    EXPECT_TRUE(shows(term, 1, "row 7")) << term.dump();
    term.send("q");
    EXPECT_EQ(term.wait_exit(), 0);
    close(writer);
    EXPECT_EQ(restore_faults(term), std::vector<std::string>{});
}

// The record of piped art comes after its Ctrl-Z, at the very end: the
// pager reads on for it and then shows it, in the status line and the box.
TEST(Pager, StandardInputsRecordOnceItIsRead) {
    pager_fixture f;
    std::string fifo = f.dir.path() + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ptyterm term(f.dir.path(), truecolor_env(), {}, {"-"}, {}, fifo);
    int writer = open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    fixture::sauce_fields s;
    s.title = "Piped Title";
    s.author = "someone";
    s.comments = {"a comment"};
    // Colours that draw nothing first, so that the Ctrl-Z comes well past
    // the first 64 KiB that are read before the drawing starts.
    std::string padding;
    for (int i = 0; i < 20000; ++i) padding += "\x1b[0m";
    std::string art = padding + tall_art(30) + fixture::sauce_bytes(s);
    ASSERT_EQ(write(writer, art.data(), art.size()), static_cast<ssize_t>(art.size()));
    close(writer);
    EXPECT_TRUE(status_has(term, 25, " -  Piped Title by someone")) << term.dump();
    EXPECT_TRUE(term.wait_for_frame([&] { return term.line(25).ends_with("1-24/30"); })) << term.dump();  // no '+'
    term.send("i");
    EXPECT_TRUE(term.wait_for_frame([&] { return term.dump().find("Comment: a comment") != std::string::npos; }))
        << term.dump();
    term.send("qq");
    EXPECT_EQ(term.wait_exit(), 0);
}

// Keys typed after '/' are the text, on the status line; Enter goes to the
// first match, in its colours; n goes on, and says when there is no more.
TEST(Pager, SearchThroughTheTerminal) {
    pager_fixture f;
    ptyterm term(f.dir.path(), truecolor_env(), {}, {"tall.ans", "short.ans"});
    ASSERT_TRUE(shows(term, 1, "row 1")) << term.dump();
    term.send("/ROW 6q");
    ASSERT_TRUE(shows(term, 25, "/ROW 6q")) << term.dump();
    EXPECT_TRUE(term.cursor_visible());
    EXPECT_EQ(term.cursor_col(), 8);
    term.send("\x7f\r");
    EXPECT_TRUE(status_has(term, 25, "/ROW 6  1-24/100")) << term.dump();
    EXPECT_EQ(term.line(6), "row 6");  // in view already
    EXPECT_EQ(term.at(6, 1).bg, (qrb::rgb{255, 255, 85}));
    EXPECT_EQ(term.at(6, 5).bg, (qrb::rgb{255, 255, 85}));
    EXPECT_EQ(term.at(6, 5).fg, (qrb::rgb{0, 0, 0}));
    EXPECT_EQ(term.at(7, 1).bg, (qrb::rgb{0, 0, 0}));
    EXPECT_FALSE(term.cursor_visible());
    term.send("n");
    EXPECT_TRUE(shows(term, 1, "row 60")) << term.dump();
    EXPECT_EQ(term.at(1, 1).bg, (qrb::rgb{255, 255, 85}));
    EXPECT_EQ(term.at(2, 1).bg, (qrb::rgb{0, 170, 170}));  // "row 61": another match in view
    term.send("G");
    term.send("n");
    EXPECT_TRUE(status_has(term, 25, " Pattern not found")) << term.dump();
    term.send("\x1b");  // ends the search: the program stays
    EXPECT_TRUE(status_has(term, 25, " tall.ans")) << term.dump();
    EXPECT_EQ(term.at(1, 1).bg, (qrb::rgb{0, 0, 0}));
    term.send("n");  // no search on: the next file
    EXPECT_TRUE(shows(term, 1, "only one row")) << term.dump();
    term.send("q");
    EXPECT_EQ(term.wait_exit(), 0);
    EXPECT_EQ(restore_faults(term), std::vector<std::string>{});
}

// ? and F1 show every key; Esc and q take the help and the SAUCE box
// away, and only then leave.
TEST(Pager, HelpAndBoxesCloseWithEscAndQ) {
    pager_fixture f;
    ptyterm term(f.dir.path(), truecolor_env(), {}, {"tall.ans"});
    ASSERT_TRUE(shows(term, 1, "row 1")) << term.dump();
    auto on_screen = [&](const std::string& text) { return term.dump().find(text) != std::string::npos; };
    for (std::string keys : {"?\x1b", "?q", "\x1bOP\x1b", "\x1b[11~q", "i\x1b", "iq"}) {
        term.send(keys.substr(0, keys.size() - 1));
        bool help = keys[0] != 'i';
        ASSERT_TRUE(term.wait_for_frame([&] { return on_screen(help ? "Keys of the pager" : "No SAUCE record."); }))
            << keys << "\n" << term.dump();
        if (help) {
            EXPECT_TRUE(on_screen("/text Enter")) << term.dump();
        }
        term.send(keys.substr(keys.size() - 1));
        EXPECT_TRUE(term.wait_for_frame([&] { return !on_screen("\u2551"); })) << keys << "\n" << term.dump();
        EXPECT_TRUE(term.running()) << keys;
        EXPECT_EQ(term.line(1), "row 1");
    }
    term.send("q");
    EXPECT_EQ(term.wait_exit(), 0);
}

// A picture wider than the terminal: the status line gives its columns
// shown of all; one narrower sits in the middle.
TEST(Pager, WideAndNarrowPictures) {
    pager_fixture f;
    fixture::sauce_fields s;
    s.tinfo[0] = 130;
    f.dir.write("wide.ans", std::string(130, 'w') + fixture::sauce_bytes(s));
    s.tinfo[0] = 40;
    f.dir.write("narrow.ans", std::string(40, 'n') + fixture::sauce_bytes(s));
    ptyterm term(f.dir.path(), truecolor_env(), {}, {"wide.ans", "narrow.ans"});
    ASSERT_TRUE(status_has(term, 25, "1-1/1  col 1-80/130  1/2")) << term.dump();
    term.send("l");
    EXPECT_TRUE(status_has(term, 25, "1-1/1  col 41-120/130  1/2")) << term.dump();
    term.send("l");
    EXPECT_TRUE(status_has(term, 25, "1-1/1  col 51-130/130  1/2")) << term.dump();
    term.send("n");
    EXPECT_TRUE(shows(term, 1, std::string(20, ' ') + std::string(40, 'n'))) << term.dump();
    EXPECT_EQ(term.line(25).find("col"), std::string::npos) << term.line(25);
    term.send("q");
    EXPECT_EQ(term.wait_exit(), 0);
}

// After a row up, the row that comes in at the top is written whole, the
// cells it shares with the row that was there too.
TEST(Pager, RowUpWritesTheWholeRowThatComesIn) {
    pager_fixture f;
    std::string art;
    for (int r = 1; r <= 60; ++r) art += "\x1b[0;36m" + std::string(40, '=') + " " + std::to_string(r) + "\r\n";
    f.dir.write("same.ans", art);
    ptyterm term(f.dir.path(), truecolor_env(), {}, {"same.ans"});
    std::string first = std::string(40, '=') + " 1";
    ASSERT_TRUE(shows(term, 1, first)) << term.dump();
    term.send("jj");
    ASSERT_TRUE(shows(term, 1, std::string(40, '=') + " 3")) << term.dump();
    term.send("k");
    EXPECT_TRUE(shows(term, 1, std::string(40, '=') + " 2")) << term.dump();
    term.send("k");
    EXPECT_TRUE(shows(term, 1, first)) << term.dump();
    EXPECT_EQ(term.line(2), std::string(40, '=') + " 2");
    EXPECT_EQ(term.at(1, 1).fg, (qrb::rgb{0, 170, 170}));
    term.send("q");
    EXPECT_EQ(term.wait_exit(), 0);
}

TEST(Pager, FilesThatCannotBeShownAreNamedAfterwards) {
    pager_fixture f;
    // A folder among the names opens the browser instead (browser_test).
    mkfifo((f.dir.path() + "/pipe").c_str(), 0600);
    ptyterm term(f.dir.path(), truecolor_env(), {}, {"missing.ans", "pipe", "short.ans"});
    ASSERT_TRUE(shows(term, 1, "only one row")) << term.dump();
    EXPECT_TRUE(status_has(term, 25, "1-1/1")) << term.dump();
    term.send("q");
    EXPECT_EQ(term.wait_exit(), 1);
    EXPECT_EQ(term.errors(),
              "qrbview: cannot open missing.ans: No such file or directory\n"
              "qrbview: pipe is not a regular file\n");
    EXPECT_EQ(restore_faults(term), std::vector<std::string>{});
}

TEST(Pager, StandardInputThatIsTheTerminalIsRefused) {
    pager_fixture f;
    ptyterm term(f.dir.path(), truecolor_env(), {}, {"-"});
    EXPECT_EQ(term.wait_exit(), 1);
    EXPECT_FALSE(term.altscreen());
    EXPECT_EQ(term.errors(), "qrbview: standard input is the terminal; pipe the art in, or name the file\n");
    EXPECT_EQ(term.settings().c_lflag, term.initial_settings().c_lflag);
}

TEST(Pager, NothingToShow) {
    pager_fixture f;
    ptyterm term(f.dir.path(), truecolor_env(), {}, {"missing.ans"});
    EXPECT_EQ(term.wait_exit(), 1);
    EXPECT_FALSE(term.altscreen());
    EXPECT_EQ(term.errors(), "qrbview: cannot open missing.ans: No such file or directory\n");
}

}  // namespace
}  // namespace e2e
