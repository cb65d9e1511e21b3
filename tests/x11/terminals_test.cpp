// The harness in real terminals: a picture program of the tests' own shows
// our own --png of a fixture in kitty (the kitty graphics protocol, raw RGB
// and PNG) and in xterm (sixels), the picture is found in a screenshot of
// the window where it was put, and a key reaches the program, which then
// shows a second picture.
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "x11/x11_terminal.h"

namespace x11 {
namespace {

// 80x25 cells of every colour on every background (iCE colours on) and a
// changing glyph, so that each cell of the picture differs from those
// around it; shift moves the colours, for a second picture.
std::string colour_cells(int shift) {
    std::string art = "\x1b[?33h";
    for (int row = 0; row < 25; ++row) {
        for (int col = 0; col < 80; ++col) {
            int fg = (col + row + shift) % 16, bg = (col / 5 + row * 3 + shift) % 16;
            art += "\x1b[0;" + std::string(fg >= 8 ? "1;" : "") + std::string(bg >= 8 ? "5;" : "") + "3" +
                   std::to_string(fg % 8) + ";4" + std::to_string(bg % 8) + "m";
            art += (row + col) % 2 ? static_cast<char>(0xb0 + (col + shift) % 48) : static_cast<char>('A' + (row + col) % 26);
        }
    }
    return art;
}

// What --png draws of the art, read back.
image png_of(const e2e::fixture_dir& dir, const std::string& name, const std::string& art) {
    dir.write(name, art);
    captured made = run_captured({QRBVIEW_BINARY, "--png", "-o", dir.path() + "/" + name + ".png",
                                  dir.path() + "/" + name}, {"PATH=/usr/bin:/bin"});
    if (made.status != 0) {
        image failed;
        failed.error = "--png failed: " + made.err;
        return failed;
    }
    return qrb::png_reader::decode(dir.read(name + ".png"));
}

// The picture program's marker file as name and value lines.
std::string marker_line(const e2e::fixture_dir& dir, const std::string& key) {
    std::istringstream in(dir.read("marker"));
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + " ", 0) == 0) return line.substr(key.size() + 1);
    return {};
}

struct case_ {
    const char* name;
    x11_terminal::kind terminal;
    const char* protocol;
    int tolerance;  // sixel registers are in percent: 0x55 comes back as 0x54
    const char* reply;  // a part of the terminal's answers to the picture program's questions
};

void PrintTo(const case_& c, std::ostream* out) { *out << c.name; }

class PictureInTerminal : public ::testing::TestWithParam<case_> {};

TEST_P(PictureInTerminal, FoundWhereItWasPutAndAKeyChangesIt) {
    const case_& c = GetParam();
    e2e::fixture_dir dir;
    image first = png_of(dir, "first.ans", colour_cells(0)), second = png_of(dir, "second.ans", colour_cells(7));
    ASSERT_EQ(first.error, "");
    ASSERT_EQ(second.error, "");
    ASSERT_EQ(first.width, 640);
    ASSERT_EQ(first.height, 400);

    x11_terminal term(c.terminal,
                      {X11_SHOW_PICTURE, c.protocol, dir.path() + "/marker", dir.path() + "/first.ans.png",
                       dir.path() + "/second.ans.png"},
                      80, 25);
    if (!term.skip_reason().empty()) GTEST_SKIP() << term.skip_reason();
    ASSERT_EQ(term.error(), "") << term.log();
    ASSERT_TRUE(wait_until([&] { return marker_line(dir, "pictures") == "1"; })) << term.log();

    picture_match shown = term.wait_for_picture(first, c.tolerance);
    EXPECT_TRUE(shown.found) << shown.describe();
    EXPECT_EQ(shown.x, 0);
    EXPECT_EQ(shown.y, 0);
    EXPECT_EQ(shown.largest_difference, c.tolerance);
    image settled = term.settled_screenshot();
    ASSERT_EQ(settled.error, "");
    EXPECT_TRUE(find_picture(settled, first, c.tolerance).found);
    if (c.tolerance > 0) {
        picture_match exact = find_picture(settled, first, 0);
        EXPECT_FALSE(exact.found) << "the terminal's colours are exact after all";
    }
    EXPECT_NE(marker_line(dir, "replies").find(c.reply), std::string::npos) << marker_line(dir, "replies");
    std::istringstream size(marker_line(dir, "winsize"));
    int rows = 0, columns = 0, xpixels = 0, ypixels = 0;
    size >> rows >> columns >> xpixels >> ypixels;
    EXPECT_EQ(rows, 25);
    EXPECT_EQ(columns, 80);
    ASSERT_GT(xpixels, 0) << "the terminal gives no size in pixels";
    EXPECT_EQ(term.cell_width(), xpixels / columns);
    EXPECT_EQ(term.cell_height(), ypixels / rows);
    std::cout << c.name << ": window up in " << term.start_seconds() << " s, " << settled.width << "x"
              << settled.height << " pixels, cells of " << xpixels / columns << "x" << ypixels / rows << "\n";
    RecordProperty("cell", std::to_string(xpixels / columns) + "x" + std::to_string(ypixels / rows));

    ASSERT_EQ(term.keys("j"), "");
    ASSERT_TRUE(wait_until([&] { return marker_line(dir, "pictures") == "2"; })) << dir.read("marker");
    EXPECT_EQ(marker_line(dir, "keys"), "j");
    shown = term.wait_for_picture(second, c.tolerance);
    EXPECT_TRUE(shown.found) << shown.describe();
    EXPECT_EQ(shown.x, 0);
    EXPECT_EQ(shown.y, 0);

    ASSERT_EQ(term.keys("space G Next"), "");
    EXPECT_TRUE(wait_until([&] { return marker_line(dir, "keys") == "j\\x20G\\x1b[6~"; })) << dir.read("marker");
    ASSERT_EQ(term.keys("q"), "");
    EXPECT_TRUE(wait_until([&] { return !term.running(); })) << "the terminal stays after its program ended";
}

