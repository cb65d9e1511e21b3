// Writes the sample pictures of art/: each one shows something the viewer
// does (colours, glyphs, cursor positioning and moves, save and restore,
// scrolling, wrapping) or is a piece of block-character art.
//
// The viewer reads parameters from fixed places, one or two digits at a
// time, and keeps bytes of earlier sequences around, so every sequence here
// is written in full: ESC[row;colH, ESC[0;1;3f;4bm, ESC[nC. Nothing relies on
// ESC[m, ESC[K or on a default count.
//
// usage: mkart OUTDIR
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "screen/cp437.h"
#include "screen/cp437.h"

namespace {

[[noreturn]] void fail(const std::string& what) {
    std::cerr << "mkart: " << what << '\n';
    std::exit(1);
}

// Pictures are written here in UTF-8 and stored as the codes that show them.
uint8_t code_of(char32_t cp) {
    int code = qrb::cp437_from_codepoint(cp);
    if (code < 0) fail("no code page 437 glyph for U+" + std::to_string(static_cast<unsigned>(cp)));
    return static_cast<uint8_t>(code);
}

std::vector<uint8_t> codes(std::string_view utf8) {
    std::optional<std::vector<uint8_t>> out = qrb::codes_from_utf8(utf8);
    if (!out) fail("not code page 437 glyphs in UTF-8: " + std::string(utf8));
    return *out;
}

// ---------------------------------------------------------------------------
// Colours are the screen's indexes 0-15 (1 blue, 4 red); the sequences use
// the ANSI numbers, in which red and blue trade places.

enum colour : int {
    black,
    blue,
    green,
    cyan,
    red,
    magenta,
    brown,
    grey,
    dark_grey,
    light_blue,
    light_green,
    light_cyan,
    light_red,
    light_magenta,
    yellow,
    white,
};

int ansi_number(int index) { return (index & 2) | ((index & 1) << 2) | ((index & 4) >> 2); }

// Bytes the viewer never draws: 0 shows nothing, 10 starts a new row, 13 and
// 26 are dropped and 27 starts a sequence.
bool undrawable(uint8_t code) { return code == 0 || code == 10 || code == 13 || code == 26 || code == 27; }

// One picture's bytes, every sequence with all of its parameters.
class ansi {
public:
    void colour(int fg, int bg) {
        if (fg == fg_ && bg == bg_) return;
        out_ += "\x1b[0;";
        if (fg >= 8) out_ += "1;";
        out_ +=
            std::to_string(30 + ansi_number(fg & 7)) + ";" + std::to_string(40 + ansi_number(bg & 7)) + "m";
        fg_ = fg;
        bg_ = bg;
    }
    int fg() const { return fg_; }

    void at(int row, int col) { sequence(std::to_string(row) + ";" + std::to_string(col) + "H"); }
    void at_f(int row, int col) { sequence(std::to_string(row) + ";" + std::to_string(col) + "f"); }
    void up(int n) { count_move(n, 'A'); }
    void down(int n) { count_move(n, 'B'); }
    void right(int n) { count_move(n, 'C'); }
    void left(int n) { count_move(n, 'D'); }
    void save() { sequence("s"); }
    void restore() { sequence("u"); }
    void clear() { sequence("2J"); }

    void code(uint8_t c) {
        if (undrawable(c)) fail("picture text holds byte " + std::to_string(c));
        out_ += static_cast<char>(c);
    }
    void text(std::string_view utf8) {
        for (uint8_t c : codes(utf8)) code(c);
    }
    void text(std::string_view utf8, int fg, int bg) {
        colour(fg, bg);
        text(utf8);
    }
    // Line ends are written on purpose only, as CR LF; the viewer drops the CR.
    void line_end() { out_ += "\r\n"; }

    const std::string& bytes() const { return out_; }

private:
    void sequence(const std::string& body) { out_ += "\x1b[" + body; }
    void count_move(int n, char letter) {
        if (n < 1 || n > 99) fail("a move takes a count of 1 to 99");
        sequence(std::to_string(n) + letter);
    }

    std::string out_;
    int fg_ = grey, bg_ = black;  // what the viewer starts with
};

// ---------------------------------------------------------------------------
// A picture as cells, for the pictures that are drawn rather than explained.

struct cell {
    uint8_t code = ' ';
    int fg = grey, bg = black;
};

class canvas {
public:
    explicit canvas(int rows, int bg = black)
        : rows_(rows), cells_(static_cast<size_t>(rows) * 80, cell{' ', grey, bg}) {}

    int rows() const { return rows_; }
    cell& at(int row, int col) {
        if (row < 1 || row > rows_ || col < 1 || col > 80) fail("cell off the canvas");
        return cells_[static_cast<size_t>((row - 1) * 80 + (col - 1))];
    }
    bool inside(int row, int col) const { return row >= 1 && row <= rows_ && col >= 1 && col <= 80; }

