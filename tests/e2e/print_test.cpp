// Named files through a pipe: lines of glyphs with colours, as a file
// manager's preview pane or `| less -R` gets them.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "core/sauce_record.h"
#include "e2e/detached_run.h"
#include "e2e/fixture_dir.h"
#include "e2e/output_check.h"

namespace e2e {
namespace {

// Only SGR sequences: nothing that moves the cursor or sets a mode.
std::vector<std::string> non_sgr(const std::string& out) {
    std::vector<std::string> found;
    for (size_t at = out.find('\x1b'); at != std::string::npos; at = out.find('\x1b', at + 1)) {
        size_t i = at + 1;
        bool ok = i < out.size() && out[i] == '[';
        for (++i; ok && i < out.size() && (std::isdigit(static_cast<unsigned char>(out[i])) || out[i] == ';');) ++i;
        if (!ok || i >= out.size() || out[i] != 'm') found.push_back(out.substr(at, 12));
    }
    return found;
}

detached_result print(const fixture_dir& dir, std::vector<std::string> args, std::vector<std::string> env = {
                          "TERM=xterm-256color", "COLORTERM=truecolor"}, const std::string& input = {}) {
    return run_detached(dir.path(), stream::pipe, stream::pipe, nullptr, args, input, env);
}

// Art made in a terminal, from a file or through a pipe: UTF-8 read as
// such, a full row and CR LF with no empty row after it, strings not
// drawn, a wide line kept whole. As DOS art it would be code page 437.
TEST(Print, TerminalArtAsATerminalShowsIt) {
    fixture_dir dir;
    std::string blocks;
    for (int i = 0; i < 80; ++i) blocks += "\xe2\x96\x88";
    std::string art = "\x1b[38;2;10;20;30m" + blocks + "\x1b[0m\r\nA\x1b]8;;http://x.y/\x1b\\B\r\n" + std::string(106, 'x') +
                      "\r\ncaf\xc3\xa9 \xe2\xa3\xbf\r\n";
    dir.write("modern.ans", art);
    const std::vector<std::string> expected = {blocks, "AB", std::string(106, 'x'), "caf\xc3\xa9 \xe2\xa3\xbf"};
    detached_result file = print(dir, {"--color=never", "modern.ans"});
    EXPECT_EQ(lines_of(file.out), expected);
    detached_result piped = print(dir, {"--color=never", "-"}, {}, art);
    EXPECT_EQ(lines_of(piped.out), expected);
    detached_result coloured = print(dir, {"modern.ans"});
    EXPECT_NE(coloured.out.find("38;2;10;20;30"), std::string::npos);
    EXPECT_EQ(foreign_output(coloured.out, true), std::vector<std::string>{});
    // The dialect and the charset each on their own: DOS wraps a full row
    // at once and keeps the UTF-8; code page glyphs keep the deferred wrap.
    detached_result dos = print(dir, {"--color=never", "--dialect=dos", "modern.ans"});
    std::vector<std::string> dos_lines = lines_of(dos.out);
    dos_lines.resize(3);
    EXPECT_EQ(dos_lines, (std::vector<std::string>{blocks, "", "AB"}));
    detached_result glyphs = print(dir, {"--color=never", "--charset=codepage", "modern.ans"});
    EXPECT_EQ(lines_of(glyphs.out).at(0).substr(0, 6), "\xce\x93\xc3\xbb\xc3\xaa");  // the glyphs of E2 96 88
    EXPECT_EQ(lines_of(glyphs.out).at(1), "AB");
    detached_result info = print(dir, {"--info", "modern.ans", "--dialect=dos", "-"}, {}, art);
    // The braille pattern, which no code of the page shows, drawn in
    // pictures from its definition.
    const std::string unicode = "unicode: 1 character beyond the code page; in pictures: 1 drawn from their definition\n";
    EXPECT_EQ(info.out, "file: modern.ans\ndialect: dos\ncharset: utf-8\n" + unicode + "sauce: none\n\n"
                        "file: -\ndialect: dos\ncharset: utf-8\n" + unicode + "sauce: none\n");
    detached_result told = print(dir, {"--info", "--json", "modern.ans", "--codepage=850", "-"}, {}, art);
    EXPECT_EQ(told.out, "[\n{\"file\": \"modern.ans\", \"dialect\": \"terminal\", \"charset\": \"cp850\", \"sauce\": null},\n"
                        "{\"file\": \"-\", \"dialect\": \"terminal\", \"charset\": \"cp850\", \"sauce\": null}\n]\n");
}

// The charset is told from the first 64 KiB, as the pager tells it, also
// of a pipe, which is read on to its end for a record: UTF-8 text with a
// byte of no UTF-8 after that is UTF-8 either way.
TEST(Print, InfoTellsTheCharsetFromTheStartOfAPipeToo) {
    fixture_dir dir;
    std::string art;
    while (art.size() < 70000) art += "caf\xc3\xa9 \xe2\x96\x88\r\n";
    art += "\xff\r\n";
    dir.write("long.ans", art);
    detached_result info = print(dir, {"--info", "--json", "long.ans", "-"}, {}, art);
    EXPECT_EQ(info.status, 0) << info.err;
    size_t first = info.out.find("\"charset\": \"utf-8\"");
    ASSERT_NE(first, std::string::npos) << info.out;
    EXPECT_NE(info.out.find("\"charset\": \"utf-8\"", first + 1), std::string::npos) << info.out;
}

TEST(Print, LinesOfGlyphsWithColoursReset) {
    fixture_dir dir;
    dir.write("a.ans", "\x1b[1;31mRed\x1b[0m plain   \r\n\x1b[44mblue  \x1b[0m\r\n\xdb\xb0");
    detached_result r = print(dir, {"a.ans"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    std::vector<std::string> lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(strip_sgr(lines[0]), "Red plain");  // blanks on black cut
    EXPECT_EQ(strip_sgr(lines[1]), "blue  ");    // blanks on blue kept
    EXPECT_EQ(strip_sgr(lines[2]), "\u2588\u2591");
    EXPECT_NE(lines[0].find("\x1b[0;38;2;255;85;85;48;2;0;0;0mRed"), std::string::npos) << lines[0];
    for (const std::string& line : lines) EXPECT_TRUE(line.ends_with("\x1b[0m")) << line;
    EXPECT_EQ(non_sgr(r.out), std::vector<std::string>{});
    EXPECT_EQ(foreign_output(r.out), std::vector<std::string>{});
}

struct colour_case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> env;
    const char* red;  // how bright red is written, or null for no colours
};

void PrintTo(const colour_case& c, std::ostream* os) { *os << c.name; }

const colour_case colour_cases[] = {
    {"AutoTruecolor", {}, {"TERM=xterm", "COLORTERM=truecolor"}, "38;2;255;85;85"},
    {"Auto256", {}, {"TERM=xterm-256color"}, "38;5;203"},
    {"Auto16", {}, {"TERM=xterm"}, "91"},
    {"NoColorWins", {}, {"TERM=xterm", "COLORTERM=truecolor", "NO_COLOR=1"}, nullptr},
    {"EmptyNoColorIsNotSet", {}, {"TERM=xterm", "NO_COLOR="}, "91"},
    {"Never", {"--color=never"}, {"TERM=xterm-256color"}, nullptr},
    {"ForcedOverNoColor", {"--color=256"}, {"NO_COLOR=1"}, "38;5;203"},
    {"ForcedTruecolor", {"--color", "truecolor"}, {}, "38;2;255;85;85"},
    {"Forced16", {"--color=16"}, {"COLORTERM=truecolor"}, "91"},
};

class PrintColours : public ::testing::TestWithParam<colour_case> {};

TEST_P(PrintColours, FollowTheChoice) {
    const colour_case& c = GetParam();
    fixture_dir dir;
    dir.write("a.ans", "\x1b[1;31mR");
    std::vector<std::string> args = c.args;
    args.push_back("a.ans");
    detached_result r = print(dir, args, c.env);
    EXPECT_EQ(r.status, 0) << r.err;
    if (c.red == nullptr) {
        EXPECT_EQ(r.out, "R\n");
    } else {
        EXPECT_NE(r.out.find(std::string(";") + c.red), std::string::npos) << r.out;
    }
}

INSTANTIATE_TEST_SUITE_P(Print, PrintColours, ::testing::ValuesIn(colour_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A tall picture stops at --rows, the way a preview pane asks.
TEST(Print, RowsStopsEarly) {
    fixture_dir dir;
    std::string tall;
    for (int i = 0; i < 500; ++i) tall += "row " + std::to_string(i) + "\r\n";
    dir.write("tall.ans", tall);
    detached_result r = print(dir, {"--color=never", "--rows", "3", "tall.ans"});
    EXPECT_EQ(r.out, "row 0\nrow 1\nrow 2\n");
    detached_result all = print(dir, {"--color=never", "tall.ans"});
    EXPECT_EQ(lines_of(all.out).size(), 500u);
}

// An endless picture stops at the row bound, and says so.
TEST(Print, RowBoundIsSaid) {
    fixture_dir dir;
    std::string zeros(80 * 60000, '\0');
    dir.write("zeros.ans", zeros);
    detached_result r = print(dir, {"--color=never", "zeros.ans"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 50000);
    EXPECT_EQ(r.err, "qrbview: zeros.ans: only its first 50000 rows are kept\n");
}

// The whole picture as the scene draws it: rows past the 25th, the SAUCE
// record left out and its width used.
TEST(Print, SauceSetsTheWidthAndIsNotDrawn) {
    fixture_dir dir;
    fixture::sauce_fields f;
    f.title = "Narrow";
    f.tinfo[0] = 10;
    f.comments = {"a comment"};
    dir.write("narrow.ans", std::string(25, 'x') + fixture::sauce_bytes(f));
    detached_result r = print(dir, {"--color=never", "narrow.ans"});
    EXPECT_EQ(r.out, "xxxxxxxxxx\nxxxxxxxxxx\nxxxxx\n");
}

TEST(Print, StandardInputAndFilesInTurn) {
    fixture_dir dir;
    dir.write("b.ans", "from a file");
    fixture::sauce_fields f;
    f.tinfo[0] = 4;
    f.eof_mark = false;  // the art runs right into the record
    detached_result r = print(dir, {"--color=never", "-", "b.ans"}, {}, "abcdef" + fixture::sauce_bytes(f));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "abcd\nef\nfrom a file\n");
}

// With no file, -p prints a piped standard input, as cat and less read
// one; when standard input is the terminal, it is a usage error still.
TEST(Print, NoFileReadsAPipedStandardInput) {
    fixture_dir dir;
    fixture::sauce_fields f;
    f.tinfo[0] = 3;
    detached_result r = print(dir, {"-p", "--color=never"}, {}, "abcdef" + fixture::sauce_bytes(f));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "abc\ndef\n");
    detached_result rows = print(dir, {"-p", "-n", "1", "--color=never"}, {}, "one\r\ntwo\r\n");
    EXPECT_EQ(rows.out, "one\n");
    // The record's width, though it comes after a Ctrl-Z past the part
    // that is read before the drawing starts.
    std::string padding;
    for (int i = 0; i < 20000; ++i) padding += "\x1b[0m";
    detached_result late = print(dir, {"-p", "--color=never"}, {}, padding + "abcdef" + fixture::sauce_bytes(f));
    EXPECT_EQ(late.out, "abc\ndef\n");
    detached_result term = run_detached(dir.path(), stream::terminal, stream::pipe, nullptr, {"-p"});
    EXPECT_EQ(term.status, 2);
    EXPECT_EQ(term.out, "");
    EXPECT_EQ(term.err, "qrbview: --print needs a FILE; see 'qrbview --help'\n");
}

// A file that is nothing but a comment block and its record has no art.
TEST(Print, CommentsAndRecordAlone) {
    fixture_dir dir;
    fixture::sauce_fields f;
    f.comments = {"only a comment"};
    f.eof_mark = false;
    dir.write("comment.ans", fixture::sauce_bytes(f));
    detached_result r = print(dir, {"--color=never", "comment.ans"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
}

// Not one byte of the file reaches the output but as a glyph.
TEST(Print, HostileBytesBecomeGlyphs) {
    fixture_dir dir;
    std::string bytes;
    for (int b = 0; b < 256; ++b)
        if (b != 0x1a) bytes += static_cast<char>(b);
    bytes += "\x1b]0;title\x07\x1b[?1049h\x1bP+q\x1b\\\x9b" "31m\x1b[6n\x1b[c";
    dir.write("hostile.ans", bytes);
    detached_result r = print(dir, {"--dialect=dos", "hostile.ans"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(non_sgr(r.out), std::vector<std::string>{});
    EXPECT_EQ(foreign_output(r.out), std::vector<std::string>{});
    // Its OSC makes it terminal art, in code page glyphs since it is not
    // UTF-8; read as UTF-8, those bytes show as U+FFFD.
    detached_result terminal = print(dir, {"hostile.ans"});
    EXPECT_EQ(terminal.status, 0);
    EXPECT_EQ(non_sgr(terminal.out), std::vector<std::string>{});
    EXPECT_EQ(foreign_output(terminal.out, true), std::vector<std::string>{});
    EXPECT_EQ(terminal.out.find("\xef\xbf\xbd"), std::string::npos);
    EXPECT_NE(terminal.out.find("\u2588"), std::string::npos);
    detached_result utf8 = print(dir, {"--charset=utf8", "hostile.ans"});
    EXPECT_EQ(utf8.status, 0);
    EXPECT_EQ(non_sgr(utf8.out), std::vector<std::string>{});
    EXPECT_EQ(foreign_output(utf8.out, true), std::vector<std::string>{});
    EXPECT_NE(utf8.out.find("\xef\xbf\xbd"), std::string::npos);
}

TEST(Print, FilesThatCannotBeShownAreNamedAndTheRestPrinted) {
    fixture_dir dir;
    dir.write("good.ans", "good");
    dir.make_subdir("folder");
    mkfifo((dir.path() + "/pipe").c_str(), 0600);
    detached_result r = print(dir, {"--color=never", "missing.ans", "folder", "pipe", "bad\x1b[2Jname", "good.ans"});
    EXPECT_EQ(r.status, 1);
    // The folder is printed as its list of entries, which is empty.
    EXPECT_EQ(r.out, " 0 entries; 0 bytes\ngood\n");
    EXPECT_EQ(r.err,
              "qrbview: cannot open missing.ans: No such file or directory\n"
              "qrbview: pipe is not a regular file\n"
              "qrbview: cannot open bad?[2Jname: No such file or directory\n");
}

TEST(Print, BadValuesAreUsageErrors) {
    fixture_dir dir;
    for (std::vector<std::string> args : {std::vector<std::string>{"--rows=0", "a"}, {"--rows", "x", "a"},
                                          {"--color=pink", "a"}, {"--rows"}}) {
        detached_result r = print(dir, args);
        EXPECT_EQ(r.status, 2) << args[0];
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(r.err.starts_with("qrbview: ") && r.err.ends_with("; see 'qrbview --help'\n")) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

}  // namespace
}  // namespace e2e
