// The two dialects of the standard rendering: which one a file gets, and
// the terminal dialect drawn as libvterm draws the same bytes, through
// the loader that named files go through.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>

#include "ansi/dialect.h"
#include "ansi/interpreter.h"
#include "app/art_loader.h"
#include "sauce_record.h"
#include "vterm_reference.h"

namespace qrb {
namespace {

// The span borrows the string's bytes. A temporary passed here lasts until the end of the full
// expression, which is enough for a call that takes the span as its argument.
std::span<const uint8_t> bytes_of(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

// A folder of its own under TMPDIR, removed with what it holds.
class scratch {
public:
    // mkdtemp writes the name it chose over the X's in `pattern` itself. If it fails, dir_ stays
    // empty and the destructor has no folder to remove. An empty TMPDIR counts as unset.
    scratch() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/qrb-dialect-XXXXXX";
        dir_ = mkdtemp(pattern.data()) != nullptr ? pattern : "";
    }
    // The files go first, since rmdir removes only an empty folder.
    ~scratch() {
        for (const std::string& f : files_) unlink(f.c_str());
        if (!dir_.empty()) rmdir(dir_.c_str());
    }
    // The number of files so far makes the name, art0.ans and then art1.ans, so a test can write
    // several. The stream is a temporary that closes at the end of its statement, so the bytes are
    // in the file before the path is returned.
    std::string write(const std::string& bytes) {
        std::string path = dir_ + "/art" + std::to_string(files_.size()) + ".ans";
        std::ofstream(path, std::ios::binary) << bytes;
        files_.push_back(path);
        return path;
    }

private:
    std::string dir_;
    std::vector<std::string> files_;
};

// Art is drawn a step at a time; running the steps to the end means the canvas and the dialect can
// be read from the loader at once.
std::unique_ptr<app::art_loader> load(const std::string& path, app::dialect_choice choice) {
    std::string error;
    auto file = named_file::open(path, error);
    EXPECT_NE(file, nullptr) << error;
    auto loader = std::make_unique<app::art_loader>(std::move(file), std::nullopt, 0, choice);
    while (loader->step() != app::art_loader::progress::done) {}
    return loader;
}

const std::string utf8_blocks = "\xe2\x96\x88\xe2\x96\x88";  // two U+2588, as UTF-8

struct choice_case {
    const char* name;
    std::string bytes;
    dialect expected;
    bool record = false;  // a SAUCE record at the end
};

void PrintTo(const choice_case& c, std::ostream* os) { *os << c.name; }

// The terminal dialect needs positive evidence: UTF-8 that is sound throughout, or a sequence such
// as a 256-colour SGR or an OSC. One stray byte undoes the UTF-8 evidence, but a character cut off
// by the end of the data does not. Decoding alone is not enough either: C2 85 is well-formed, yet
// stands for a control code and leaves the file as DOS.
const choice_case choice_cases[] = {
    {"PlainText", "hello\r\nworld\r\n", dialect::dos},
    {"Cp437Blocks", "\x1b[1;31m\xdb\xdb\xb0\xb1\xb2\xdc\xdf\r\n", dialect::dos},
    {"Utf8Blocks", "\x1b[1;31m" + utf8_blocks + "\r\n", dialect::terminal},
    {"Utf8Latin", "caf\xc3\xa9\r\n", dialect::terminal},
    {"Utf8Braille", "\xe2\xa3\xbf\xe2\xa0\x81", dialect::terminal},
    // What a conversion to UTF-8 leaves of a PC file's glyphs is no sign.
    {"Cp437PairsThatAreAlsoUtf8", "\x1b[44m\xdb\xb0\xdb\xb1\xc4\xb0\r\n", dialect::dos},
    {"ReplacementCharacterAlone", "8.00 \r\n\x1b[1;31m\xef\xbf\xbd\r\n", dialect::dos},
    {"Utf8ButOneByteIsNot", utf8_blocks + "\xdb" "x", dialect::dos},
    {"Utf8CutAtTheEnd", utf8_blocks + "\xe2\x96", dialect::terminal},
    {"EncodedC1Control", "\xc2\x85text", dialect::dos},
    {"OverlongForm", "\xc0\xafx", dialect::dos},
    {"Palette256Text", "\x1b[38;5;196mred", dialect::terminal},
    {"Palette256Background", "\x1b[0;48;5;21mblue", dialect::terminal},
    {"DirectColour", "\x1b[38;2;10;20;30mx", dialect::terminal},
    {"DirectBackgroundWithColons", "\x1b[48:2:10:20:30mx", dialect::terminal},
    {"PabloDrawColourIsDos", "\x1b[1;10;20;30tx\x1b[0;200;100;50tx", dialect::dos},
    {"Sgr38WithoutAKind", "\x1b[38;1mx", dialect::dos},
    {"Osc", "A\x1b]8;;http://x.y/\x1b\\B", dialect::terminal},
    {"OscTitleEndedByBel", "\x1b]0;title\x07text", dialect::terminal},
    {"RecordSaysDos", "\x1b[38;5;196m" + utf8_blocks + "\x1b]8;;x\x1b\\", dialect::dos, true},
};

class DialectChoice : public ::testing::TestWithParam<choice_case> {};

// From the bytes alone, and through the loader from a file of them.
TEST_P(DialectChoice, FromTheFirstPart) {
    const choice_case& c = GetParam();
    // The call is told that there is no record, so a case whose answer depends on one can be
    // checked only through the loader.
    if (!c.record) {
        EXPECT_EQ(app::dialect_for(app::dialect_choice::automatic, false, bytes_of(c.bytes)), c.expected);
    }
    scratch dir;
    std::string file = c.bytes + (c.record ? fixture::sauce_bytes({}) : "");
    EXPECT_EQ(load(dir.write(file), app::dialect_choice::automatic)->drawn_as(), c.expected);
    // A choice made by the user wins over the bytes and over the record: RecordSaysDos is drawn as
    // terminal when asked to be.
    EXPECT_EQ(load(dir.write(file), app::dialect_choice::dos)->drawn_as(), dialect::dos);
    EXPECT_EQ(load(dir.write(file), app::dialect_choice::terminal)->drawn_as(), dialect::terminal);
}

// Used for both suites in this file; the names must be unique and hold no spaces or punctuation.
auto case_name = [](const auto& info) { return std::string(info.param.name); };

INSTANTIATE_TEST_SUITE_P(Dialect, DialectChoice, ::testing::ValuesIn(choice_cases), case_name);

// Only the first part counts, so that drawing starts at once.
TEST(Dialect, EvidencePastTheFirstPartIsNotLookedAt) {
    std::string late = std::string(dialect_lookahead, 'x') + "\x1b[38;5;196m" + utf8_blocks;
    // dialect_for looks at all the bytes it is given and finds the late evidence. It is the loader
    // that passes on just the first part, which is why the same bytes from a file come out as DOS.
    EXPECT_EQ(app::dialect_for(app::dialect_choice::automatic, false, bytes_of(late)), dialect::terminal);
    scratch dir;
    EXPECT_EQ(load(dir.write(late), app::dialect_choice::automatic)->drawn_as(), dialect::dos);
    std::string early = "\x1b[38;5;196m" + std::string(dialect_lookahead, 'x');
    EXPECT_EQ(load(dir.write(early), app::dialect_choice::automatic)->drawn_as(), dialect::terminal);
}

// The second argument is the least width, so short lines still give 80. Of several lines the
// longest counts, wherever it stands, and a cursor move counts by the column it reaches: x written
// at column 100 gives 100. The result stops at canvas::max_width.
TEST(Dialect, TerminalWidthIsTheLongestLine) {
    EXPECT_EQ(terminal_width(bytes_of("abc\r\n"), 80), 80);
    EXPECT_EQ(terminal_width(bytes_of(std::string(106, 'x') + "\r\nab\r\n" + std::string(90, 'y')), 80), 106);
    EXPECT_EQ(terminal_width(bytes_of("\x1b[1;100Hx"), 80), 100);
    EXPECT_EQ(terminal_width(bytes_of(std::string(5000, 'x')), 80), canvas::max_width);
    // Sequences and strings take no columns.
    EXPECT_EQ(terminal_width(bytes_of("\x1b]8;;" + std::string(200, 'u') + "\x1b\\" + std::string(81, 'x')), 80), 81);
}

struct reference_case {
    const char* name;
    std::string bytes;
    int width = 80;  // the canvas the loader gives the file
    // Forced to terminal by default, because plain text such as that of BareLineFeeds would be
    // taken for DOS if left to the loader.
    app::dialect_choice choice = app::dialect_choice::terminal;
    // A record that says 80 columns follows: where the art runs past the
    // last column, as in a terminal of that width.
    bool record = false;
};

void PrintTo(const reference_case& c, std::ostream* os) { *os << c.name; }

// Fills the row exactly, which leaves the cursor at the last column with the wrap still to come.
// What a line end, a move or an erase does from there is where terminals are easily got wrong.
const std::string row_of_80 = std::string(80, '=');

// WrapAtTheLastColumn needs its record: by its longest line the canvas would be 85 wide, and the
// 85 d's would not wrap. Literals are split where a hex digit follows a hex escape, since
// "\x1b7cd" would be read as one long escape and not as ESC, 7 and "cd".
const reference_case reference_cases[] = {
    {"WrapAtTheLastColumn", std::string(80, 'a') + "bc\r\n" + std::string(85, 'd'), 80, app::dialect_choice::terminal, true},
    {"CrLfAfterAFullRowAddsNoRow", row_of_80 + "\r\nX\r\n" + row_of_80 + "\x1b[0m\r\nY"},
    {"BareLineFeeds", "ab\ncd\n" + row_of_80 + "\nef"},
    {"MovesFromTheLastColumn", row_of_80 + "\x1b[5Cx\r\n" + row_of_80 + "\x1b[Ay\x1b[3Dz\r\n\r\n" + row_of_80 + "\x1b[Kq",
     80, app::dialect_choice::terminal, true},
    {"CarriageReturnToColumnOne", "abcdef\rX\x1b[3;5HY\rZ"},
    {"TabsAndBackspace", "a\tb\tc\r\n" + std::string(78, '-') + "\tX\r\nabc\bZ", 80, app::dialect_choice::terminal, true},
    {"ControlCodesNotDrawn", "a\x01\x02\x07\x0e\x0f\x7f" "b"},
    {"Palette256", "\x1b[38;5;196mA\x1b[38;5;21mB\x1b[48;5;226mC\x1b[38;5;244;48;5;17mD\x1b[38;5;9mE\x1b[48;5;3mF\x1b[0mG"},
    {"DirectColour", "\x1b[38;2;10;20;30mA\x1b[48;2;200;100;50mB\x1b[38;2;0;0;0mC\x1b[7mD\x1b[0mE"},
    {"PcColours", "\x1b[31mA\x1b[1;32mB\x1b[0;94mC\x1b[101mD\x1b[0;1mE\x1b[0;44;33mF\x1b[7mG\x1b[0;5mH\x1b[0m"},
    {"EraseInTheColoursOfTheMoment",
     "abcdef\r\nghijkl\x1b[44m\x1b[1;3H\x1b[K\x1b[2;3H\x1b[1K\x1b[41;7m\x1b[3;1Hx\x1b[K\r\n\x1b[0;5;1;32mx\x1b[K"},
    {"Utf8BoxDrawing",
     "\xe2\x94\x8c\xe2\x94\x80\xe2\x94\x80\xe2\x94\x90\r\n\xe2\x94\x82\xe2\x96\x88\xe2\x96\x91\xe2\x94\x82\r\n"
     "\xe2\x94\x94\xe2\x94\x80\xe2\x94\x80\xe2\x94\x98 \xe2\x98\xba \xc3\xa9"},
    {"CharactersOutsideCodePage437",
     "\xe2\xa3\xbf\xe2\xa0\x81 \xe2\x82\xac \xc5\x93 \xd0\x96 \xef\xbf\xbd\r\n\x1b[32m\xe2\xa3\xbf\xe2\x82\xac"},
    {"WideCharacters", "a\xe4\xb8\x80" "b\xf0\x9f\x98\x80" "c\r\n" + std::string(79, '-') + "\xe4\xb8\x80x\r\nab\x1b[D\xe4\xb8\x80",
     80, app::dialect_choice::terminal, true},
    {"CharacterCutShort", "a\xe2\x96\x1b[31mb\xe2\x96\r\nc\x96\xe2\x96\x88"},
    {"OscInTheMiddleOfText", "A\x1b]8;;http://x.y/\x1b\\" "B\x1b]0;a title\x07" "C\x1b]4;1;rgb:ff/00/00\x1b\\D"},
    {"Dcs", "A\x1bPq#0;2;0;0;0#0~~@@-~~\x1b\\B\x1bP1$r0m\x1b\\" "C"},
    {"SaveAndRestoreTheCursor", "ab\x1b" "7cd\r\nef\x1b" "8X"},
    {"LineOf106Columns", std::string(106, '#') + "\r\n" + std::string(80, 'x') + "\r\nend", 106},
    {"LineOf110ColumnsInUtf8",
     [] {
         std::string line;
         // Each half block is three bytes, so the line is 330 bytes but 110 columns, and substr(0,
         // 30) keeps ten whole characters. The width has to come from characters, not bytes.
         for (int i = 0; i < 110; ++i) line += "\xe2\x96\x80";
         return "\x1b[38;5;208m" + line + "\x1b[0m\r\n" + line.substr(0, 30) + "\r\n";
     }(),
     110, app::dialect_choice::automatic},
};

class DrawnAsLibvterm : public ::testing::TestWithParam<reference_case> {};

// The dialect and the width are asserted first, as a mismatch in either would make the comparison
// of cells meaningless. libvterm gets the art without the SAUCE record, and an empty string means
// that no difference was found.
TEST_P(DrawnAsLibvterm, CellForCell) {
    const reference_case& c = GetParam();
    scratch dir;
    auto loader = load(dir.write(c.bytes + (c.record ? fixture::sauce_bytes({}) : "")), c.choice);
    ASSERT_EQ(loader->drawn_as(), dialect::terminal);
    ASSERT_EQ(loader->art().width(), c.width);
    EXPECT_EQ(testing::difference_from_vterm(loader->art(), c.bytes), "");
}

INSTANTIATE_TEST_SUITE_P(Terminal, DrawnAsLibvterm, ::testing::ValuesIn(reference_cases), case_name);

// The same picture whatever the pieces, UTF-8 characters and strings cut
// anywhere.
TEST(TerminalDialect, PiecesOfAnySizeGiveTheSamePicture) {
    // The fixed seed gives the same strings on each run, so the trial number in a failure message
    // is enough to find its input again.
    std::mt19937 random(4242);
    // Mixes the parts of escape sequences with whole characters and with lone UTF-8 bytes, so that
    // random strings hold unfinished sequences and broken characters as well as sound ones.
    const std::string alphabet[] = {"\x1b", "[", "]", "P", "\\", "\x07", ";", "1", "3", "8", "5", "m", "H", "A", "C",
                                    "K", "\r", "\n", "\t", "\b", "a", "b", " ", "\xe2\x96\x88", "\xe2\xa3\xbf",
                                    "\xe4\xb8\x80", "\xc3", "\x96", "\xf0\x9f\x98\x80", "7", "8"};
    for (int trial = 0; trial < 300; ++trial) {
        std::string bytes;
        int length = static_cast<int>(random() % 300);
        for (int i = 0; i < length; ++i) bytes += alphabet[random() % std::size(alphabet)];
        // Twenty columns are few enough for strings of up to 299 parts to wrap often.
        canvas whole(20);
        ansi_interpreter at_once(whole, false, dialect::terminal);
        at_once.feed(bytes_of(bytes));

        canvas art(20);
        ansi_interpreter in(art, false, dialect::terminal);
        for (size_t at = 0; at < bytes.size();) {
            // Pieces of 1 to 7 bytes, the last one cut to what is left. The four bytes of F0 9F 98
            // 80 can thus fall into two or more feeds, and the interpreter has to carry its state
            // across them.
            size_t n = std::min<size_t>(1 + random() % 7, bytes.size() - at);
            in.feed(bytes_of(bytes).subspan(at, n));
            at += n;
        }
        ASSERT_EQ(in.row(), at_once.row()) << trial;
        ASSERT_EQ(in.col(), at_once.col()) << trial;
        ASSERT_EQ(art.rows(), whole.rows()) << trial;
        // Cells refer to characters outside the code page by index into this table, so equal cells
        // mean equal pictures only if the tables are equal too.
        ASSERT_EQ(art.others(), whole.others()) << trial;
        for (int r = 0; r < art.rows(); ++r)
            for (int c = 0; c < 20; ++c) ASSERT_EQ(art.at(r, c), whole.at(r, c)) << trial << " " << r << "," << c;
    }
}

}  // namespace
}  // namespace qrb
