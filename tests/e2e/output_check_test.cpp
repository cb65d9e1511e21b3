// The check that the isolation tests rely on must itself catch what it is
// there to catch: the program's own sequences pass, anything else does not.
#include <gtest/gtest.h>

#include "e2e/output_check.h"

namespace e2e {
namespace {

struct output_case {
    const char* name;
    std::string bytes;
    bool foreign;
};

void PrintTo(const output_case& c, std::ostream* os) { *os << c.name; }

const output_case outputs[] = {
    {"OwnSequencesAndGlyphs", "\x1b[?1049h\x1b[?7l\x1b[?25h\x1b[0m\x1b[H\x1b[2J\x1b[?2026h\x1b[12;34H"
                              "\x1b[0;38;2;255;85;85;48;5;124mA░█☺\x1b[?2026l\x1b[?1049l\r\nbye\r\n", false},
    {"CanBeforeTheRestore", "\x1b[?2026h\x1b[0;3\x18 \x1b[?2026l\x1b[0m\x1b[?1049l", true},  // the cut sequence
    {"CanStartingTheRestore", "\x18 \x1b[?2026l\x1b[0m\x1b[?1049l\x1b[?25h\x1b[?7h", false},
    {"CanElsewhere", "A\x18" "B", true},
    {"Osc", "\x1b]0;title\x07", true},
    {"Dcs", "\x1bP1$qm\x1b\\", true},
    {"OtherCsi", "\x1b[K", true},
    {"OtherPrivateMode", "\x1b[?1000h", true},
    {"C1AsUtf8", "\xc2\x9b", true},
    {"RawC1Byte", "\x9b" "2J", true},
    {"InvalidUtf8", "\xe2\x82", true},
    {"Bell", "\x07", true},
    {"NotACodePageGlyph", "\xe2\x82\xac", true},  // the euro sign
};

class OutputCheck : public ::testing::TestWithParam<output_case> {};

TEST_P(OutputCheck, FlagsOnlyWhatTheProgramDoesNotWrite) {
    EXPECT_EQ(!foreign_output(GetParam().bytes).empty(), GetParam().foreign);
}

INSTANTIATE_TEST_SUITE_P(Harness, OutputCheck, ::testing::ValuesIn(outputs),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
