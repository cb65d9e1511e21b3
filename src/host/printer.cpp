#include "host/printer.h"

#include "screen/glyph.h"

namespace qrb {
namespace {

bool blank_glyph(const cell& c) { return !c.is_other() && (c.ch == ' ' || c.ch == 0 || c.ch == 255); }

// A cell that shows as nothing on a terminal's own black background.
bool plain_blank(const cell& c, const print_style& how) {
    if (!blank_glyph(c)) return false;
    if (!how.colours) return true;
    style s = style_of(c, how.ice);
    return s.bg == 0;
}

}  // namespace

void print_rows(const canvas& art, int first, int last, const print_style& how, std::string& out) {
    sgr_pen pen(how.colours.value_or(colourmode::ansi16));
    int width = art.width();
    const std::vector<char32_t>* others = art.others().empty() ? nullptr : &art.others();
    for (int r = first; r < last; ++r) {
        const cell* row = art.row(r);
        int end = width;
        while (end > 0 && plain_blank(row[end - 1], how)) --end;
        pen.forget();
        for (int c = 0; c < end; ++c) {
            if (how.colours) pen.set(style_of(row[c], how.ice), out);
            append_glyph(row[c], others, out);
        }
        if (pen.known()) out += "\x1b[0m";
        out += '\n';
    }
}

}  // namespace qrb