    void put(int row, int col, uint8_t code, int fg, int bg) {
        if (inside(row, col)) at(row, col) = {code, fg, bg};
    }
    // Text in one colour; the background stays as it is unless given.
    void text(int row, int col, std::string_view utf8, int fg, int bg = -1) {
        for (uint8_t c : codes(utf8)) {
            if (inside(row, col)) at(row, col) = {c, fg, bg < 0 ? at(row, col).bg : bg};
            ++col;
        }
    }
    void centre(int row, std::string_view utf8, int fg, int bg = -1) {
        int width = static_cast<int>(codes(utf8).size());
        text(row, (80 - width) / 2 + 1, utf8, fg, bg);
    }
    void fill(int top, int left, int bottom, int right, cell c) {
        for (int r = top; r <= bottom; ++r)
            for (int col = left; col <= right; ++col) put(r, col, c.code, c.fg, c.bg);
    }

    // A 25-row screen: clear it in the background of its last cell, which
    // can never be written (a character there scrolls the screen), then
    // write each row from its first to its last cell that differs.
    std::string screen() {
        if (rows_ != 25) fail("a screen has 25 rows");
        cell last = at(25, 80);
        if (last.code != ' ') fail("row 25, column 80 must stay blank");
        ansi a;
        a.colour(grey, last.bg);
        a.clear();
        for (int row = 1; row <= 25; ++row)
            write_row(a, row, [&](const cell& c) { return c.code == ' ' && c.bg == last.bg; });
        a.colour(grey, black);
        return a.bytes();
    }

    // A picture of any height, each row ended by CR LF, so that the screen
    // scrolls up as the rows come. No row may reach column 80: a character
    // there ends the row by itself.
    std::string lines() {
        ansi a;
        auto plain = [](const cell& c) { return c.code == ' ' && c.bg == black; };
        for (int row = 1; row <= rows_; ++row) {
            if (!plain(at(row, 80))) fail("a line may not reach column 80");
            write_row(a, row, plain, false);
            a.colour(grey, black);  // rows scrolled in take the colours of the line end
            if (row < rows_) a.line_end();
        }
        return a.bytes();
    }

private:
    template <class blank_test>
    void write_row(ansi& a, int row, blank_test blank, bool position = true) {
        int first = 1, last = 80;
        while (first <= 80 && blank(at(row, first))) ++first;
        while (last >= first && blank(at(row, last))) --last;
        if (first > last) return;
        if (position)
            a.at(row, first);
        else
            for (int col = 1; col < first; ++col) a.code(' ');
        for (int col = first; col <= last; ++col) {
            const cell& c = at(row, col);
            // A space shows only its background, so it keeps the foreground.
            if (c.code == ' ' || c.code == 255)
                a.colour(a.fg(), c.bg);
            else
                a.colour(c.fg, c.bg);
            a.code(c.code);
        }
    }

    int rows_;
    std::vector<cell> cells_;
};

// A fixed pseudo-random sequence, the same on every machine.
class dice {
public:
    explicit dice(uint32_t seed) : state_(seed) {}
    uint32_t next() {
        state_ = state_ * 1664525u + 1013904223u;
        return state_ >> 8;
    }
    int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }

private:
    uint32_t state_;
};

template <class T>
void shuffle(std::vector<T>& items, dice& d) {
    for (size_t i = items.size(); i > 1; --i)
        std::swap(items[i - 1], items[static_cast<size_t>(d.below(static_cast<int>(i)))]);
}

// ---------------------------------------------------------------------------
// COLORS: every foreground on every background.

std::string colour_chart() {
    canvas c(25);
    c.centre(1, "COLOUR CHART", white);
    c.centre(2, "16 foregrounds on 8 backgrounds, as ESC[3x;4xm and ESC[1;3x;4xm set them", grey);
    const char* names[8] = {"black", "red", "green", "brown", "blue", "magenta", "cyan", "grey"};
    const char* short_names[8] = {"blk", "red", "grn", "brn", "blu", "mag", "cyn", "gry"};
    const char* bright_names[8] = {"dark grey", "lt red",     "lt green", "yellow",
                                   "lt blue",   "lt magenta", "lt cyan",  "white"};
    auto pc = [](int ansi_no) { return ansi_number(ansi_no); };  // the swap is its own inverse
    c.text(4, 1, "fg \\ bg", dark_grey);
    for (int b = 0; b < 8; ++b) {
        std::string head = std::to_string(40 + b) + " " + short_names[b];
        int bg = pc(b);
        c.fill(4, 17 + 8 * b, 4, 24 + 8 * b, {' ', grey, bg});
        c.text(4, 18 + 8 * b, head, bg == grey ? black : white, bg);
    }
    for (int f = 0; f < 16; ++f) {
        int bright = f / 8, fg = pc(f % 8) + 8 * bright;
        int row = 5 + f;
        std::string label = std::string(bright ? "1;" : "") + std::to_string(30 + f % 8) + " " +
                            (bright ? bright_names[f % 8] : names[f % 8]);
        c.text(row, 1, label, fg == black ? grey : fg, black);
        if (fg == black) c.text(row, 1, "30", black, grey);
        for (int b = 0; b < 8; ++b) c.text(row, 17 + 8 * b, " Ab ▓▒░ ", fg, pc(b));
    }
    c.text(22, 2, "ESC[0m: light grey on black.  ESC[1m brightens the foreground until a 0.", grey);
    c.text(23, 2, "ESC[5m (blink) shows nothing here: the background is always one of these 8.", grey);
    c.text(24, 2, "Each colour here is set in full, e.g. yellow on blue is ESC[0;1;33;44m.", dark_grey);
    return c.screen();
}

