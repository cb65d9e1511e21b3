#include "pager/shown_cells.h"

#include <algorithm>

#include "canvas/look.h"
#include "screen/codepage.h"

namespace qrb {
namespace {

// Cells of a code page other than 437 show their codes through the page's
// list of characters.
bool numbers_codes(const canvas& art) { return art.others().empty() && art.look().codepage != 437; }

}  // namespace

const std::vector<char32_t>* shown_others(const canvas& art) {
    if (!art.others().empty()) return &art.others();
    if (numbers_codes(art)) return &glyphs_of(art.look().codepage).characters();
    return nullptr;
}

void copy_shown_cells(const canvas& art, const cell* source, int count, cell* dest, bool ice) {
    std::copy(source, source + count, dest);
    const art_look& look = art.look();
    if (look.recolours())
        for (int i = 0; i < count; ++i) dest[i] = shown_cell(dest[i], look, ice);
    if (numbers_codes(art))
        for (int i = 0; i < count; ++i) dest[i].set_other(dest[i].ch);
}

}  // namespace qrb
