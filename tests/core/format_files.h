// Builds files of the art scene's binary and text formats byte for byte,
// for the readers' tests, the end-to-end tests and the comparison files.
#pragma once

#include <cstdint>
#include <string>

namespace fixture {

inline std::string le16(int v) { return {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff)}; }

inline std::string be32(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// Pairs of character and attribute, one attribute for all.
inline std::string cells(const std::string& text, uint8_t attr) {
    std::string out;
    for (char c : text) {
        out += c;
        out += static_cast<char>(attr);
    }
    return out;
}

// The PC palette on the 0-63 scale, 16 colours.
inline std::string pc_palette_63() {
    std::string p;
    for (int i = 0; i < 16; ++i) {
        int bright = (i >> 3) & 1;
        int r = ((i >> 2) & 1) * 42 + bright * 21, g = ((i >> 1) & 1) * 42 + bright * 21, b = (i & 1) * 42 + bright * 21;
        if (i == 6) g = 21;
        p += {static_cast<char>(r), static_cast<char>(g), static_cast<char>(b)};
    }
    return p;
}

// A palette of 16 colours unlike the PC's: each its own, all 0-63.
inline std::string odd_palette_63() {
    std::string p;
    for (int i = 0; i < 16; ++i) p += {static_cast<char>(i * 4), static_cast<char>(63 - i * 3), static_cast<char>((i * 11) % 64)};
    return p;
}

// A font whose glyph g has every row g (so that each glyph is told apart).
inline std::string numbered_font(int height, int glyphs) {
    std::string f;
    for (int g = 0; g < glyphs; ++g) f += std::string(static_cast<size_t>(height), static_cast<char>(g & 0xff));
    return f;
}

inline std::string xbin_header(int width, int height, int font_height, uint8_t flags) {
    return "XBIN\x1a" + le16(width) + le16(height) + std::string(1, static_cast<char>(font_height)) +
           std::string(1, static_cast<char>(flags));
}

// ArtWorx: the version, 64 colours (the 16 given put where the EGA's
// registers point), the font, the cells.
inline std::string adf(const std::string& palette16, const std::string& font, const std::string& body) {
    std::string palette(192, '\0');
    const int order[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
    for (int i = 0; i < 16; ++i) palette.replace(static_cast<size_t>(order[i]) * 3, 3, palette16.substr(static_cast<size_t>(i) * 3, 3));
    return std::string(1, '\x01') + palette + font + body;
}

inline std::string idf_header(int x1, int y1, int x2, int y2) {
    return std::string("\x04" "1.4", 4) + le16(x1) + le16(y1) + le16(x2) + le16(y2);
}

// An iCE Draw run: the cell repeated count times.
inline std::string idf_run(int count, char ch, uint8_t attr) {
    return std::string("\x01\x00", 2) + le16(count) + std::string(1, ch) + std::string(1, static_cast<char>(attr));
}

inline std::string tnd_header() { return "\x18TUNDRA24"; }
inline std::string tnd_position(uint32_t row, uint32_t col) { return "\x01" + be32(row) + be32(col); }
inline std::string tnd_colour(uint32_t rgb) { return std::string(1, '\0') + be32(rgb).substr(1); }
// Command 2 (text colour), 4 (background) or 6 (both), with its glyph.
inline std::string tnd_glyph(int command, char ch, uint32_t fg, uint32_t bg = 0) {
    std::string out(1, static_cast<char>(command));
    out += ch;
    if (command & 2) out += tnd_colour(fg);
    if (command & 4) out += tnd_colour(command & 2 ? bg : fg);
    return out;
}

}  // namespace fixture
