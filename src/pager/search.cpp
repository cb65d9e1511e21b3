/*
 * Turns both the typed text and a row of cells into folded characters, so that finding a match is
 * a plain comparison of code points. The constructor folds the text once into keys_. Each search
 * then has read_row fill row_ with one entry per shown character, which at compares and match_at
 * turns back into columns. Since row_ is shared scratch, at and match_at speak of the row read
 * last.
 */
#include "pager/search.h"

#include <array>

#include "screen/codepage.h"
#include "screen/cp437.h"
#include "screen/glyph.h"

namespace qrb {
namespace {

// Capital letters of Latin, Greek and Cyrillic read as their small
// letters, and the no-break space as a space.
constexpr char32_t folded(char32_t cp) {
    if (cp >= U'A' && cp <= U'Z') return cp + 0x20;
    if (cp == 0xA0) return U' ';
    // 0xD7, the multiplication sign, sits among the capitals but has no small form 0x20 above it.
    if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) return cp + 0x20;
    if (cp >= 0x391 && cp <= 0x3A9 && cp != 0x3A2) return cp + 0x20;
    if (cp >= 0x410 && cp <= 0x42F) return cp + 0x20;
    return cp;
}

// What each code is matched as.
struct glyph_keys {
    std::array<char32_t, 256> key{};
    glyph_keys() {
        for (int code = 0; code < 256; ++code) key[code] = folded(cp437_codepoint(static_cast<uint8_t>(code)));
        key[0] = U' ';  // shown as a blank
    }
};

const glyph_keys& keys() {
    static const glyph_keys table;
    return table;
}

}  // namespace

text_search::text_search(std::string_view utf8) : text_(utf8) {
    std::optional<std::vector<char32_t>> characters = characters_from_utf8(utf8);
    // With keys_ left empty, read_row refuses every row.
    if (!characters) return;
    for (char32_t c : *characters) keys_.push_back(folded(c));
}

bool text_search::read_row(const canvas& art, int row) const {
    row_.clear();
    // Without the check for empty keys_, at would compare nothing and match everywhere.
    if (keys_.empty() || row < 0 || row >= art.rows()) return false;
    const cell* cells = art.row(row);
    const std::vector<char32_t>* others = art.others().empty() ? nullptr : &art.others();
    const auto& key = keys().key;
    // Codes of another code page show that page's glyphs.
    int codepage = art.look().codepage;
    const std::vector<char32_t>* page = codepage == 437 ? nullptr : &glyphs_of(codepage).characters();
    for (int c = 0; c < art.width(); ++c) {
        const cell& x = cells[c];
        if (!x.is_other()) {
            row_.push_back({page != nullptr ? folded((*page)[x.ch]) : key[x.ch], c});
            continue;
        }
        char32_t character = other_character(x, others);
        if (character == right_half) continue;
        // An unknown character still takes an entry, so its neighbours do not join into a false
        // match.
        row_.push_back({character == 0 ? U'\uFFFD' : folded(character), c});
    }
    return row_.size() >= keys_.size();
}

bool text_search::at(size_t i) const {
    for (size_t k = 0; k < keys_.size(); ++k)
        if (row_[i + k].key != keys_[k]) return false;
    return true;
}

// From the first character's cell to the next character's (or the row's
// end), so that a wide last character is covered whole.
text_match text_search::match_at(const canvas& art, int row, size_t i) const {
    // With entries at columns 0, 1 and 3, a two-character match at 0 ends at 3 and covers three
    // cells.
    size_t after = i + keys_.size();
    int end = after < row_.size() ? row_[after].col : art.width();
    return {row, row_[i].col, end - row_[i].col};
}

std::optional<text_match> text_search::next(const canvas& art, int row, int col) const {
    // col limits only the starting row; later ones are read from column 0.
    for (int r = std::max(row, 0); r < art.rows(); ++r, col = 0) {
        if (!read_row(art, r)) continue;
        for (size_t i = 0; i + keys_.size() <= row_.size(); ++i)
            if (row_[i].col >= col && at(i)) return match_at(art, r, i);
    }
    return std::nullopt;
}

std::optional<text_match> text_search::previous(const canvas& art, int row, int col) const {
    for (int r = std::min(row, art.rows() - 1); r >= 0; --r, col = art.width()) {
        if (!read_row(art, r)) continue;
        // read_row has made sure the subtraction cannot wrap. With 80 entries and 3 keys, i is
        // first tested at 77, the last start that fits.
        for (size_t i = row_.size() - keys_.size() + 1; i-- > 0;)
            if (row_[i].col <= col && at(i)) return match_at(art, r, i);
    }
    return std::nullopt;
}

void text_search::in_row(const canvas& art, int row, std::vector<text_match>& out) const {
    if (!read_row(art, row)) return;
    for (size_t i = 0; i + keys_.size() <= row_.size(); ++i) {
        if (!at(i)) continue;
        out.push_back(match_at(art, row, i));
        // The loop's own step adds the last one: "aa" in "aaaa" matches at 0 and 2, not at 1.
        i += keys_.size() - 1;
    }
}

}  // namespace qrb
