// Starting up: a directory without art files ends the program with one
// message, and a program with files but no terminal to draw on says so.
#include <gtest/gtest.h>

#include "e2e/detached_run.h"
#include "e2e/fixture_dir.h"
#include "e2e/output_check.h"
#include "e2e/ptyterm.h"

namespace e2e {
namespace {

struct directory_case {
    const char* name;
    std::vector<std::string> files;
    std::vector<std::string> subdirs;
};

// GoogleTest finds this through the argument's namespace and prints the case's name; without it a
// failure would show the struct as raw bytes.
void PrintTo(const directory_case& c, std::ostream* os) { *os << c.name; }

// None of these holds an art file: the extension must end the name of a
// regular file that is not hidden.
const directory_case no_art_files[] = {
    {"Empty", {}, {}},
    {"OtherExtensions", {"notes.txt", "picture.qrb.bak", "qrb", "picture.qr"}, {}},
    {"HiddenNames", {".qrb", ".secret.qrb"}, {}},
    {"DirectoryNamedLikeAnArtFile", {"readme"}, {"pictures.qrb"}},
};

class NoArtFiles : public ::testing::TestWithParam<directory_case> {
protected:
    // Runs before each test body, so the directory is filled before the program starts in it.
    // Every file gets the same text, so the cases differ only in names and kinds.
    void SetUp() override {
        for (const std::string& name : GetParam().files) dir.write(name, "not an art file");
        for (const std::string& name : GetParam().subdirs) dir.make_subdir(name);
    }
    fixture_dir dir;
};

// A missing terminal is no error here: with no files to show, status 0 and the message are
// expected, where WithoutATerminal wants 1 for the same pair of pipes.
TEST_P(NoArtFiles, PrintsTheMessageToAPipe) {
    detached_result result = run_detached(dir.path(), stream::pipe, stream::pipe);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "\nNo *.qrb files\n");
    EXPECT_EQ(result.err, "");
}

TEST_P(NoArtFiles, PrintsTheMessageOnAClearedTerminal) {
    ptyterm term(dir.path());
    EXPECT_EQ(term.wait_exit(), 0);
    // Only the end is compared, because the clearing sequences come before the message.
    EXPECT_TRUE(term.output().ends_with("\r\nNo *.qrb files\r\n")) << term.output();
    // The message's leading line end puts it on row 2 only if the clearing left the cursor on row
    // 1. It has 14 characters, so the 15th column checks for a blank after it.
    EXPECT_EQ(term.text(2, 1, 15), "No *.qrb files ") << term.dump();
    EXPECT_FALSE(term.altscreen());
    EXPECT_EQ(foreign_output(term.output()), std::vector<std::string>{});
    EXPECT_EQ(term.errors(), "");
}

INSTANTIATE_TEST_SUITE_P(Start, NoArtFiles, ::testing::ValuesIn(no_art_files),
                         [](const auto& info) { return std::string(info.param.name); });

struct streams_case {
    const char* name;
    stream in;
    stream out;
};

void PrintTo(const streams_case& c, std::ostream* os) { *os << c.name; }

const streams_case not_both_terminals[] = {
    {"BothPipes", stream::pipe, stream::pipe},
    {"OutputPiped", stream::terminal, stream::pipe},
    {"InputPiped", stream::pipe, stream::terminal},
};

class WithoutATerminal : public ::testing::TestWithParam<streams_case> {};

TEST_P(WithoutATerminal, RefusesToStartAndWritesNothingToStandardOutput) {
    fixture_dir dir;
    // Without a file that counts as art, the program would end with the no-files message and
    // status 0 before this refusal could be seen.
    dir.write("ART.QRB", "hello");
    detached_result result = run_detached(dir.path(), GetParam().in, GetParam().out);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "qrbview: needs a terminal\n");
    EXPECT_EQ(result.out, "");
}

INSTANTIATE_TEST_SUITE_P(Start, WithoutATerminal, ::testing::ValuesIn(not_both_terminals),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