INSTANTIATE_TEST_SUITE_P(Terminals, PictureInTerminal,
                         ::testing::Values(case_{"kitty_rgb", x11_terminal::kitty, "kitty", 0, "_Gi=31;OK"},
                                           case_{"kitty_png", x11_terminal::kitty, "kitty-png", 0, "_Gi=31;OK"},
                                           case_{"xterm_sixel", x11_terminal::xterm, "sixel", 1, ";4;"}),
                         [](const auto& info) { return std::string(info.param.name); });

// xterm draws no sixel image larger than its maxGraphicSize, and says
// what it is when asked: 1000x1000 unless the harness is told otherwise.
TEST(XtermGraphicSize, ItsOwnOrAsGiven) {
    e2e::fixture_dir dir;
    ASSERT_EQ(png_of(dir, "first.ans", colour_cells(0)).error, "");
    for (std::string size : {"", "1600x1200"}) {
        SCOPED_TRACE(size);
        dir.remove("marker");
        x11_terminal term(x11_terminal::xterm,
                          {X11_SHOW_PICTURE, "sixel", dir.path() + "/marker", dir.path() + "/first.ans.png"}, 80, 25,
                          {.max_graphic_size = size, .env = {}});
        if (!term.skip_reason().empty()) GTEST_SKIP() << term.skip_reason();
        ASSERT_EQ(term.error(), "") << term.log();
        ASSERT_TRUE(wait_until([&] { return marker_line(dir, "pictures") == "1"; })) << term.log();
        std::string expected = size.empty() ? "1000;1000" : "1600;1200";
        EXPECT_NE(marker_line(dir, "replies").find("[?2;0;" + expected + "S"), std::string::npos)
            << marker_line(dir, "replies");
    }
}

// Where kitty finds no OpenGL 3.3 the test is skipped with kitty's own
// words, rather than failed.
TEST(KittyWithoutOpenGL, IsSkippedSayingSo) {
    x11_terminal term(x11_terminal::kitty, {"true"}, 80, 25, {.max_graphic_size = {}, .env = {"MESA_GL_VERSION_OVERRIDE=3.0"}});
    if (term.skip_reason().find("is not installed") != std::string::npos) GTEST_SKIP() << term.skip_reason();
    EXPECT_EQ(term.error(), "");
    EXPECT_EQ(term.skip_reason().rfind("kitty cannot get OpenGL 3.3 here: ", 0), 0u) << term.skip_reason();
    EXPECT_NE(term.skip_reason().find("OpenGL 3.3 drivers"), std::string::npos) << term.skip_reason();
}

}  // namespace
}  // namespace x11
