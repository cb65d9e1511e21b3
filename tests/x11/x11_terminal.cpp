#include "x11/x11_terminal.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "x11/xwd.h"

namespace x11 {
namespace {

using clock = std::chrono::steady_clock;

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string first_line(const std::string& text) {
    size_t start = text.find_first_not_of("\n");
    if (start == std::string::npos) return {};
    return text.substr(start, text.find('\n', start) - start);
}

// The first line that has the word, else the first line.
std::string line_with(const std::string& text, const std::string& word) {
    size_t at = text.find(word);
    if (at == std::string::npos) return first_line(text);
    size_t start = text.rfind('\n', at);
    start = start == std::string::npos ? 0 : start + 1;
    return text.substr(start, text.find('\n', at) - start);
}

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

// Our own settings, and no user's: no padding or margins, the window's
// size in cells, a known font and size, a cursor that does not blink, no
// bell, no shortcuts (every key goes to the program), no update check.
std::string kitty_config(int columns, int rows) {
    return "font_family DejaVu Sans Mono\n"
           "font_size 12.0\n"
           "window_padding_width 0\n"
           "window_margin_width 0\n"
           "single_window_margin_width -1\n"
           "placement_strategy top-left\n"
           "remember_window_size no\n"
           "initial_window_width " + std::to_string(columns) + "c\n"
           "initial_window_height " + std::to_string(rows) + "c\n"
           "foreground #aaaaaa\n"
           "background #000000\n"
           "cursor_blink_interval 0\n"
           "enable_audio_bell no\n"
           "visual_bell_duration 0\n"
           "confirm_os_window_close 0\n"
           "update_check_interval 0\n"
           "shell_integration disabled\n"
           "allow_remote_control no\n"
           "clear_all_shortcuts yes\n"
           "linux_display_server x11\n";
}

// kitty names what it lacks when it finds no OpenGL 3.3: "kitty requires
// working OpenGL 3.3 drivers".
bool mentions_opengl(const std::string& log) { return log.find("OpenGL") != std::string::npos; }

// A screenshot of nothing but the background, or none at all.
bool all_one_colour(const image& shot) {
    if (!shot.error.empty() || shot.pixels.empty()) return true;
    return std::all_of(shot.pixels.begin(), shot.pixels.end(), [&](auto p) { return p == shot.pixels.front(); });
}

}  // namespace

bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    auto give_up = clock::now() + limit;
    for (;;) {
        if (done()) return true;
        if (clock::now() >= give_up) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

x11_display::x11_display(int width, int height, const std::string& log_path) {
    if (find_program("Xvfb").empty()) {
        error_ = "Xvfb is not installed";
        return;
    }
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) {
        error_ = "pipe failed";
        return;
    }
    // With -displayfd the server takes the first free display and writes
    // its number there once it accepts connections.
    std::vector<std::string> argv = {"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0",
                                     std::to_string(width) + "x" + std::to_string(height) + "x24",
                                     "-dpi", "96", "-nolisten", "tcp", "-noreset"};
    const char* path = std::getenv("PATH");
    server_ = child(argv, {std::string("PATH=") + (path ? path : "/usr/bin:/bin")}, {}, log_path, ready[1]);
    close(ready[1]);
    std::string number;
    auto give_up = clock::now() + patience;
    while (number.find('\n') == std::string::npos) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(give_up - clock::now()).count();
        pollfd p = {ready[0], POLLIN, 0};
        int got = left > 0 ? poll(&p, 1, static_cast<int>(left)) : 0;
        if (got < 0 && errno == EINTR) continue;
        char c = 0;
        if (got <= 0 || read(ready[0], &c, 1) != 1) break;
        number += c;
    }
    close(ready[0]);
    if (number.find('\n') == std::string::npos) {
        error_ = "Xvfb did not start: " + first_line(log_path.empty() ? std::string{} : read_file(log_path));
        server_.stop();
        return;
    }
    name_ = ":" + number.substr(0, number.find('\n'));
}

