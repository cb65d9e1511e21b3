// Nothing of an art file reaches the terminal as it is: its escape
// sequences, C1 controls and invalid UTF-8 only ever become glyphs of the
// code page or actions of the viewer, so the terminal keeps its title, its
// alternate screen, its cursor and its silence.
#include <gtest/gtest.h>

#include "e2e/art_screen.h"
#include "e2e/output_check.h"
#include "screen/cp437.h"

namespace e2e {
namespace {

// ESC followed by anything but "[" is dropped with that byte; the rest are
// shown as the code page's glyphs. The first sequence runs on to the J of
// the second and clears the screen.
const std::string hostile =
    "\x1b[?1049l\x1b[2J"
    "osc:\x1b]0;evil title\x07|"
    "dcs:\x1bP1$qm\x1b\\|"
    "c1:\x9b" "31m\x9d" "0;t\x9c\x90|"
    "utf8:\xc3\x28\xe2\x82\xf0\x9f|"
    "\x1b[?25l\x1b[0m"
    "bel:\x07\x07|"
    "\x1b" "c";

const char shown[] = "osc:0;evil title•|dcs:1$qm|c1:¢31m¥0;t£É|utf8:├(Γé≡ƒ|bel:••|";

TEST(Isolation, FileBytesBecomeGlyphsAndNeverReachTheTerminal) {
    art_screen art(hostile);
    ptyterm& term = art.term;
    ASSERT_TRUE(art.view());
    EXPECT_TRUE(term.wait_for_frame([&] { return term.line(1) == shown; })) << term.dump();
    EXPECT_TRUE(term.altscreen());
    EXPECT_TRUE(term.cursor_visible());
    EXPECT_EQ(term.title(), "");
    EXPECT_EQ(term.bells(), 0);
    EXPECT_EQ(foreign_output(term.output()), std::vector<std::string>{});
    for (int row = 1; row <= 25; ++row)
        for (int col = 1; col <= 80; ++col)
            ASSERT_GE(qrb::cp437_from_codepoint(term.at(row, col).glyph), 0) << "row " << row << " col " << col;
}

// Every byte value but ESC in one file: the terminal sees only glyphs, and
// the last two, 254 and the blank 255, end up on row 5.
TEST(Isolation, EveryByteValueShowsAsAGlyph) {
    std::string bytes;
    for (int code = 0; code < 256; ++code)
        if (code != 27) bytes += static_cast<char>(code);
    art_screen art(bytes);
    ptyterm& term = art.term;
    ASSERT_TRUE(art.view());
    EXPECT_TRUE(term.wait_for_frame([&] { return term.line(5) == "■" && term.cursor_col() == 3; })) << term.dump();
    EXPECT_EQ(foreign_output(term.output()), std::vector<std::string>{});
    EXPECT_TRUE(term.altscreen());
    EXPECT_EQ(term.title(), "");
    EXPECT_EQ(term.bells(), 0);
}

}  // namespace
}  // namespace e2e