// ---------------------------------------------------------------------------
// GLYPHS: all 256 character codes.

std::string glyph_table() {
    canvas c(25);
    c.centre(1, "THE 256 GLYPHS  ·  code page 437, as the viewer draws them", white);
    const char* hex = "0123456789ABCDEF";
    for (int low = 0; low < 16; ++low) c.text(3, 8 + 4 * low, std::string("_") + hex[low], yellow);
    const std::pair<int, const char*> tags[] = {{0, "NU"}, {10, "LF"}, {13, "CR"}, {26, "^Z"}, {27, "ES"}};
    for (int high = 0; high < 16; ++high) {
        int row = 4 + high;
        c.text(row, 3, std::string(1, hex[high]) + "_", yellow);
        for (int low = 0; low < 16; ++low) {
            int code = 16 * high + low, col = 9 + 4 * low;
            c.put(row, col, static_cast<uint8_t>(code), white, blue);
            for (auto [tagged, tag] : tags)
                if (tagged == code) c.text(row, col - 1, tag, light_red, black);
        }
        std::string first = std::to_string(16 * high), last = std::to_string(16 * high + 15);
        c.text(row, 79 - static_cast<int>(first.size() + last.size()), first + "-" + last, dark_grey);
    }
    c.text(21, 3, "Red tags mark the five codes that are never drawn as glyphs:", grey);
    c.text(22, 3, "NU", light_red);
    c.text(22, 5, " 0 shows nothing  ", grey);
    c.text(22, 23, "LF", light_red);
    c.text(22, 25, " 10 starts a new row  ", grey);
    c.text(22, 47, "CR ^Z", light_red);
    c.text(22, 52, " 13, 26 are dropped", grey);
    c.text(23, 3, "ES", light_red);
    c.text(23, 5, " 27 starts a control sequence.  Bell, backspace and tab (7, 8, 9) are", grey);
    c.text(24, 3, "drawn like any other code; 32 and 255 are blank.", grey);
    return c.screen();
}

// ---------------------------------------------------------------------------
// CURSOR: every piece placed with ESC[row;colH, in a shuffled order.

struct placed {
    int row, col, fg;
    std::string text;
};

std::vector<placed> cursor_pieces() {
    std::vector<placed> pieces;
    auto add = [&](int row, int col, int fg, std::string text) {
        pieces.push_back({row, col, fg, std::move(text)});
    };
    add(1, 1, white, "1;1");
    add(1, 77, white, "1;80");
    add(25, 1, white, "25;1");
    add(25, 75, white, "25;79");
    add(1, 25, yellow, "CURSOR POSITIONING  ESC[row;colH");
    add(25, 13, dark_grey, "25;80 stays empty: a character there would scroll the screen");
    // A frame, its sides one character at a time.
    add(3, 3, dark_grey, "┌");
    for (int col = 4; col <= 77; ++col) {
        add(3, col, dark_grey, "─");
        add(23, col, dark_grey, "─");
    }
    add(3, 78, dark_grey, "┐");
    add(23, 3, dark_grey, "└");
    add(23, 78, dark_grey, "┘");
    for (int row = 4; row <= 22; ++row) {
        add(row, 3, dark_grey, "│");
        add(row, 78, dark_grey, "│");
    }
    // A ring of dots around the middle.
    const int ring_colours[] = {white, yellow,    yellow,    light_red, light_red, red,
                                red,   light_red, light_red, yellow,    yellow,    white};
    for (int i = 0; i < 48; ++i) {
        double t = i * 2 * std::numbers::pi / 48;
        int row = 13 + static_cast<int>(std::lround(8 * std::sin(t)));
        int col = 40 + static_cast<int>(std::lround(20 * std::cos(t)));
        add(row, col, ring_colours[i / 4], "■");
    }
    add(11, 30, white, "each dot, each line and");
    add(12, 30, white, "each side of the frame is");
    add(13, 30, white, "placed with ESC[row;colH,");
    add(14, 30, white, "in a shuffled order");
    add(15, 30, dark_grey, "(some with ESC[row;colf)");
    // Markers labelled with their own places.
    for (auto [row, col] : {std::pair{5, 6}, std::pair{21, 6}, std::pair{5, 75}, std::pair{21, 75}}) {
        std::string place = std::to_string(row) + ";" + std::to_string(col);
        if (col < 40)
            add(row, col, light_green, "■ " + place);
        else
            add(row, col - static_cast<int>(place.size()) - 1, light_green, place + " ■");
    }
    add(8, 8, grey, "rows 1-25");
    add(18, 63, grey, "columns 1-80");
    return pieces;
}

std::string cursor_positions() {
    std::vector<placed> pieces = cursor_pieces();
    dice d(1987);
    shuffle(pieces, d);
    ansi a;
    a.clear();
    for (size_t i = 0; i < pieces.size(); ++i) {
        const placed& p = pieces[i];
        a.colour(p.fg, black);
        if (i % 3 == 0)
            a.at_f(p.row, p.col);
        else
            a.at(p.row, p.col);
        a.text(p.text);
    }
    a.colour(grey, black);
    return a.bytes();
}

