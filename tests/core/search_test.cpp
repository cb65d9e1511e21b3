// The pager's search on in-memory canvases: the glyphs as a person reads
// them, letters in either case, and where each search goes from.
#include <gtest/gtest.h>

#include "pager/search.h"
#include "screen/glyph.h"

namespace qrb {
namespace {

// A canvas of rows of code page 437 bytes.
canvas rows_of(const std::vector<std::string>& rows, int width = 20) {
    canvas c(width);
    for (size_t r = 0; r < rows.size(); ++r) {
        cell* row = c.row(static_cast<int>(r));
        for (size_t col = 0; col < rows[r].size(); ++col) row[col].ch = static_cast<uint8_t>(rows[r][col]);
    }
    return c;
}

struct find_case {
    const char* name;
    std::vector<std::string> rows;
    std::string text;  // UTF-8, as typed
    std::optional<text_match> first;
};

void PrintTo(const find_case& c, std::ostream* os) { *os << c.name; }

const find_case finds[] = {
    {"Word", {"hello world"}, "world", text_match{0, 6, 5}},
    {"OnALaterRow", {"nothing", "", "  here"}, "here", text_match{2, 2, 4}},
    {"CaseOfAsciiLetters", {"Hello World"}, "hELLO wORLD", text_match{0, 0, 11}},
    {"ShadesAsTheirGlyphs", {"ab\xb0\xb1\xb2"}, "\u2591\u2592\u2593", text_match{0, 2, 3}},
    {"BoxDrawing", {"\xc9\xcd\xbb"}, "\u2550\u2557", text_match{0, 1, 2}},
    {"ControlCodesAsTheirGlyphs", {"x\x01\x03"}, "\u263a\u2665", text_match{0, 1, 2}},
    {"AccentedCapitalOfTheCodePage", {"gar\x80on"}, "gar\u00e7on", text_match{0, 0, 6}},
    {"GreekCapitalSigma", {"\xe4"}, "\u03c3", text_match{0, 0, 1}},
    {"ZeroAndFFAreBlanks", {std::string{'a', '\0', 'b', ' ', 'a', '\xff', 'b'}}, "A B", text_match{0, 0, 3}},
    {"NotAcrossRows", {"abc", "def"}, "cd", std::nullopt},
    {"CharacterNoGlyphShows", {"price 5\xee"}, "5\u20ac", std::nullopt},
    {"QuestionMarkIsNotAWildcard", {"a\xb0" "b"}, "a?b", std::nullopt},
    {"Empty", {"abc"}, "", std::nullopt},
    {"WiderThanTheCanvas", {"aaaa"}, std::string(21, 'a'), std::nullopt},
    {"CutUtf8", {"abc"}, "a\xe2\x96", std::nullopt},
};

class Find : public ::testing::TestWithParam<find_case> {};

TEST_P(Find, FirstMatchFromTheTop) {
    canvas art = rows_of(GetParam().rows);
    text_search s(GetParam().text);
    EXPECT_EQ(s.next(art, 0, 0), GetParam().first);
}

INSTANTIATE_TEST_SUITE_P(Search, Find, ::testing::ValuesIn(finds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Search, NextAndPreviousFromAPosition) {
    canvas art = rows_of({"ab ab", "", "xab", "ab"});
    text_search s("AB");
    EXPECT_EQ(s.next(art, 0, 0), (text_match{0, 0, 2}));
    EXPECT_EQ(s.next(art, 0, 1), (text_match{0, 3, 2}));
    EXPECT_EQ(s.next(art, 0, 4), (text_match{2, 1, 2}));
    EXPECT_EQ(s.next(art, 3, 1), std::nullopt);
    EXPECT_EQ(s.previous(art, 3, 0), (text_match{3, 0, 2}));
    EXPECT_EQ(s.previous(art, 2, 0), (text_match{0, 3, 2}));
    EXPECT_EQ(s.previous(art, 0, 2), (text_match{0, 0, 2}));
    EXPECT_EQ(s.previous(art, 0, -1), std::nullopt);
    EXPECT_EQ(s.previous(art, 99, 99), (text_match{3, 0, 2}));  // from past the end
}

TEST(Search, EveryMatchOfARowWithoutOverlaps) {
    canvas art = rows_of({"aaaaa b aa"});
    text_search s("aa");
    std::vector<text_match> found;
    s.in_row(art, 0, found);
    EXPECT_EQ(found, (std::vector<text_match>{{0, 0, 2}, {0, 2, 2}, {0, 8, 2}}));
    found.clear();
    s.in_row(art, 5, found);  // a row the art has not reached
    EXPECT_TRUE(found.empty());
}

// Art in the terminal dialect holds characters no code shows: they match
// as themselves, a wide one once for its two cells.
TEST(Search, OtherCharactersAsTheyAreShown) {
    canvas art(10);
    auto put = [&](int col, char32_t character) { art.row(0)[col].set_other(art.other_number(character)); };
    art.row(0)[0].ch = 'x';
    put(1, U'\u20ac');  // the euro sign
    art.row(0)[2].ch = '5';
    put(3, U'\u65e5');  // two cells wide
    put(4, right_half);
    put(5, U'\u672c');
    put(6, right_half);
    put(7, U'\u0414');  // Cyrillic capital De
    struct other_case {
        const char* text;
        std::optional<text_match> found;
    };
    for (const other_case& c : {other_case{"\u20ac5", text_match{0, 1, 2}},
                                {"X\u20ac", text_match{0, 0, 2}},
                                {"\u65e5\u672c", text_match{0, 3, 4}},
                                {"\u672c", text_match{0, 5, 2}},
                                {"5\u65e5", text_match{0, 2, 3}},
                                {"\u672c\u0434", text_match{0, 5, 3}},
                                {"\u65e5 ", std::nullopt}}) {  // a right half is no blank
        text_search s(c.text);
        EXPECT_EQ(s.next(art, 0, 0), c.found) << c.text;
        EXPECT_EQ(s.previous(art, 0, 9), c.found) << c.text;
    }
}

// Art in another code page: its codes show that page's glyphs.
TEST(Search, GlyphsOfTheArtsCodePage) {
    canvas art = rows_of({"\x8f\xe0\xa8\xa2\xa5\xe2 \xb0"});  // in code page 866
    art.look().codepage = 866;
    EXPECT_EQ(text_search("\u043f\u0440\u0438\u0432\u0435\u0442").next(art, 0, 0), (text_match{0, 0, 6}));  // any case
    EXPECT_EQ(text_search("\u2591").next(art, 0, 0), (text_match{0, 7, 1}));
    EXPECT_EQ(text_search("\u00c5").next(art, 0, 0), std::nullopt);  // 0x8F in code page 437
}

}  // namespace
}  // namespace qrb
