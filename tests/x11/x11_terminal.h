// A real terminal emulator on an X server of the test's own, for tests of
// what the terminal draws in pixels: Xvfb on a free display, kitty or
// xterm in a window of a fixed size in cells running a given command, a
// screenshot of the window (xwd), and keys typed into it (xdotool).
// mlterm, a third terminal that draws sixels, runs the same way.
//
//     x11_terminal term(x11_terminal::kitty, {QRBVIEW_BINARY, "a.ans"}, 80, 25);
//     if (!term.skip_reason().empty()) GTEST_SKIP() << term.skip_reason();
//     ASSERT_EQ(term.error(), "");
//     picture_match m = term.wait_for_picture(expected, 0);
//     EXPECT_TRUE(m.found) << m.describe();
//     ASSERT_EQ(term.keys("j"), "");
//
// Nothing here measures time: a wait has a generous limit only so that a
// broken run ends with a message instead of hanging.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "e2e/fixture_dir.h"
#include "x11/find_picture.h"
#include "x11/image.h"
#include "x11/process.h"

namespace x11 {

using namespace std::chrono_literals;

// How long a wait may take before it counts as failed.
inline constexpr std::chrono::seconds patience = 90s;

// Calls done() every few milliseconds until it is true (then true) or the
// time is up (then false).
bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit = patience);

// An X server of its own: Xvfb on the first free display, 24-bit colour,
// 96 dots an inch, until the object goes; what it says goes to log_path.
class x11_display {
public:
    explicit x11_display(int width = 2560, int height = 1600, const std::string& log_path = {});
    x11_display(const x11_display&) = delete;
    x11_display& operator=(const x11_display&) = delete;

    // ":N", or empty when it could not start (error() says why).
    const std::string& name() const { return name_; }
    const std::string& error() const { return error_; }

private:
    child server_;
    std::string name_, error_;
};

struct terminal_options {
    // xterm: the largest sixel image it draws, "WxH"; empty leaves
    // xterm's own default (1000x1000).
    std::string max_graphic_size;
    // More NAME=value entries for the command's environment.
    std::vector<std::string> env;
    // The command starts only once the window is up and has drawn itself,
    // as one typed at the prompt of an open terminal does (the harness
    // types Return to start it): what it asks the terminal as it starts is
    // then answered by a terminal that is done starting, which on a busy
    // machine may take longer than the command waits for an answer.
    bool once_open = false;
};

class x11_terminal {
public:
    enum kind { kitty, xterm, mlterm };

    // The command's arguments follow its name (looked up on PATH when it
    // has no slash); it runs in the test's own working directory.
    x11_terminal(kind which, std::vector<std::string> command, int columns, int rows, terminal_options options = {});
    ~x11_terminal();
    x11_terminal(const x11_terminal&) = delete;
    x11_terminal& operator=(const x11_terminal&) = delete;

    // Why this machine cannot run the terminal at all (a program missing,
    // kitty without OpenGL 3.3), or empty.
    const std::string& skip_reason() const { return skip_; }
    // Why it did not start when it could have, or empty.
    const std::string& error() const { return error_; }

    // The terminal's window: its contents as the X server has them. On a
    // failure the image is empty and its error says why.
    image screenshot() const;
    // Screenshots until two in a row are the same, the terminal done
    // drawing for now, or the time is up; the last one.
    image settled_screenshot(std::chrono::milliseconds limit = patience) const;
    // Screenshots until the picture is in one, or the time is up; the last
    // search's result.
    picture_match wait_for_picture(const image& picture, int tolerance,
                                   std::chrono::milliseconds limit = patience) const;
    // Keys typed into the window, as xdotool names them, separated by
    // spaces: "j", "space", "G", "Next", "ctrl+c". Empty, or why not.
    std::string keys(const std::string& names) const;
    // Text typed into the window, a character at a time.
    std::string type(const std::string& text) const;
    // Another window over the terminal's and gone again (xrefresh): the
    // terminal draws its window again from what it keeps. Empty, or why not.
    std::string expose() const;
    // The window made columns by rows cells, as a window manager would
    // (the terminal then tells its program the new size). Empty, or why not.
    std::string resize(int columns, int rows) const;

    // Whether the terminal is still running.
    bool running() { return terminal_.running(); }
    // The keys that end its program, then the wait for the terminal to
    // close; on a busy machine a key can go astray, so they are typed once
    // more after a while. Whether it closed.
    bool ends_after(const std::string& names);
    // A cell's size in pixels, from the window's size when it came up
    // (kitty's window may be a pixel wider and higher than its cells).
    int cell_width() const { return cell_width_; }
    int cell_height() const { return cell_height_; }
    // From starting the terminal to its window on the screen.
    double start_seconds() const { return start_seconds_; }
    // What the terminal wrote on its standard error.
    std::string log() const;
    const std::string& display() const { return display_.name(); }
    const std::string& window() const { return window_; }

private:
    std::vector<std::string> tool_env() const;
    std::vector<std::string> terminal_argv(kind which, const std::vector<std::string>& command, int columns, int rows,
                                           const terminal_options& options) const;
    std::string find_window(kind which) const;

    e2e::fixture_dir private_;  // the terminal's home, configuration and log
    x11_display display_;
    child terminal_;
    std::string window_, skip_, error_;
    double start_seconds_ = 0;
    int cell_width_ = 0, cell_height_ = 0;
};

}  // namespace x11
