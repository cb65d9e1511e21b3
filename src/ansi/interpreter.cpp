#include "ansi/interpreter.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "screen/palette.h"

namespace qrb {
namespace {

using state = ansi_interpreter::state;

constexpr int max_param_value = 65535;

// What a byte is to the parser.
enum class byte_class : uint8_t {
    glyph,         // C0 controls of no meaning here, DEL and bytes 128-255
    line_feed,
    carriage_return,
    tab,
    end_of_file,   // Ctrl-Z
    escape,
    intermediate,  // 0x20-0x2F
    digit,         // 0x30-0x39
    separator,     // ':' and ';'
    marker,        // '<' '=' '>' '?'
    bracket,       // '['
    final,         // 0x40-0x7E but '['
    shift_out,     // Ctrl-N, the end of a tune
    count
};

constexpr std::array<byte_class, 256> make_classes() {
    std::array<byte_class, 256> c{};
    for (int b = 0; b < 256; ++b) {
        byte_class k = byte_class::glyph;
        if (b >= 0x20 && b <= 0x2F) k = byte_class::intermediate;
        else if (b >= 0x30 && b <= 0x39) k = byte_class::digit;
        else if (b == ':' || b == ';') k = byte_class::separator;
        else if (b >= 0x3C && b <= 0x3F) k = byte_class::marker;
        else if (b == '[') k = byte_class::bracket;
        else if (b >= 0x40 && b <= 0x7E) k = byte_class::final;
        c[static_cast<size_t>(b)] = k;
    }
    c['\n'] = byte_class::line_feed;
    c['\r'] = byte_class::carriage_return;
    c['\t'] = byte_class::tab;
    c[0x1A] = byte_class::end_of_file;
    c[0x1B] = byte_class::escape;
    c[0x0E] = byte_class::shift_out;
    return c;
}

constexpr std::array<byte_class, 256> classes = make_classes();

// Bytes that the ground state writes as glyphs, one after another.
constexpr std::array<bool, 256> make_plain() {
    std::array<bool, 256> plain{};
    for (int b = 0; b < 256; ++b) {
        byte_class k = classes[static_cast<size_t>(b)];
        plain[static_cast<size_t>(b)] = k != byte_class::line_feed && k != byte_class::carriage_return &&
                                        k != byte_class::tab && k != byte_class::end_of_file &&
                                        k != byte_class::escape;  // Ctrl-N shows as its glyph
    }
    return plain;
}

constexpr std::array<bool, 256> plain = make_plain();


enum class action : uint8_t {
    print, line_feed, carriage_return, tab, end, escape, csi_enter, digit, separator, marker, collect,
    csi_dispatch, esc_dispatch, abandon, skip, note
};

struct transition {
    action act;
    state next;
};

constexpr size_t nstates = static_cast<size_t>(state::count);
constexpr size_t nclasses = static_cast<size_t>(byte_class::count);

// The parser, after the ECMA-48 state diagram. A byte that cannot be part
// of the sequence under way abandons it, and is then read in the ground
// state: a line end, a Ctrl-Z or a glyph inside a sequence is never lost.
constexpr std::array<std::array<transition, nclasses>, nstates> make_table() {
    std::array<std::array<transition, nclasses>, nstates> t{};
    // Ctrl-N is a glyph everywhere but at the end of a tune.
    auto row = [&](state s, transition glyph, transition lf, transition cr, transition tab, transition eof,
                   transition esc, transition inter, transition digit, transition sep, transition marker,
                   transition bracket, transition final) {
        t[static_cast<size_t>(s)] = {glyph, lf, cr, tab, eof, esc, inter, digit, sep, marker, bracket, final, glyph};
    };
    constexpr transition print{action::print, state::ground};
    constexpr transition abandon{action::abandon, state::ground};
    constexpr transition escape{action::escape, state::escape};
    row(state::ground, print, {action::line_feed, state::ground}, {action::carriage_return, state::ground},
        {action::tab, state::ground}, {action::end, state::ground}, escape, print, print, print, print, print,
        print);
    // ESC [ opens a control sequence; any other escape sequence is dropped.
    constexpr transition esc_done{action::esc_dispatch, state::ground};
    row(state::escape, abandon, abandon, abandon, abandon, abandon, escape,
        {action::collect, state::escape_intermediate}, esc_done, esc_done, esc_done,
        {action::csi_enter, state::csi}, esc_done);
    row(state::escape_intermediate, abandon, abandon, abandon, abandon, abandon, escape,
        {action::skip, state::escape_intermediate}, esc_done, esc_done, esc_done, esc_done, esc_done);
    row(state::csi, abandon, abandon, abandon, abandon, abandon, escape, {action::collect, state::csi},
        {action::digit, state::csi}, {action::separator, state::csi}, {action::marker, state::csi},
        {action::csi_dispatch, state::ground}, {action::csi_dispatch, state::ground});
    // Too long to be performed: read to its end and dropped.
    constexpr transition skip{action::skip, state::csi_ignore};
    constexpr transition skip_done{action::skip, state::ground};
    row(state::csi_ignore, abandon, abandon, abandon, abandon, abandon, escape, skip, skip, skip, skip,
        skip_done, skip_done);
    // ANSI music, ESC[M and the notes up to a Ctrl-N: not drawn. A Ctrl-Z
    // still ends the picture.
    constexpr transition note{action::note, state::music};
    row(state::music, note, note, note, note, abandon, note, note, note, note, note, note, note);
    t[static_cast<size_t>(state::music)][static_cast<size_t>(byte_class::shift_out)] = {action::skip, state::ground};
    return t;
}

constexpr auto table = make_table();

// The xterm 256-colour palette past the first 16: a 6x6x6 cube, then 24
// greys.
rgb colour_256(int n) {
    if (n >= 232) {
        auto v = static_cast<uint8_t>(8 + 10 * (n - 232));
        return {v, v, v};
    }
    n -= 16;
    auto level = [](int v) { return static_cast<uint8_t>(v == 0 ? 0 : 55 + 40 * v); };
    return {level(n / 36), level((n / 6) % 6), level(n % 6)};
}

uint8_t clamp_byte(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

}  // namespace

void ansi_interpreter::feed(std::span<const uint8_t> bytes) {
    const uint8_t* p = bytes.data();
    const uint8_t* end = p + bytes.size();
    while (p < end && !ended_) {
        if (state_ == state::ground) {
            if (plain[*p]) {
                p = ground(p, end);
                continue;
            }
            if (*p == 0x1B) {
                if (const uint8_t* after = whole_sequence(p, end)) {
                    p = after;
                    continue;
                }
            }
        }
        step(*p++);
    }
}

// Most sequences of real art are ESC [, digits and semicolons, and a final
// byte, all in one piece of the file: read at once, as the parser would
// read them byte by byte. Anything else is left to the parser (null).
const uint8_t* ansi_interpreter::whole_sequence(const uint8_t* p, const uint8_t* end) {
    if (end - p < 3 || p[1] != '[') return nullptr;
    const uint8_t* first = p + 2;
    const uint8_t* limit = end - first > max_sequence ? first + max_sequence : end;
    // The parameters as they are read, in one pass.
    int n = 0;
    int value = -1;
    const uint8_t* q = first;
    for (; q < limit; ++q) {
        unsigned digit = static_cast<unsigned>(*q) - '0';
        if (digit <= 9) {
            value = std::min((value < 0 ? 0 : value) * 10 + static_cast<int>(digit), max_param_value);
        } else if (*q == ';') {
            if (n < max_params) params_[n] = value;
            ++n;
            value = -1;
        } else {
            break;
        }
    }
    if (q == limit || *q < 0x40 || *q > 0x7E) return nullptr;
    if (n < max_params) params_[n] = value;
    nparams_ = q == first ? 0 : std::min(n + 1, max_params);
    take_pending_wrap();
    private_ = 0;
    intermediate_ = 0;
    csi_dispatch(*q);
    return q + 1;
}


// A run of glyphs, written a row's worth at a time, in one pass.
const uint8_t* ansi_interpreter::ground(const uint8_t* p, const uint8_t* end) {
    const int width = art_.width();
    while (p < end && plain[*p]) {
        take_pending_wrap();
        if (!wrap_ && col_ >= width) col_ = width - 1;
        if (col_ > width) {
            // Past the edge after a tab: not drawn, and no wrap either.
            const uint8_t* q = p;
            while (q < end && plain[*q]) ++q;
            col_ = static_cast<int>(std::min<ptrdiff_t>(col_ + (q - p), max_col));
            return q;
        }
        int room = wrap_ ? width - col_ : 1;
        const uint8_t* stop = end - p > room ? p + room : end;
        const uint8_t* q = p;
        if (cell* row = art_.row(row_)) {
            cell* out = row + col_;
            const cell pen = pen_;
            while (q < stop && plain[*q]) {
                *out = pen;
                out->ch = *q;
                ++out;
                ++q;
            }
        } else {
            while (q < stop && plain[*q]) ++q;
        }
        col_ += static_cast<int>(q - p);
        p = q;
        if (!wrap_ && col_ >= width) col_ = width - 1;
        if (q < stop) break;  // the run ended before the row did
    }
    return p;
}

void ansi_interpreter::step(uint8_t byte) {
    if (state_ == state::ground) take_pending_wrap();
    const transition& t = table[static_cast<size_t>(state_)][static_cast<size_t>(classes[byte])];
    state_ = t.next;
    switch (t.act) {
    case action::print: print(byte); break;
    case action::line_feed: line_feed(); break;
    case action::carriage_return: col_ = 0; break;
    case action::tab: tab(); break;
    case action::end: ended_ = true; break;
    case action::escape: length_ = 0; break;
    case action::csi_enter:
        nparams_ = 0;
        private_ = 0;
        intermediate_ = 0;
        length_ = 0;
        break;
    case action::digit:
        if (nparams_ == 0) start_params();
        if (nparams_ <= max_params) {
            int& v = params_[nparams_ - 1];
            v = std::min((v < 0 ? 0 : v) * 10 + (byte - '0'), max_param_value);
        }
        count_length();
        break;
    case action::separator:
        if (nparams_ == 0) start_params();
        if (nparams_ < max_params) params_[nparams_] = -1;
        nparams_ = std::min(nparams_ + 1, max_params + 1);
        count_length();
        break;
    case action::marker:
        if (length_ == 0) private_ = byte;
        else state_ = state::csi_ignore;  // a marker belongs at the start only
        count_length();
        break;
    case action::collect:
        intermediate_ = byte;
        count_length();
        break;
    case action::csi_dispatch: csi_dispatch(byte); break;
    case action::esc_dispatch: break;
    case action::abandon:
        step(byte);  // in the ground state now
        return;
    case action::skip:
        if (state_ == state::escape_intermediate) count_length();
        break;
    case action::note:
        // A tune that does not end is given up, and what follows drawn.
        if (++length_ > max_tune) state_ = state::ground;
        break;
    }
}

void ansi_interpreter::start_params() {
    nparams_ = 1;
    params_[0] = -1;
}

// A sequence that goes on past max_sequence bytes is read to its end
// without being performed, so that nothing is held for it.
void ansi_interpreter::count_length() {
    if (++length_ > max_sequence) state_ = state::csi_ignore;
}

// The wrap rule of the scene's renderers: a glyph in the last column leaves
// the cursor past it, and whatever byte comes next (a glyph, a line end, a
// sequence) first takes the cursor to the start of the next row.
void ansi_interpreter::take_pending_wrap() {
    if (col_ == art_.width() && wrap_) {
        ++row_;
        col_ = 0;
        clamp_row();
    }
}

void ansi_interpreter::print(uint8_t byte) {
    ground(&byte, &byte + 1);
}

void ansi_interpreter::line_feed() {
    ++row_;
    col_ = 0;
    clamp_row();
}

// Eight columns on, not to the next multiple of eight, as the scene's
// renderers move. Past the last column nothing more of the row is drawn
// and it does not wrap: the rest of it waits for a line feed.
void ansi_interpreter::tab() { col_ = std::min(col_ + 8, max_col); }

// Rows past the canvas's bound all count as the one just past it.
void ansi_interpreter::clamp_row() { row_ = std::clamp(row_, 0, art_.max_rows()); }

void ansi_interpreter::csi_dispatch(uint8_t final) {
    if (nparams_ > max_params) nparams_ = max_params;
    if (intermediate_ != 0) return;  // no sequence with one is drawn
    if (final == 'h' || final == 'l') {
        set_mode(final == 'h');
        return;
    }
    if (private_ != 0) return;
    const int width = art_.width();
    switch (final) {
    case 'A': row_ = std::max(row_ - std::max(param(0, 1), 1), 0); break;
    case 'B': row_ += std::max(param(0, 1), 1); clamp_row(); break;
    case 'C': col_ = std::min(col_ + std::max(param(0, 1), 1), width); break;
    case 'D': col_ = std::max(col_ - std::max(param(0, 1), 1), 0); break;
    case 'H': case 'f': set_position(); break;
    case 'J': erase_display(param(0, 0)); break;
    case 'K': erase_line(param(0, 0)); break;
    case 'm': select_graphic_rendition(); break;
    case 's':
        saved_row_ = row_;
        saved_col_ = col_;
        break;
    case 'u':
        row_ = saved_row_;
        col_ = saved_col_;
        break;
    case 't': pablodraw_colour(); break;
    case 'G': col_ = std::min(std::max(param(0, 1), 1), width) - 1; break;
    case 'M':
        // With no parameter, the start of ANSI music rather than a deleted
        // line.
        if (nparams_ == 0) {
            state_ = state::music;
            length_ = 0;
        }
        break;
    default: break;  // not drawn: skipped whole
    }
}

// Rows and columns from 1; 0 or nothing means 1.
void ansi_interpreter::set_position() {
    row_ = std::max(param(0, 1), 1) - 1;
    col_ = std::min(std::max(param(1, 1), 1), art_.width()) - 1;
    clamp_row();
}

// ESC[2J starts the picture afresh, as the scene's renderers do: the canvas
// is emptied and the cursor goes home. 0 and 1 blank what the canvas has
// below or above the cursor.
void ansi_interpreter::erase_display(int how) {
    if (how == 2) {
        art_.clear();
        row_ = col_ = 0;
        return;
    }
    const int rows = art_.rows();
    if (how == 0) {
        erase_cells(row_, col_, art_.width());
        for (int r = row_ + 1; r < rows; ++r) erase_cells(r, 0, art_.width());
    } else if (how == 1) {
        for (int r = 0; r < std::min(row_, rows); ++r) erase_cells(r, 0, art_.width());
        erase_cells(row_, 0, col_ + 1);
    }
}

void ansi_interpreter::erase_line(int how) {
    if (how == 0) erase_cells(row_, col_, art_.width());
    else if (how == 1) erase_cells(row_, 0, col_ + 1);
    else if (how == 2) erase_cells(row_, 0, art_.width());
}

// Blanks cells of a row the art has reached; a row below them stays
// unreached.
void ansi_interpreter::erase_cells(int row, int from, int to) {
    if (row >= art_.rows()) return;
    to = std::min(to, art_.width());
    if (from >= to) return;
    cell* cells = art_.row(row);
    std::fill(cells + from, cells + to, cell{});
}

void ansi_interpreter::set_mode(bool on) {
    for (int i = 0; i < std::max(nparams_, 1); ++i) {
        int mode = param(i, 0);
        if (mode == 7) wrap_ = on;  // ?7, and ANSI.SYS's 7 and =7
        if (mode == 33 && private_ == '?') {
            ice_ = on;
            update_pen();
        }
    }
}

void ansi_interpreter::select_graphic_rendition() {
    if (nparams_ == 0) start_params();
    for (int i = 0; i < nparams_; ++i) {
        int v = param(i, 0);
        if (v >= 30 && v <= 37) {
            fg_ = pc_to_ansi(v - 30) | (bold_ ? 8 : 0);
            fg_direct_ = false;
        } else if (v >= 40 && v <= 47) {
            bg_ = pc_to_ansi(v - 40);
            bg_direct_ = false;
        } else if (v >= 90 && v <= 97) {
            fg_ = pc_to_ansi(v - 90) | 8;
            fg_direct_ = false;
        } else if (v >= 100 && v <= 107) {
            bg_ = pc_to_ansi(v - 100) | 8;
            bg_direct_ = false;
        } else {
            switch (v) {
            case 0:
                fg_ = 7;
                bg_ = 0;
                bold_ = blink_ = invert_ = false;
                fg_direct_ = bg_direct_ = false;
                break;
            case 1:
                bold_ = true;
                fg_ |= 8;
                fg_direct_ = false;
                break;
            case 5:
                blink_ = true;
                bg_direct_ = false;
                break;
            case 7: invert_ = true; break;
            case 22:
                bold_ = false;
                fg_ &= 7;
                break;
            case 25: blink_ = false; break;
            case 27: invert_ = false; break;
            case 38: extended_colour(i, true); break;
            case 39:
                fg_ = 7 | (bold_ ? 8 : 0);
                fg_direct_ = false;
                break;
            case 48: extended_colour(i, false); break;
            case 49:
                bg_ = 0;
                bg_direct_ = false;
                break;
            default: break;
            }
        }
    }
    update_pen();
}

// 38;5;N and 38;2;R;G;B (48 for the background): the parameters they take
// are used up, whatever they say.
void ansi_interpreter::extended_colour(int& i, bool foreground) {
    int kind = param(i + 1, -1);
    rgb c{};
    if (kind == 5) {
        int n = param(i + 2, 0);
        i += 2;
        if (n < 16) {
            int index = pc_to_ansi(n & 7) | (n & 8);
            (foreground ? fg_ : bg_) = index;
            (foreground ? fg_direct_ : bg_direct_) = false;
            return;
        }
        c = colour_256(std::min(n, 255));
    } else if (kind == 2) {
        c = {clamp_byte(param(i + 2, 0)), clamp_byte(param(i + 3, 0)), clamp_byte(param(i + 4, 0))};
        i += 4;
    } else {
        ++i;
        return;
    }
    (foreground ? fg_rgb_ : bg_rgb_) = c;
    (foreground ? fg_direct_ : bg_direct_) = true;
}

// PabloDraw's ESC[0;R;G;Bt sets the background, ESC[1;R;G;Bt the text.
void ansi_interpreter::pablodraw_colour() {
    int which = param(0, -1);
    if (which != 0 && which != 1) return;
    rgb c{clamp_byte(param(1, 0)), clamp_byte(param(2, 0)), clamp_byte(param(3, 0))};
    if (which == 1) {
        fg_rgb_ = c;
        fg_direct_ = true;
    } else {
        bg_rgb_ = c;
        bg_direct_ = true;
    }
    update_pen();
}

// The cell a glyph gets. Inverse swaps the palette colours, keeping the
// text's brightness (and iCE's bright background) in the text colour.
void ansi_interpreter::update_pen() {
    pen_ = cell{};
    if (invert_) {
        int fg = (bg_ + (blink_ && ice_ ? 8 : 0) + (fg_ & 8)) & 15;
        pen_.attr = static_cast<uint8_t>(fg | ((fg_ & 7) << 4));
        return;
    }
    bool high_bg = bg_ >= 8;
    uint8_t attr = static_cast<uint8_t>((fg_ & 15) | ((bg_ & 7) << 4));
    if (ice_) {
        if (blink_ || high_bg) attr |= 0x80;
    } else {
        if (blink_) attr |= 0x80;
        if (high_bg && !bg_direct_) {
            pen_.direct |= cell::direct_bg;
            pen_.bg_rgb = palette_rgb(bg_);
        }
    }
    pen_.attr = attr;
    if (fg_direct_) {
        pen_.direct |= cell::direct_fg;
        pen_.fg_rgb = fg_rgb_;
    }
    if (bg_direct_) {
        pen_.direct |= cell::direct_bg;
        pen_.bg_rgb = bg_rgb_;
    }
}

}  // namespace qrb
