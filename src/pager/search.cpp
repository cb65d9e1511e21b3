#include "pager/search.h"

#include <array>

#include "screen/cp437.h"

namespace qrb {
namespace {

// Capital letters of the scripts code page 437 has glyphs of (Latin and a
// few Greek ones) read as their small letters.
constexpr char32_t folded(char32_t cp) {
    if (cp >= U'A' && cp <= U'Z') return cp + 0x20;
    if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) return cp + 0x20;
    if (cp >= 0x391 && cp <= 0x3A9 && cp != 0x3A2) return cp + 0x20;
    return cp;
}

// What each code is matched as.
struct glyph_keys {
    std::array<char32_t, 256> key{};
    glyph_keys() {
        for (int code = 0; code < 256; ++code) key[code] = folded(cp437_codepoint(static_cast<uint8_t>(code)));
        key[0] = key[255] = U' ';  // shown as blanks
    }
};

const glyph_keys& keys() {
    static const glyph_keys table;
    return table;
}

}  // namespace

text_search::text_search(std::string_view utf8) : text_(utf8) {
    std::optional<std::vector<uint8_t>> codes = codes_from_utf8(utf8);
    if (!codes) return;
    for (uint8_t code : *codes) keys_.push_back(keys().key[code]);
}

bool text_search::at(const cell* cells, int col) const {
    const auto& key = keys().key;
    for (size_t i = 0; i < keys_.size(); ++i)
        if (key[cells[col + static_cast<int>(i)].ch] != keys_[i]) return false;
    return true;
}

std::optional<text_match> text_search::next(const canvas& art, int row, int col) const {
    int length = static_cast<int>(keys_.size());
    int last_col = art.width() - length;
    if (length == 0 || last_col < 0) return std::nullopt;
    for (int r = std::max(row, 0); r < art.rows(); ++r, col = 0) {
        const cell* cells = art.row(r);
        for (int c = std::max(col, 0); c <= last_col; ++c)
            if (at(cells, c)) return text_match{r, c, length};
    }
    return std::nullopt;
}

std::optional<text_match> text_search::previous(const canvas& art, int row, int col) const {
    int length = static_cast<int>(keys_.size());
    int last_col = art.width() - length;
    if (length == 0 || last_col < 0) return std::nullopt;
    for (int r = std::min(row, art.rows() - 1); r >= 0; --r, col = last_col) {
        const cell* cells = art.row(r);
        for (int c = std::min(col, last_col); c >= 0; --c)
            if (at(cells, c)) return text_match{r, c, length};
    }
    return std::nullopt;
}

void text_search::in_row(const canvas& art, int row, std::vector<text_match>& out) const {
    int length = static_cast<int>(keys_.size());
    int last_col = art.width() - length;
    if (length == 0 || last_col < 0 || row < 0 || row >= art.rows()) return;
    const cell* cells = art.row(row);
    for (int c = 0; c <= last_col; ++c) {
        if (!at(cells, c)) continue;
        out.push_back({row, c, length});
        c += length - 1;
    }
}

}  // namespace qrb
