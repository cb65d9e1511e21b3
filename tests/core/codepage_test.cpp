// The code page tables against the C library's converters, and the SAUCE
// font names that choose them.
#include <gtest/gtest.h>

#include <iconv.h>

#include <string>

#include "screen/codepage.h"

namespace qrb {
namespace {

// The code point iconv gives for one byte of the code page; nullopt when
// it does not know the page, -1 when it knows no character for the byte.
std::optional<long> iconv_codepoint(int page, uint8_t code) {
    for (std::string name : {"IBM" + std::to_string(page), "CP" + std::to_string(page)}) {
        iconv_t cd = iconv_open("UTF-32LE", name.c_str());
        if (cd == reinterpret_cast<iconv_t>(-1)) continue;
        char in[1] = {static_cast<char>(code)};
        unsigned char out[8] = {};
        char* inp = in;
        char* outp = reinterpret_cast<char*>(out);
        size_t in_left = 1, out_left = sizeof out;
        size_t done = iconv(cd, &inp, &in_left, &outp, &out_left);
        iconv_close(cd);
        if (done == static_cast<size_t>(-1) || out_left != 4) return -1;
        return long{out[0]} | long{out[1]} << 8 | long{out[2]} << 16 | long{out[3]} << 24;
    }
    return std::nullopt;
}

TEST(Codepages, UpperHalvesAsTheCLibraryHasThem) {
    int compared_pages = 0;
    for (int page : known_codepages()) {
        if (page == 437) continue;
        const glyph_table& t = glyphs_of(page);
        ASSERT_EQ(t.number(), page);
        if (!iconv_codepoint(page, 0x80)) continue;
        ++compared_pages;
        for (int code = 128; code < 256; ++code) {
            std::optional<long> expected = iconv_codepoint(page, static_cast<uint8_t>(code));
            if (*expected < 0) continue;  // not a character of the page: shown as in 437
            EXPECT_EQ(static_cast<long>(t.codepoint(static_cast<uint8_t>(code))), *expected)
                << "code page " << page << ", code " << code;
        }
    }
    EXPECT_EQ(compared_pages, 14);  // glibc knows every one of them
}

TEST(Codepages, LowerHalfAndBlanksAsIn437) {
    const glyph_table& t = glyphs_of(866);
    EXPECT_EQ(t.utf8(1), cp437_utf8(1));
    EXPECT_EQ(t.utf8('A'), "A");
    EXPECT_EQ(t.utf8(0x80), "\u0410");  // А
    EXPECT_EQ(t.utf8(0xFF), " ");       // the no-break space, as a space
    EXPECT_EQ(glyphs_of(12345).number(), 437);
    for (int code = 0; code < 256; ++code)
        EXPECT_EQ(glyphs_of(437).utf8(static_cast<uint8_t>(code)), cp437_utf8(static_cast<uint8_t>(code))) << code;
}

TEST(Codepages, FromSauceFontNames) {
    const std::pair<const char*, int> names[] = {
        {"IBM VGA", 437},       {"IBM VGA50", 437},     {"IBM VGA 437", 437},   {"IBM VGA 866", 866},
        {"IBM EGA43 850", 850}, {"IBM VGA25G 852", 852}, {"IBM EGA 869", 869},  {"IBM VGA50 737", 737},
        {"IBM VGA 720", 0},     {"IBM VGA 8661", 0},    {"IBM VGA866", 0},      {"Amiga Topaz 2", 0},
        {"", 0},                {"IBM CGA 850", 0},
    };
    for (const auto& [name, page] : names) EXPECT_EQ(codepage_of_font(name), page) << name;
}

}  // namespace
}  // namespace qrb