x11_terminal::x11_terminal(kind which, std::vector<std::string> command, int columns, int rows,
                           terminal_options options)
    : display_(2560, 1600, private_.path() + "/xvfb.log") {
    const char* program = which == kitty ? "kitty" : which == mlterm ? "mlterm" : "xterm";
    for (const char* needed : {"Xvfb", "xwd", "xdotool", "xrefresh", program}) {
        if (find_program(needed).empty()) {
            skip_ = std::string(needed) + " is not installed (tools/deps.sh test installs it)";
            return;
        }
    }
    if (!display_.error().empty()) {
        error_ = display_.error();
        return;
    }
    for (const char* sub : {"/home", "/config", "/config/kitty", "/cache", "/run"})
        mkdir((private_.path() + sub).c_str(), 0700);
    if (which == kitty) private_.write("config/kitty/kitty.conf", kitty_config(columns, rows));

    std::vector<std::string> env = tool_env();
    const std::string& home = private_.path();
    for (std::string entry : {"HOME=" + home + "/home", "XDG_CONFIG_HOME=" + home + "/config",
                              "XDG_CACHE_HOME=" + home + "/cache", "XDG_RUNTIME_DIR=" + home + "/run",
                              "KITTY_CONFIG_DIRECTORY=" + home + "/config/kitty", std::string("LANG=C.UTF-8"),
                              std::string("LC_ALL=C.UTF-8"),
                              // kitty needs OpenGL 3.3, which Xvfb has only through Mesa's software renderer.
                              std::string("LIBGL_ALWAYS_SOFTWARE=1")})
        env.push_back(entry);
    for (const char* passed : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char* value = std::getenv(passed)) env.push_back(std::string(passed) + "=" + value);
    env.insert(env.end(), options.env.begin(), options.env.end());

    auto started = clock::now();
    try {
        terminal_ = child(terminal_argv(which, command, columns, rows, options), env, {},
                          private_.path() + "/terminal.log");
    } catch (const std::exception& e) {
        error_ = e.what();
        return;
    }
    bool gone = false;
    wait_until([&] {
        if (!terminal_.running()) {
            gone = true;
            return true;
        }
        window_ = find_window(which);
        return !window_.empty();
    });
    start_seconds_ = std::chrono::duration<double>(clock::now() - started).count();
    if (!window_.empty()) {
        image shot = screenshot();
        if (!shot.error.empty()) {
            error_ = "no screenshot of the window: " + shot.error;
            return;
        }
        cell_width_ = shot.width / columns;
        cell_height_ = shot.height / rows;
        if (options.once_open) {
            // The prompt on the screen: the terminal has read and drawn
            // what its command wrote, and is past its own start.
            bool prompt = wait_until([&] { return !all_one_colour(screenshot()); });
            if (!prompt) error_ = "the terminal never drew the prompt that starts the command";
            if (std::string typed = keys("Return"); error_.empty() && !typed.empty()) error_ = typed;
        }
        return;
    }
    std::string said = log();
    if (gone && which == kitty && mentions_opengl(said)) {
        skip_ = "kitty cannot get OpenGL 3.3 here: " + line_with(said, "OpenGL");
        return;
    }
    error_ = std::string(program) +
             (gone ? " ended (status " + std::to_string(terminal_.status()) + ") before its window was there: "
                   : " showed no window: ") +
             first_line(said);
}

x11_terminal::~x11_terminal() { terminal_.stop(); }

std::vector<std::string> x11_terminal::tool_env() const {
    const char* path = std::getenv("PATH");
    return {"DISPLAY=" + display_.name(), std::string("PATH=") + (path ? path : "/usr/bin:/bin")};
}

std::vector<std::string> x11_terminal::terminal_argv(kind which, const std::vector<std::string>& command,
                                                     int columns, int rows, const terminal_options& options) const {
    std::vector<std::string> argv;
    if (which == kitty) {
        argv = {"kitty", "--config", private_.path() + "/config/kitty/kitty.conf", "--name", "qrbtest"};
    } else if (which == mlterm) {
        // Found by its application name (its window's class); no scroll bar, inner border or
        // cursor blink, cells of a 16-pixel font, white on black.
        argv = {"mlterm", "-N", "qrbtest", "--sb=false", "--border=0", "--blink=false", "-w", "16",
                "-g", std::to_string(columns) + "x" + std::to_string(rows) + "+0+0", "-b", "#000000", "-f", "#aaaaaa",
                "-e"};
    } else {
        // The window is found by its instance name (the class stays XTerm,
        // which the resources name). A VT340's sixels with a register for each of 1024 colours, the
        // fixed 10x20 font of xfonts-base, no border, padding or scroll
        // bar, a cursor that does not blink, white on black.
        argv = {"xterm", "-name", "qrbtest", "-xrm", "XTerm*decTerminalID: vt340", "-xrm",
                "XTerm*numColorRegisters: 1024", "-xrm", "XTerm*cursorBlink: false", "-fn", "-misc-fixed-medium-r-normal--20-200-75-75-c-100-iso10646-1",
                "-u8", "-geometry", std::to_string(columns) + "x" + std::to_string(rows) + "+0+0", "-b", "0", "-bw",
                "0", "+sb", "-bg", "#000000", "-fg", "#aaaaaa"};
        if (!options.max_graphic_size.empty()) {
            argv.push_back("-xrm");
            argv.push_back("XTerm*maxGraphicSize: " + options.max_graphic_size);
        }
        argv.push_back("-e");
    }
    if (options.once_open) {
        // A shell shows a prompt and waits for the line that starts the
        // command, then becomes it.
        for (const char* word : {"/bin/sh", "-c", "printf '$ ' && read -r started && exec \"$@\"", "sh"})
            argv.push_back(word);
    }
    argv.insert(argv.end(), command.begin(), command.end());
    return argv;
}

