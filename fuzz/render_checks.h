// What the renderer promises for any cells in any colour mode: a frame is
// nothing, or the synchronized-update brackets around absolute positions,
// colour changes and the UTF-8 glyphs of cells, and no other byte; after it
// a terminal shows every cell with its glyph and colours, and the cursor at
// the text position. Only cells that changed are written, each once, and a
// colour change always changes something. A terminal is kept here as a model
// that reads the frames strictly: anything the renderer does not write is a
// problem. Each check gives an empty string when it holds, else what went
// wrong.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "fuzz/screen_checks.h"
#include "host/renderer.h"
#include "screen/cp437.h"
#include "screen/palette.h"
#include "screen/textscreen.h"

namespace qrb::fuzzing {

// A colour as the terminal was asked for it, in the terms of the mode: the
// SGR number in 16 colours, the table index in 256, and red, green and blue
// packed in 24-bit. -1 is the terminal's default colour.
inline constexpr int default_colour = -1;

// Worked out here from the palette, not taken from the renderer: the ANSI
// colours run black, red, green, yellow, blue, magenta, cyan, white, and the
// 256-colour cube has the levels 0, 95, 135, 175, 215 and 255.
inline int expected_colour(colourmode mode, bool foreground, int pc) {
    static constexpr int ansi_of_pc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    rgb c = palette_rgb(pc);
    auto nearest_level = [](int value) {
        static constexpr int levels[6] = {0, 95, 135, 175, 215, 255};
        int best = 0;
        for (int i = 1; i < 6; ++i)
            if (std::abs(levels[i] - value) < std::abs(levels[best] - value)) best = i;
        return best;
    };
    switch (mode) {
    case colourmode::ansi16:
        return (foreground ? (pc >= 8 ? 90 : 30) : 40) + ansi_of_pc[pc & 7];
    case colourmode::cube256:
        return 16 + 36 * nearest_level(c.r) + 6 * nearest_level(c.g) + nearest_level(c.b);
    case colourmode::truecolor:
        break;
    }
    return c.r << 16 | c.g << 8 | c.b;
}

struct shown_colours {
    int fg = default_colour;
    int bg = default_colour;
    bool blink = false;
    friend bool operator==(const shown_colours&, const shown_colours&) = default;
};

struct shown_cell {
    char32_t glyph = 0;  // 0: nothing written since the terminal was set up
    shown_colours colours;
    friend bool operator==(const shown_cell&, const shown_cell&) = default;
};

// What a terminal must show for each cell code and attribute: codes 0 and
// 255 as plain spaces, the others as their code page glyphs; the foreground
// from the low nibble, the background from bits 4-6, blink from bit 7.
struct expected_cells {
    std::array<char32_t, 256> glyphs;
    std::array<shown_colours, 256> colours;

    explicit expected_cells(colourmode mode) {
        for (int code = 0; code < 256; ++code) {
            auto c = static_cast<uint8_t>(code);
            glyphs[code] = (code == 0 || code == 255) ? U' ' : cp437_codepoint(c);
            colours[code] = {expected_colour(mode, true, code & 15), expected_colour(mode, false, (code >> 4) & 7),
                             (code & 0x80) != 0};
        }
    }
    shown_cell of(uint8_t code, uint8_t attr) const { return {glyphs[code], colours[attr]}; }
};

// A strict reader of the renderer's output, keeping what a terminal with
// auto-wrap off would show. It remembers the cells, the cursor and the
// colours from one frame to the next, as the terminal does.
class terminal_model {
public:
    explicit terminal_model(colourmode mode) : mode_(mode), expected_(mode) {}

    // Reads one frame. `cleared` says whether the renderer was to start
    // afresh (its first frame, or after invalidate()); `before` holds the
    // cells of the frame before, against which a frame that does not start
    // afresh writes only what changed.
    std::string read(std::string_view frame, bool cleared, const std::array<uint8_t, cell_bytes>& before,
                     const textscreen& screen) {
        std::string problem = parse(frame, cleared, before, screen);
        if (!problem.empty()) return problem;
        return compare(before, screen);
    }

private:
    enum class token { start, position, colours, glyph };