// ---------------------------------------------------------------------------
// MOVES: a pen that reaches every cell with ESC[nA, B, C and D only.

class pen {
public:
    explicit pen(ansi& a) : a_(a) {}

    // Writes text starting at row, col, coming there by relative moves.
    void write(int row, int col, std::string_view utf8, int fg) {
        go(row, col);
        a_.colour(fg, black);
        for (uint8_t c : codes(utf8)) {
            a_.code(c);
            advance();
        }
    }
    void go(int row, int col) {
        if (row < row_) a_.up(row_ - row);
        if (row > row_) a_.down(row - row_);
        if (col < col_) a_.left(col_ - col);
        if (col > col_) a_.right(col - col_);
        row_ = row;
        col_ = col;
    }
    void write_code(uint8_t code, int fg) {
        a_.colour(fg, black);
        a_.code(code);
        advance();
    }
    // A move the viewer cuts short at the edge of the screen.
    void right_past_edge(int n) {
        a_.right(n);
        col_ = std::min(80, col_ + n);
    }

private:
    void advance() {
        if (col_ < 80) {
            ++col_;
        } else {
            col_ = 1;
            row_ = std::min(25, row_ + 1);
        }
    }

    ansi& a_;
    int row_ = 1, col_ = 1;
};

// The path of a square spiral, from the outside in.
std::vector<std::pair<int, int>> spiral(int top, int left, int bottom, int right) {
    std::vector<std::pair<int, int>> path;
    while (top <= bottom && left <= right) {
        for (int c = left; c <= right; ++c) path.emplace_back(top, c);
        for (int r = top + 1; r <= bottom; ++r) path.emplace_back(r, right);
        if (top + 2 > bottom || left + 2 > right) break;
        for (int c = right - 1; c >= left; --c) path.emplace_back(bottom, c);
        for (int r = bottom - 1; r >= top + 2; --r) path.emplace_back(r, left);
        top += 2;
        left += 4;
        bottom -= 2;
        right -= 4;
        for (int c = left - 3; c < left; ++c) path.emplace_back(top, c);
    }
    return path;
}

// The box-drawing glyph that joins the path's neighbours at step i.
std::string joint(const std::vector<std::pair<int, int>>& path, size_t i) {
    auto side = [&](size_t j) {
        int dr = path[j].first - path[i].first, dc = path[j].second - path[i].second;
        return dr < 0 ? 'u' : dr > 0 ? 'd' : dc < 0 ? 'l' : 'r';
    };
    std::string sides;
    if (i > 0) sides += side(i - 1);
    if (i + 1 < path.size()) sides += side(i + 1);
    std::sort(sides.begin(), sides.end());
    if (sides == "lr" || sides == "l" || sides == "r") return "═";
    if (sides == "du" || sides == "d" || sides == "u") return "║";
    if (sides == "dr") return "╔";
    if (sides == "dl") return "╗";
    if (sides == "ru") return "╚";
    return "╝";
}

std::string relative_moves() {
    ansi a;
    a.clear();
    pen p(a);
    p.write(1, 3, "RELATIVE MOVES", yellow);
    p.write(1, 19, "ESC[nA up  ESC[nB down  ESC[nC right  ESC[nD left", white);
    std::vector<std::pair<int, int>> path = spiral(3, 3, 23, 48);
    const int colours[] = {red, red, light_red, light_red, yellow, yellow, white};
    for (size_t i = 0; i < path.size(); ++i)
        p.write(path[i].first, path[i].second, joint(path, i), colours[i * std::size(colours) / path.size()]);
    const char* notes[] = {
        "The spiral is drawn one",      "character at a time, each",
        "reached from the one before",  "by up, down, left and right",
        "moves only: no ESC[H at all.", "",
        "So is this text: the end of",  "each line is followed by a",
        "move down and a move left.",   "",
        "A move past an edge stops",    "there: ESC[50C from the end",
    };
    int row = 4;
    for (const char* note : notes) p.write(row++, 52, note, grey);
    p.write(row, 52, "of this line stops at 80", grey);
    p.right_past_edge(50);
    p.write_code(code_of(0x25C4), light_green);  // on column 80: the cursor wraps on by itself
    p.write(row + 2, 52, "The count has one or two", dark_grey);
    p.write(row + 3, 52, "digits: 1 to 99.", dark_grey);
    a.colour(grey, black);
    return a.bytes();
}

// ---------------------------------------------------------------------------
// SAVEREST: one saved place used again and again, and text that breaks off.

