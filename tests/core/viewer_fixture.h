// A fresh viewer state on a fresh screen, with the text position set
// straight on the screen so that the parameter buffer starts all zero, as
// it does at the start of a display.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "screen/textscreen.h"
#include "viewer/ansistate.h"

namespace qrb::testing {

using position = std::pair<int, int>;  // row, column

inline std::span<const uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

inline position position_of(const textscreen& screen) {
    _rccoord at = screen._gettextposition();
    return {at.row, at.col};
}

// The characters of one screen row from column `col` on.
inline std::string row_text(const textscreen& screen, int row, int col, int length) {
    std::string out;
    for (int c = col; c < col + length; ++c) out += static_cast<char>(screen.char_at(row, c));
    return out;
}

// Bytes for a test's trace: ESC as "ESC", other unprintable bytes in hex.
inline std::string printable(std::string_view bytes) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : bytes) {
        auto byte = static_cast<uint8_t>(ch);
        if (byte == 27)
            out += "ESC";
        else if (byte >= 32 && byte < 127)
            out += ch;
        else
            out += {'\\', 'x', hex[byte >> 4], hex[byte & 15]};
    }
    return out;
}

struct viewer_at {
    textscreen screen;
    ansistate state{screen};

    explicit viewer_at(int row = 1, int col = 1) {
        screen._settextposition(static_cast<int16_t>(row), static_cast<int16_t>(col));
    }

    viewer_at& feed(std::string_view text) {
        state.feed(bytes_of(text));
        return *this;
    }

    // One feed() call per byte, so that every sequence spans several calls.
    viewer_at& feed_bytewise(std::string_view text) {
        for (size_t i = 0; i < text.size(); ++i) state.feed(bytes_of(text.substr(i, 1)));
        return *this;
    }

    position at() const { return position_of(screen); }
    std::string text(int row, int col, int length) const { return row_text(screen, row, col, length); }
};

}  // namespace qrb::testing