    static constexpr std::string_view sync_begin = "\x1b[?2026h";
    static constexpr std::string_view sync_end = "\x1b[?2026l";
    static constexpr std::string_view reset_and_clear = "\x1b[0m\x1b[2J";

    std::string parse(std::string_view frame, bool cleared, const std::array<uint8_t, cell_bytes>& before,
                      const textscreen& screen) {
        cleared_ = cleared;
        for (int row = 0; row < screen_rows; ++row)
            if (rows_written_ >> row & 1) std::fill_n(&written_[row * screen_cols], screen_cols, false);
        rows_written_ = 0;
        if (frame.empty()) return cleared ? "nothing written for a fresh start" : "";
        if (!frame.starts_with(sync_begin)) return "frame does not begin the synchronized update";
        if (!frame.ends_with(sync_end)) return "frame does not end the synchronized update";
        std::string_view body = frame.substr(sync_begin.size(), frame.size() - sync_begin.size() - sync_end.size());
        bool fresh_colours = false;
        if (cleared) {
            if (!body.starts_with(reset_and_clear)) return "fresh start without the reset and clear";
            body.remove_prefix(reset_and_clear.size());
            colours_ = {};
            cells_.fill(shown_cell{U' ', {}});  // spaces in the default colours
            fresh_colours = true;
        }
        if (body.empty() && !cleared) return "empty synchronized update";
        token last = token::start;
        for (size_t at = 0; at < body.size();) {
            const char* text = body.data() + at;
            size_t left = body.size() - at;
            token now = token::glyph;
            if (text[0] == '\x1b') {
                if (left < 2 || text[1] != '[') return "ESC not followed by [ at " + where(at);
                size_t length = 2;
                while (length < left && ((text[length] >= '0' && text[length] <= '9') || text[length] == ';')) ++length;
                if (length == left) return "sequence without an end at " + where(at);
                std::string_view parameters(text + 2, length - 2);
                if (text[length] == 'H' || text[length] == 'C') {
                    if (last == token::position) return "two positions in a row at " + where(at);
                    std::string problem = text[length] == 'H' ? position(parameters) : forward(parameters);
                    if (!problem.empty()) return problem + " at " + where(at);
                    now = token::position;
                } else if (text[length] == 'm') {
                    if (last == token::colours) return "two colour changes in a row at " + where(at);
                    if (std::string problem = colour_change(parameters, fresh_colours); !problem.empty())
                        return problem + " at " + where(at);
                    fresh_colours = false;
                    now = token::colours;
                } else {
                    return "sequence ending in byte " + std::to_string(uint8_t(text[length])) + " at " + where(at);
                }
                at += length + 1;
            } else {
                char32_t glyph = 0;
                size_t length = decode(text, left, glyph);
                if (length == 0) return "byte " + std::to_string(uint8_t(text[0])) + " is not a glyph at " + where(at);
                if (std::string problem = write(glyph, before, screen); !problem.empty())
                    return problem + " at " + where(at);
                at += length;
            }
            if (last == token::colours && now != token::glyph)
                return "colour change not followed by a glyph at " + where(at);
            last = now;
        }
        if (last == token::colours) return "colour change at the end of the frame";
        return {};
    }

    static std::string where(size_t at) { return "byte " + std::to_string(at) + " of the frame's body"; }

    // A decimal number without leading zeros, at most `most`; -1 otherwise.
    static int number(const char* text, size_t length, int most) {
        if (length == 0 || length > 3 || (text[0] == '0' && length > 1)) return -1;
        int value = 0;
        for (size_t i = 0; i < length; ++i) {
            if (text[i] < '0' || text[i] > '9') return -1;
            value = value * 10 + (text[i] - '0');
        }
        return value <= most ? value : -1;
    }

