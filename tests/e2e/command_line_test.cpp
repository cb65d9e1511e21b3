// The command line as a shell sees it: what goes to standard output and
// standard error, and the exit status, with no terminal in the way.
#include <gtest/gtest.h>

#include "e2e/detached_run.h"
#include "e2e/fixture_dir.h"

namespace e2e {
namespace {

struct line_case {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* out_starts;  // standard output begins so
    const char* err;         // standard error, exactly
};

void PrintTo(const line_case& c, std::ostream* os) { *os << c.name; }

const line_case lines[] = {
    {"Help", {"--help"}, 0, "Usage: qrbview [OPTION]...", ""},
    {"Version", {"--version"}, 0, "qrbview 1.0.0\n", ""},
    {"Unknown", {"--bogus"}, 2, "", "qrbview: unknown option '--bogus'; see 'qrbview --help'\n"},
    {"UnknownShort", {"-q"}, 2, "", "qrbview: unknown option '-q'; see 'qrbview --help'\n"},
};

class CommandLine : public ::testing::TestWithParam<line_case> {
protected:
    fixture_dir dir;
};

TEST_P(CommandLine, WritesAndEndsSo) {
    const line_case& c = GetParam();
    dir.write("PICTURE.QRB", "not shown");
    detached_result result = run_detached(dir.path(), stream::pipe, stream::pipe, nullptr, c.args);
    EXPECT_EQ(result.status, c.status);
    EXPECT_TRUE(result.out.starts_with(c.out_starts)) << result.out;
    if (*c.out_starts == '\0') {
        EXPECT_EQ(result.out, "");
    }
    EXPECT_EQ(result.err, c.err);
}

INSTANTIATE_TEST_SUITE_P(Options, CommandLine, ::testing::ValuesIn(lines),
                         [](const auto& info) { return std::string(info.param.name); });

// --help is for reading on a terminal too: it never draws a full screen.
TEST(CommandLine, HelpOnATerminalIsPlainText) {
    fixture_dir dir;
    detached_result result = run_detached(dir.path(), stream::terminal, stream::terminal, nullptr, {"--help"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out.find('\x1b'), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("--version"), std::string::npos) << result.out;
}

}  // namespace
}  // namespace e2e
