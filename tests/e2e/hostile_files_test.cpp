// Files that are odd or hostile as art: nothing in them, nothing but ESC,
// a control sequence that never ends, a metadata record appended after a
// Ctrl-Z, Ctrl-Z in the middle of the text. Each shows what its bytes say,
// and then, like any picture, a key brings the menu back.
#include <gtest/gtest.h>

#include <map>

#include "e2e/art_screen.h"
#include "e2e/menu_view.h"
#include "e2e/output_check.h"

namespace e2e {
namespace {

struct hostile_case {
    const char* name;
    std::string (*bytes)();  // made when the case runs, not for every test
    std::map<int, std::string> lines;  // row -> text without trailing blanks; other rows blank
    int cursor_row;
    int cursor_col;
};

void PrintTo(const hostile_case& c, std::ostream* os) { *os << c.name; }

std::string repeated(std::string_view piece, size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

std::string padded(std::string text, size_t width, char pad) {
    text.resize(width, pad);
    return text;
}

// A record of the kind art editors append: Ctrl-Z, then 128 bytes of
// text fields and little-endian numbers, zero bytes among them.
std::string metadata_record() {
    std::string record = "\x1a" "SAUCE" "00";
    record += padded("Hostile Title", 35, ' ');
    record += padded("Some Artist", 20, ' ');
    record += padded("A Group", 20, ' ');
    record += "20240131";
    record += std::string("\x09\0\0\0", 4);      // size of the picture before it
    record += "\x01\x01";                         // kind of data and of file
    record += std::string("\x50\0\x19\0\0\0\0\0", 8);  // 80 columns, 25 rows
    record += std::string("\0\x01", 2);           // no comments, flags
    record += padded("IBM VGA", 22, '\0');
    return record;
}

// Zero bytes show nothing, every other byte is its glyph, and the 103
// glyphs wrap after column 80.
const std::map<int, std::string> record_lines = {
    {1, "picture"},
    {2, "SAUCE00" + padded("Hostile Title", 35, ' ') + padded("Some Artist", 20, ' ') + "A Group"},
    {3, "  20240131○☺☺P↓☺IBM VGA"},
};

// 64 KiB and more, so that an ESC and the byte it takes with it fall into
// different reads of the file.
constexpr size_t many = 70000;

const hostile_case hostile_files[] = {
    {"Empty", [] { return std::string(); }, {}, 1, 1},
    {"OnlyEscBytes", [] { return std::string(2 * many + 1, '\x1b'); }, {}, 1, 1},
    {"EscPairsBetweenText", [] { return "before" + std::string(2 * many, '\x1b') + "after"; },
     {{1, "beforeafter"}}, 1, 12},
    {"SequenceWithoutAFinalLetter", [] { return "before\x1b[" + repeated("0123456789;", 800000); },
     {{1, "before"}}, 1, 7},
    {"MetadataRecordAtTheEnd", [] { return "picture\r\n" + metadata_record(); }, record_lines, 3, 24},
    {"CtrlZInTheText", [] { return std::string("top\x1a line\x1a\x1a\r\nsecond\x1a\x1b[5;5Hstill drawn\x1a"); },
     {{1, "top line"}, {2, "second"}, {5, "    still drawn"}}, 5, 16},
};

class HostileFiles : public ::testing::TestWithParam<hostile_case> {};

bool shows(const ptyterm& term, const std::map<int, std::string>& lines) {
    for (int row = 1; row <= 25; ++row) {
        auto line = lines.find(row);
        if (term.line(row) != (line == lines.end() ? "" : line->second)) return false;
    }
    return true;
}

TEST_P(HostileFiles, ShowWhatTheBytesSayAndEndNormally) {
    const hostile_case& c = GetParam();
    art_screen art(c.bytes());
    ptyterm& term = art.term;
    ASSERT_TRUE(art.view());
    EXPECT_TRUE(term.wait_for_frame([&] {
        return shows(term, c.lines) && term.cursor_row() == c.cursor_row && term.cursor_col() == c.cursor_col;
    })) << term.dump() << "cursor at " << term.cursor_row() << ";" << term.cursor_col();
    term.send("x");
    EXPECT_TRUE(wait_for_menu(term, {art_name}, 0));
    term.send("\x1b");
    EXPECT_EQ(term.wait_exit(), 0);
    EXPECT_EQ(foreign_output(term.output()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Viewer, HostileFiles, ::testing::ValuesIn(hostile_files),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