std::string x11_terminal::find_window(kind which) const {
    // mlterm's application name is its window's class; the instance stays "xterm".
    captured found = run_captured(
        {"xdotool", "search", "--onlyvisible", which == mlterm ? "--class" : "--classname", "qrbtest"}, tool_env());
    std::vector<std::string> ids = words(found.out);
    return found.status == 0 && !ids.empty() ? ids.front() : std::string{};
}

std::string x11_terminal::log() const { return read_file(private_.path() + "/terminal.log"); }

image x11_terminal::screenshot() const {
    image shot;
    if (window_.empty()) {
        shot.error = "no window";
        return shot;
    }
    captured dump = run_captured({"xwd", "-silent", "-id", window_}, tool_env());
    if (dump.status != 0) {
        shot.error = "xwd failed: " + first_line(dump.err);
        return shot;
    }
    return read_xwd(dump.out);
}

image x11_terminal::settled_screenshot(std::chrono::milliseconds limit) const {
    image last = screenshot();
    wait_until(
        [&] {
            image next = screenshot();
            bool same = next.error.empty() && next.width == last.width && next.height == last.height &&
                        next.pixels == last.pixels;
            last = std::move(next);
            return same;
        },
        limit);
    return last;
}

picture_match x11_terminal::wait_for_picture(const image& picture, int tolerance,
                                             std::chrono::milliseconds limit) const {
    picture_match last;
    wait_until(
        [&] {
            image shot = screenshot();
            last = find_picture(shot, picture, tolerance);
            return last.found;
        },
        limit);
    return last;
}

std::string x11_terminal::keys(const std::string& names) const {
    if (window_.empty()) return "no window";
    // Focus first: xdotool then types through the XTEST extension, as a
    // keyboard would; xterm ignores keys sent to a window as events.
    std::vector<std::string> argv = {"xdotool", "windowfocus", "--sync", window_, "key", "--clearmodifiers"};
    for (std::string& name : words(names)) argv.push_back(name);
    captured typed = run_captured(argv, tool_env());
    return typed.status == 0 ? std::string{} : "xdotool failed: " + first_line(typed.err);
}

std::string x11_terminal::type(const std::string& text) const {
    if (window_.empty()) return "no window";
    captured typed =
        run_captured({"xdotool", "windowfocus", "--sync", window_, "type", "--clearmodifiers", text}, tool_env());
    return typed.status == 0 ? std::string{} : "xdotool failed: " + first_line(typed.err);
}

bool x11_terminal::ends_after(const std::string& names) {
    if (!keys(names).empty()) return false;
    if (wait_until([&] { return !running(); }, std::chrono::seconds(20))) return true;
    keys(names);
    return wait_until([&] { return !running(); });
}

std::string x11_terminal::expose() const {
    if (window_.empty()) return "no window";
    captured refreshed = run_captured({"xrefresh"}, tool_env());
    return refreshed.status == 0 ? std::string{} : "xrefresh failed: " + first_line(refreshed.err);
}

std::string x11_terminal::resize(int columns, int rows) const {
    if (window_.empty()) return "no window";
    captured sized = run_captured({"xdotool", "windowsize", "--sync", window_, std::to_string(columns * cell_width_),
                                   std::to_string(rows * cell_height_)},
                                  tool_env());
    return sized.status == 0 ? std::string{} : "xdotool failed: " + first_line(sized.err);
}

}  // namespace x11