    std::string position(std::string_view parameters) {
        size_t semicolon = parameters.find(';');
        if (semicolon == std::string_view::npos) return "position without a column";
        int row = number(parameters.data(), semicolon, screen_rows);
        int col = number(parameters.data() + semicolon + 1, parameters.size() - semicolon - 1, screen_cols);
        if (row < 1 || col < 1) return "position \"" + std::string(parameters) + "\" is not on the screen";
        row_ = row;
        col_ = col;
        past_last_col_ = false;
        return {};
    }

    // A step forward in the row the cursor is known to be in, past at least
    // one cell and never past the last column.
    std::string forward(std::string_view parameters) {
        if (row_ == 0 || past_last_col_) return "step forward with the cursor unknown";
        int n = parameters.empty() ? 1 : number(parameters.data(), parameters.size(), screen_cols);
        if (n < 2 && !parameters.empty()) return "step forward \"" + std::string(parameters) + "\" written long";
        if (n < 1 || col_ + n > screen_cols) return "step forward \"" + std::string(parameters) + "\" off the row";
        col_ += n;
        return {};
    }

    // The parameters of one colour change: "0" first after a fresh start
    // only, then blink on or off and the colours in the mode's own form.
    // Each part must change what the terminal had.
    std::string colour_change(std::string_view parameters, bool fresh) {
        std::array<int, 16> values{};
        size_t count = 0;
        for (size_t from = 0;;) {
            size_t to = std::min(parameters.find(';', from), parameters.size());
            if (count == values.size()) return "colour change with too many parts";
            values[count] = number(parameters.data() + from, to - from, 255);
            if (values[count++] < 0) return "colour change \"" + std::string(parameters) + "\" has a bad number";
            if (to == parameters.size()) break;
            from = to + 1;
        }
        std::span<const int> rest(values.data(), count);
        if (fresh != (rest.front() == 0)) return fresh ? "first colour change without 0" : "colour reset after the start";
        if (fresh) {
            rest = rest.subspan(1);
            if (rest.empty()) return "colour reset and nothing set";
        }
        while (!rest.empty()) {
            shown_colours was = colours_;
            size_t used = colour_part(rest);
            if (used == 0) return "colour change \"" + std::string(parameters) + "\" not written by the renderer";
            if (colours_ == was) return "colour change \"" + std::string(parameters) + "\" changes nothing";
            rest = rest.subspan(used);
        }
        return {};
    }

    // Applies the first part of a colour change and says how many numbers
    // it took, or 0 when it is not one the mode writes.
    size_t colour_part(std::span<const int> part) {
        int first = part[0];
        if (first == 5 || first == 25) {
            colours_.blink = first == 5;
            return 1;
        }
        if (first != 38 && first != 48) {
            if (mode_ != colourmode::ansi16) return 0;
            if ((first >= 30 && first <= 37) || (first >= 90 && first <= 97))
                colours_.fg = first;
            else if (first >= 40 && first <= 47)
                colours_.bg = first;
            else
                return 0;
            return 1;
        }
        int& colour = first == 38 ? colours_.fg : colours_.bg;
        if (mode_ == colourmode::cube256 && part.size() >= 3 && part[1] == 5) {
            if (part[2] < 16 || part[2] > 231) return 0;  // the cube only
            colour = part[2];
            return 3;
        }
        if (mode_ == colourmode::truecolor && part.size() >= 5 && part[1] == 2) {
            colour = part[2] << 16 | part[3] << 8 | part[4];
            return 5;
        }
        return 0;
    }