std::string save_restore() {
    ansi a;
    a.clear();
    // Nothing has been saved yet, so restoring goes to row 1, column 1.
    a.restore();
    a.text("SAVE AND RESTORE", yellow, black);
    a.text("  ESC[s keeps the cursor's place, ESC[u goes back to it", white, black);
    a.at(2, 1);
    a.text("(this title was written after an ESC[u with nothing saved: it lands on 1;1)", dark_grey, black);

    // A sun: the middle is saved once; every ray starts from ESC[u.
    a.at(13, 20);
    a.save();
    a.text("☼", yellow, black);
    struct ray {
        int dr, dc, shift;  // each step, and a column offset for two-cell pieces
        const char* glyph;
    };
    const ray rays[] = {{-1, 0, 0, "│"}, {1, 0, 0, "│"},  {0, -2, 0, "──"},  {0, 2, -1, "──"},
                        {-1, 2, 0, "/"}, {1, -2, 0, "/"}, {-1, -2, 0, "\\"}, {1, 2, 0, "\\"}};
    const int shades[] = {yellow, yellow, light_red, light_red, red, red, dark_grey};
    for (const ray& r : rays) {
        for (int k = 1; k <= 7; ++k) {
            a.restore();
            int dr = r.dr * k, dc = r.dc * k + r.shift;
            if (dr < 0) a.up(-dr);
            if (dr > 0) a.down(dr);
            if (dc < 0) a.left(-dc);
            if (dc > 0) a.right(dc);
            a.text(r.glyph, shades[k - 1], black);
        }
    }
    a.at(22, 9);
    a.text("8 rays of 7 cells: 56 times ESC[u", dark_grey, black);

    // A sentence that stops, leaves for a box further down, and comes back.
    a.at(5, 42);
    a.text("A sentence can stop here,", white, black);
    a.save();
    const char* box[] = {"┌──────────────────────────────────┐", "│ Meanwhile, down here: this box   │",
                         "│ came between ESC[s and ESC[u.    │", "└──────────────────────────────────┘"};
    for (int i = 0; i < 4; ++i) {
        a.at(17 + i, 42);
        a.text(box[i], light_green, black);
    }
    a.restore();
    a.text(" and go on.", white, black);
    a.at(7, 42);
    a.text("The sun on the left was drawn from", grey, black);
    a.at(8, 42);
    a.text("one saved place: each ray cell", grey, black);
    a.at(9, 42);
    a.text("begins with ESC[u and a move.", grey, black);
    a.at(11, 42);
    a.text("Only one place is kept: a new", grey, black);
    a.at(12, 42);
    a.text("ESC[s replaces the one before.", grey, black);
    a.colour(grey, black);
    return a.bytes();
}

// ---------------------------------------------------------------------------
// SCROLL: a picture of 60 rows; the screen keeps the last 25.

void rocket(canvas& c, int top, int mid) {
    const char* body[] = {
        "    ▄█▄    ", "   ▄███▄   ", "  ▐█████▌  ", "  ███████  ", "  ██▀▀▀██  ", "  ██   ██  ",
        "  ██▄▄▄██  ", "  ███████  ", "  ██ Q ██  ", "  ██ R ██  ", "  ██ B ██  ", "  ███████  ",
        " ▄███████▄ ", "▐█▌█████▐█▌", "██ ▀███▀ ██", "▀   ▐█▌   ▀",
    };
    // Nose and fins red, the porthole's rim grey, the body white.
    auto colour_of = [](int i) { return i < 4 || i >= 12 ? light_red : i == 4 || i == 6 ? grey : white; };
    int rows = static_cast<int>(std::size(body));
    for (int i = 0; i < rows; ++i) c.text(top + i, mid - 5, body[i], colour_of(i));
    c.text(top + 5, mid - 1, "░░░", light_cyan);                // the porthole
    for (int i = 8; i <= 10; ++i) c.at(top + i, mid).fg = red;  // the letters
    c.text(top + rows - 1, mid - 1, "▐█▌", yellow);             // the flame
}

// Row numbers down the left side, so that the rows left in view tell how far
// the screen has scrolled.
void number_rows(canvas& c) {
    for (int row = 1; row <= c.rows(); ++row) {
        std::string number = std::to_string(row);
        c.text(row, 4 - static_cast<int>(number.size()), number, dark_grey);
        c.put(row, 4, code_of(0x2502), dark_grey, black);
    }
}

// Stars, a moon, a planet and clouds over the rows from top to bottom.
void night_sky(canvas& c, int top, int bottom, dice& d) {
    for (int row = top; row <= bottom; ++row)
        for (int col = 6; col <= 78; ++col) {
            int roll = d.below(1000);
            if (roll < 12)
                c.put(row, col, '.', dark_grey, black);
            else if (roll < 16)
                c.put(row, col, code_of(0x2219), grey, black);
            else if (roll < 18)
                c.put(row, col, '*', white, black);
        }
    const char* moon[] = {" ▄██▀", "███  ", "███  ", " ▀██▄"};
    for (int i = 0; i < 4; ++i) c.text(top + 4 + i, 60, moon[i], yellow);
    c.text(top + 16, 15, "▄▄████▄▄", magenta);
    c.text(top + 17, 11, "▀▀▀▀████████▀▀▀▀", light_magenta);
    c.text(top + 18, 15, "▀▀████▀▀", magenta);
    for (int row = bottom - 12; row <= bottom - 6; row += 3) {
        int col = 8 + d.below(50);
        c.text(row, col, "▄▄▓▓▒▒▓▓▄▄▄", grey);
        c.text(row + 1, col - 3, "▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀", dark_grey);
    }
}

// The launch pad on its legs, grass and earth.
void launch_site(canvas& c, int pad_row, dice& d) {
    c.text(pad_row, 20, "▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄", dark_grey);
    for (int col = 24; col <= 56; col += 8) c.text(pad_row + 1, col, "█▌", dark_grey);
    for (int col = 6; col <= 79; ++col) {
        bool tuft = d.below(3) == 0;
        c.put(pad_row + 2, col, code_of(tuft ? 0x2591 : 0x2593), light_green, green);
        c.put(pad_row + 3, col, code_of(0x2591), brown, black);
    }
}

std::string tall_picture() {
    canvas c(60);
    dice d(60);
    number_rows(c);
    c.text(1, 7, "SCROLL.QRB, row 1 of 60: the top of the picture", yellow);
    c.text(2, 7, "This row and the ones below it scroll off as the picture is drawn.", grey);
    night_sky(c, 4, 42, d);
    rocket(c, 38, 40);
    launch_site(c, 54, d);
    c.text(59, 7, "60 rows in all: the screen scrolled up one row for each row past 25,", white);
    c.text(60, 7, "so rows 1-35 have gone off the top. Only the last 25 stay in view.", white);
    return c.lines();
}

// ---------------------------------------------------------------------------
// WRAP: text runs on at column 80 by itself.

std::string wrapping() {
    ansi a;
    a.text("LINE WRAPPING AT COLUMN 80", yellow, black);
    a.line_end();
    a.line_end();
    for (int ten = 1; ten <= 8; ++ten) {
        a.colour(ten % 2 ? white : dark_grey, ten % 2 ? blue : black);
        a.text("123456789");
        a.text(std::to_string(ten % 10));
    }
    a.text("^ that ruler is exactly 80 columns: this row began by itself, no line feed.", grey, black);
    a.line_end();
    a.line_end();
    a.text("One long line with no line feeds at all breaks at column 80, even in the", grey, black);
    a.line_end();
    a.text("middle of a word:", grey, black);
    a.line_end();
    a.colour(light_cyan, black);
    a.text(
        "Text-mode pictures are drawn on a grid of eighty columns and twenty-five rows; "
        "whatever a line holds past the eightieth column simply carries on at the start "
        "of the next row, so a file that never ends a line still fills the whole width, "
        "one row after another, without a single line feed.");
    a.line_end();
    a.line_end();
    a.text("A full 80-column row followed by CR LF leaves an empty row under it:", grey, black);
    a.line_end();
    a.colour(light_red, black);
    for (int i = 0; i < 80; ++i) a.text("═");
    a.line_end();
    a.text("^ the empty row above comes from that CR LF: the row had already ended.", grey, black);
    a.line_end();
    a.line_end();
    a.text("240 characters in one go make three full rows:", grey, black);
    a.line_end();
    // Stripes of six cells in seven colours: their period does not divide
    // 80, so each row starts further on and the stripes run on diagonally.
    const int band[] = {red, light_red, yellow, white, light_cyan, cyan, blue};
    for (int i = 0; i < 240; ++i) {
        int stripe = i / 6;
        a.colour(band[stripe % 7], band[(stripe + 1) % 7] & 7);
        a.text(i % 6 < 3 ? "▓" : "▒");
    }
    a.text("...and this text starts right below them, with no line feed before it.", grey, black);
    a.colour(grey, black);
    return a.bytes();
}

// ---------------------------------------------------------------------------
// LANDSCAP: a sunset over a lake, in block characters. The land is drawn in
// pixels of half a cell; the sky and the water are shades between colours.

constexpr int horizon_row = 15;                            // the last row above the lake
constexpr double sun_x = 44.0, sun_y = 25.0, sun_r = 7.5;  // in columns and half rows

struct peak {
    double x, height, width;
};

// A ridge line: how far down (in half rows) the land begins at column x.
double ridge(double x, double base, std::initializer_list<peak> peaks, double rough) {
    double y = base;
    for (const peak& p : peaks) y -= p.height * std::exp(-(x - p.x) * (x - p.x) / (p.width * p.width));
    return y + rough * std::sin(x * 0.9) * std::sin(x * 0.37);
}
double far_ridge(double x) {
    return ridge(x, 30.5, {{12, 9, 6}, {22, 5, 4}, {31, 3, 4}, {59, 7, 5}, {69, 5, 4}}, 0.7);
}
double near_ridge(double x) { return ridge(x, 31.0, {{4, 7, 9}, {79, 6, 8}}, 0.5); }

// The sky's band for a row: a shade glyph between two colours.
cell sky(int row) {
    const cell bands[horizon_row] = {
        {' ', grey, black},        {' ', grey, black},        {176, blue, black},        {177, blue, black},
        {178, blue, black},        {176, magenta, blue},      {177, magenta, blue},      {178, magenta, blue},
        {176, light_red, magenta}, {177, light_red, magenta}, {178, light_red, magenta}, {176, yellow, red},
        {177, yellow, red},        {178, yellow, red},        {178, yellow, red},
    };
    return bands[row - 1];
}

// The colour that a band looks like from afar.
int looks_like(const cell& band) { return band.code == 176 || band.code == ' ' ? band.bg : band.fg; }