    // One UTF-8 character in its shortest form, no control character among
    // C0, DEL and C1, no surrogate; its length, or 0.
    static size_t decode(const char* text, size_t left, char32_t& glyph) {
        auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
        uint8_t lead = byte(0);
        size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
        if (length == 0 || length > left) return 0;
        char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
        for (size_t i = 1; i < length; ++i) {
            if ((byte(i) & 0xC0) != 0x80) return 0;
            cp = cp << 6 | (byte(i) & 0x3F);
        }
        static constexpr char32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < least[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
        if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return 0;
        glyph = cp;
        return length;
    }

    std::string write(char32_t glyph, const std::array<uint8_t, cell_bytes>& before, const textscreen& screen) {
        if (row_ == 0) return "glyph with the cursor unknown";
        if (past_last_col_) return "glyph after the last column without a position";
        int cell = screen_cols * (row_ - 1) + (col_ - 1);
        if (written_[cell]) return "cell " + place(row_, col_) + " written twice";
        const auto& now = screen.cells();
        // An unchanged cell may be written again where that is shorter than
        // moving past it, as long as it shows just as it did.
        bool unchanged = !cleared_ && before[2 * cell] == now[2 * cell] && before[2 * cell + 1] == now[2 * cell + 1];
        if (unchanged && !(cells_[cell] == shown_cell{glyph, colours_}))
            return "unchanged cell " + place(row_, col_) + " written differently";
        written_[cell] = true;
        rows_written_ |= uint32_t{1} << (row_ - 1);
        cells_[cell] = {glyph, colours_};
        if (col_ < screen_cols)
            ++col_;
        else
            past_last_col_ = true;  // auto-wrap is off: the cursor stays
        return {};
    }

    // A cell that was neither written nor changed on the screen shows what
    // it showed after the frame before, which was checked then; so only the
    // rows with other cells are looked at, unless the frame started afresh.
    std::string compare(const std::array<uint8_t, cell_bytes>& before, const textscreen& screen) const {
        const auto& cells = screen.cells();
        constexpr size_t row_bytes = 2 * screen_cols;
        for (int row = 0; row < screen_rows; ++row) {
            if (!cleared_ && !(rows_written_ >> row & 1) &&
                same_bytes(&before[row * row_bytes], &cells[row * row_bytes], row_bytes))
                continue;
            for (int cell = row * screen_cols; cell < (row + 1) * screen_cols; ++cell) {
                if (cells_[cell] == expected_.of(cells[2 * cell], cells[2 * cell + 1])) continue;
                return "cell " + place_of_cell(cell) + " shows glyph " + std::to_string(cells_[cell].glyph) + " in " +
                       std::to_string(cells_[cell].colours.fg) + " on " + std::to_string(cells_[cell].colours.bg) +
                       " for code " + std::to_string(cells[2 * cell]) + " in attribute " +
                       std::to_string(cells[2 * cell + 1]);
            }
        }
        if (row_ != screen.cursor_row() || col_ != screen.cursor_col())
            return "cursor left at " + place(row_, col_) + " for " + place(screen.cursor_row(), screen.cursor_col());
        return {};
    }

    colourmode mode_;
    expected_cells expected_;
    std::array<shown_cell, screen_rows * screen_cols> cells_{};
    std::array<bool, screen_rows * screen_cols> written_{};  // in the frame being read
    uint32_t rows_written_ = 0;                               // bit r-1: a cell of row r among them
    shown_colours colours_;
    int row_ = 0, col_ = 0;  // 0: unknown
    bool past_last_col_ = false;
    bool cleared_ = false;  // the frame being read starts afresh: every cell is written
};

// A screen, its renderer and a model terminal, with what the terminal was
// last sent.
class render_run {
public:
    explicit render_run(colourmode mode) : renderer_(mode), terminal_(mode) {}

    textscreen& screen() { return screen_; }

    void invalidate() {
        renderer_.invalidate();
        cleared_ = true;
    }