// A pixel of the land or the sun, or -1 for open sky; y in half rows from the top.
int land_pixel(double x, double y) {
    if (y >= near_ridge(x)) return black;
    if (y >= far_ridge(x)) return blue;
    double dx = x - sun_x, dy = y - sun_y;
    bool stripe = dy > -3 && static_cast<int>(dy + 10) % 2 == 0;
    if (dx * dx + dy * dy <= sun_r * sun_r && !stripe) return dy < -5 ? white : yellow;
    return -1;
}

// One cell of two pixels, either of which may be sky.
cell compose(int top, int bottom, const cell& band) {
    if (top < 0 && bottom < 0) return band;
    int sky_colour = looks_like(band);
    bool sky_top = top < 0;
    if (sky_top) top = sky_colour;
    if (bottom < 0) bottom = sky_colour;
    if (top == bottom) return top < 8 ? cell{' ', grey, top} : cell{219, top, black};
    // The colour that can be a background (0-7) goes there.
    if (bottom < 8) return {223, top, bottom};
    if (top < 8) return {220, bottom, top};
    // Both bright: the sky falls back to its band's own background.
    return sky_top ? cell{220, bottom, band.bg} : cell{223, top, band.bg};
}

void draw_sky_and_land(canvas& c) {
    dice d(3);
    for (int row = 1; row <= horizon_row; ++row)
        for (int col = 1; col <= 80; ++col) {
            double x = col - 0.5;
            int top = land_pixel(x, 2 * row - 1.5), bottom = land_pixel(x, 2 * row - 0.5);
            c.at(row, col) = compose(top, bottom, sky(row));
            if (row <= 3 && top < 0 && bottom < 0 && d.below(30) == 0)
                c.put(row, col, d.below(3) ? code_of(0x2219) : '*', d.below(2) ? white : grey,
                      c.at(row, col).bg);
        }
    for (auto [row, col] : {std::pair{6, 30}, std::pair{7, 33}, std::pair{6, 35}})
        c.put(row, col, 'v', black, looks_like(sky(row)));
}

// The lake: dark water with the ridges' shapes mirrored in it, a column of
// glints under the sun and ripples in the colours of the sky.
void draw_lake(canvas& c) {
    dice d(11);
    for (int row = horizon_row + 1; row <= 21; ++row) {
        int depth = row - horizon_row;
        for (int col = 1; col <= 80; ++col) {
            double x = col - 0.5, mirrored = 2 * horizon_row - (2 * depth - 1);
            int land = land_pixel(x + (depth % 2), mirrored);
            cell water = depth < 3 ? cell{177, blue, black} : cell{176, blue, black};
            if (land == black || land == blue) water = {176, land == blue ? blue : dark_grey, black};
            if (land == black && depth > 1) water = {' ', grey, black};
            bool under_sun = std::abs(x - sun_x) < sun_r - depth * 0.8;
            const uint8_t glints[] = {196, 205, 196, 205};
            if (under_sun && d.below(5) < 4 - depth / 3)
                water = {glints[d.below(4)], d.below(4) ? yellow : white, black};
            else if (land < 0 && d.below(10) == 0)
                water = {196, depth < 3 ? light_red : magenta, black};
            c.at(row, col) = water;
        }
    }
}

void pine(canvas& c, int base_row, int col, int height) {
    for (int i = 0; i < height; ++i) {
        int row = base_row - i, half = (height - i) / 2;
        for (int dx = -half; dx <= half; ++dx) {
            uint8_t glyph = dx == -half && half > 0 ? 222 : dx == half && half > 0 ? 221 : 219;
            if (c.inside(row, col + dx)) c.put(row, col + dx, glyph, green, c.at(row, col + dx).bg);
        }
    }
    c.put(base_row - height, col, 220, green, c.at(base_row - height, col).bg);
}

void draw_shore(canvas& c) {
    dice d(5);
    for (int col = 1; col <= 80; ++col) {
        int bank = 22 - (col < 20 || col > 66 ? 1 : 0);
        c.put(bank - 1, col, 220, green, c.at(bank - 1, col).bg);
        for (int row = bank; row <= 25; ++row) {
            int roll = d.below(10);
            if (roll == 0)
                c.put(row, col, 176, light_green, green);
            else
                c.put(row, col, roll < 4 ? 178 : 177, green, black);
        }
    }
    for (auto [col, height] :
         {std::pair{3, 7}, std::pair{8, 9}, std::pair{14, 6}, std::pair{69, 8}, std::pair{75, 10}})
        pine(c, 22, col, height);
    c.at(25, 80) = {};
}

std::string landscape() {
    canvas c(25);
    draw_sky_and_land(c);
    draw_lake(c);
    draw_shore(c);
    return c.screen();
}

// ---------------------------------------------------------------------------
// LOGO: big shaded letters on a screen cleared in blue.