    // Renders a frame and reads it. A frame that does not start afresh is
    // empty exactly when no cell changed and the cursor stays.
    std::string frame() {
        out_.clear();
        renderer_.render(screen_, out_);
        bool same = !cleared_ && same_bytes(screen_.cells().data(), before_.data(), cell_bytes) &&
                    screen_.cursor_row() == cursor_row_ &&
                    screen_.cursor_col() == cursor_col_;
        if (same && !out_.empty()) return "frame written though nothing changed";
        std::string problem = terminal_.read(out_, cleared_, before_, screen_);
        before_ = screen_.cells();
        cursor_row_ = screen_.cursor_row();
        cursor_col_ = screen_.cursor_col();
        cleared_ = false;
        return problem;
    }

private:
    textscreen screen_;
    renderer renderer_;
    terminal_model terminal_;
    std::string out_;
    std::array<uint8_t, cell_bytes> before_{};
    int cursor_row_ = 0, cursor_col_ = 0;
    bool cleared_ = true;  // the first frame starts afresh
};

// A run whose first frame, a full repaint of the blank screen, has been
// read, in each mode. Every input starts from a copy, so that this frame is
// read once and not for every input; an input starts afresh with step 255.
struct started_run {
    render_run run;
    std::string problem;  // of the first frame
};

inline const started_run& started(colourmode mode) {
    static const std::array<started_run, 3> runs = [] {
        auto start = [](colourmode m) {
            started_run s{render_run(m), {}};
            s.problem = s.run.frame();
            return s;
        };
        return std::array<started_run, 3>{start(colourmode::ansi16), start(colourmode::cube256),
                                          start(colourmode::truecolor)};
    }();
    return runs[static_cast<size_t>(mode)];
}

// The first byte picks the colour mode. Then each byte is a step, its low
// three bits saying which: 0 renders a frame and reads it; 1 moves the text
// position to the row and column of the next two bytes; 2-4 store, from the
// cell of the next two bytes on, as many cells (1-32, from the step's other
// bits) as follow, a code and an attribute each; 5-7 fill 1 to 256 cells
// from the cell of the next two bytes with one code and attribute, but the
// first two 255s start the renderer afresh (a full repaint, which is rare in
// use and the dearest frame to read). A last frame is read at the end.
inline std::string check_render(std::span<const uint8_t> input) {
    if (input.empty()) return {};
    static constexpr colourmode modes[3] = {colourmode::ansi16, colourmode::cube256, colourmode::truecolor};
    const started_run& start = started(modes[input[0] % 3]);
    if (!start.problem.empty()) return start.problem + " in the first frame";
    render_run run = start.run;
    size_t at = 1;
    auto next = [&]() -> uint8_t { return at < input.size() ? input[at++] : 0; };
    auto next_cell = [&]() {
        int high = next();
        return (high << 8 | next()) % (screen_rows * screen_cols);
    };
    auto& cells = run.screen().cells();
    for (int frames = 0, fresh_starts = 0; at < input.size();) {
        uint8_t step = next();
        switch (step & 7) {
        case 0:
            if (std::string problem = run.frame(); !problem.empty())
                return problem + " in frame " + std::to_string(frames + 1);
            ++frames;
            break;
        case 1: {
            int row = 1 + next() % screen_rows;
            int col = 1 + next() % screen_cols;
            run.screen()._settextposition(static_cast<int16_t>(row), static_cast<int16_t>(col));
            break;
        }
        case 2:
        case 3:
        case 4:
            for (int cell = next_cell(), left = 1 + (step >> 3); left > 0 && at + 1 < input.size(); --left) {
                cells[2 * cell] = next();
                cells[2 * cell + 1] = next();
                cell = (cell + 1) % (screen_rows * screen_cols);
            }
            break;
        default:
            if (step == 255 && fresh_starts < 2) {
                ++fresh_starts;
                run.invalidate();
                break;
            }
            for (int cell = next_cell(), left = 1 + next(), code = next(), attr = next();
                 left > 0 && cell < screen_rows * screen_cols; --left, ++cell) {
                cells[2 * cell] = static_cast<uint8_t>(code);
                cells[2 * cell + 1] = static_cast<uint8_t>(attr);
            }
            break;
        }
    }
    std::string problem = run.frame();
    return problem.empty() ? problem : problem + " in the last frame";
}

}  // namespace qrb::fuzzing