const std::vector<std::pair<char, std::vector<std::string>>>& logo_font() {
    static const std::vector<std::pair<char, std::vector<std::string>>> font = {
        {'A', {" ▄██████▄ ", "██▀    ▀██", "██▄▄▄▄▄▄██", "██▀▀▀▀▀▀██", "██      ██", "▀▀      ▀▀"}},
        {'N', {"▄██▄    ▄▄", "██▀██▄  ██", "██  ▀██▄██", "██    ▀███", "██      ██", "▀▀      ▀▀"}},
        {'S', {" ▄███████▄", "██▀       ", "▀████████▄", "        ██", "▄▄▄▄▄▄▄▄██", "▀▀▀▀▀▀▀▀▀ "}},
        {'I', {"▄▄", "██", "██", "██", "██", "▀▀"}},
        {'R', {"▄████████▄", "██      ██", "██▄▄▄▄▄▄█▀", "██▀▀▀██▄  ", "██    ▀██▄", "▀▀      ▀▀"}},
        {'T', {"▄▄▄▄▄▄▄▄▄▄", "▀▀▀▀██▀▀▀▀", "    ██    ", "    ██    ", "    ██    ", "    ▀▀    "}},
        {' ', {"   ", "   ", "   ", "   ", "   ", "   "}},
    };
    return font;
}

void big_word(canvas& c, int top, std::string_view word, const int shades[6]) {
    std::vector<std::string> lines(6);
    for (size_t i = 0; i < word.size(); ++i)
        for (const auto& [letter, rows] : logo_font())
            if (letter == word[i])
                for (int r = 0; r < 6; ++r)
                    lines[static_cast<size_t>(r)] +=
                        rows[static_cast<size_t>(r)] + (i + 1 < word.size() ? "  " : "");
    int width = static_cast<int>(codes(lines[0]).size());
    int left = (80 - width) / 2 + 1;
    for (int r = 0; r < 6; ++r) {
        // The shadow first, one cell down and right, then the letters over it.
        std::vector<uint8_t> row = codes(lines[static_cast<size_t>(r)]);
        for (size_t i = 0; i < row.size(); ++i)
            if (row[i] != ' ') {
                c.put(top + r + 1, left + static_cast<int>(i) + 1, 177, black,
                      c.at(top + r + 1, left + static_cast<int>(i) + 1).bg);
            }
    }
    for (int r = 0; r < 6; ++r) {
        std::vector<uint8_t> row = codes(lines[static_cast<size_t>(r)]);
        for (size_t i = 0; i < row.size(); ++i)
            if (row[i] != ' ') {
                cell& at = c.at(top + r, left + static_cast<int>(i));
                at = {row[i], shades[r], at.bg};
            }
    }
}

std::string logo() {
    canvas c(25, blue);
    // A horizon of stripes behind the letters, lighter towards the middle.
    for (int row = 1; row <= 25; ++row) {
        int distance = std::abs(row - 13);
        cell band = distance > 9   ? cell{' ', blue, blue}
                    : distance > 6 ? cell{176, cyan, blue}
                    : distance > 3 ? cell{177, cyan, blue}
                                   : cell{178, cyan, blue};
        c.fill(row, 1, row, 80, band);
    }
    const int warm[6] = {white, yellow, yellow, light_red, light_red, red};
    const int cool[6] = {white, white, light_cyan, light_cyan, cyan, cyan};
    big_word(c, 3, "ANSI", warm);
    big_word(c, 14, "ART", cool);
    c.fill(11, 1, 11, 80, {223, white, blue});
    c.centre(12, " block letters, shades and half blocks on a screen cleared in blue ", white, blue);
    c.at(25, 80) = {' ', grey, blue};
    return c.screen();
}

// ---------------------------------------------------------------------------
// The picture with a long name, listed under a short alias.

std::string long_name() {
    canvas c(25);
    const std::string name = "a long file name that gets an alias.qrb";
    c.centre(3, "▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄", dark_grey);
    c.centre(4, "█                                               █", dark_grey);
    c.centre(5, "█                                               █", dark_grey);
    c.centre(6, "█                                               █", dark_grey);
    c.centre(7, "▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀", dark_grey);
    c.centre(4, "this file's name on the disk:", grey);
    c.centre(6, name, yellow);
    c.centre(10, "is " + std::to_string(name.size()) + " characters long, but the menu's list holds names of",
             grey);
    c.centre(11, "at most 12 characters in the 8.3 form, like COLORS.QRB.", grey);
    c.centre(13, "So the menu lists it under a short alias: up to six letters of", grey);
    c.centre(14, "the name, a tilde and a number, and the extension.", grey);
    c.centre(16, "▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄", red);
    c.centre(17, "  ALONGF~1.QRB  ", white, red);
    c.centre(18, "▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀", red);
    c.centre(21, "Choosing the alias opens the file by its full name.", dark_grey);
    return c.screen();
}

// ---------------------------------------------------------------------------

struct picture {
    const char* file;
    std::function<std::string()> make;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) fail("usage: mkart OUTDIR");
    const std::vector<picture> pictures = {
        {"COLORS.QRB", colour_chart},
        {"GLYPHS.QRB", glyph_table},
        {"CURSOR.QRB", cursor_positions},
        {"MOVES.QRB", relative_moves},
        {"SAVEREST.QRB", save_restore},
        {"SCROLL.QRB", tall_picture},
        {"WRAP.QRB", wrapping},
        {"LANDSCAP.QRB", landscape},
        {"LOGO.QRB", logo},
        {"a long file name that gets an alias.qrb", long_name},
    };
    for (const picture& p : pictures) {
        std::string path = std::string(argv[1]) + "/" + p.file;
        std::ofstream out(path, std::ios::binary);
        std::string bytes = p.make();
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) fail("cannot write " + path);
    }
    return 0;
}
