// The command line: what each form of argv asks for, and the one-line
// message of each mistake.
#include <gtest/gtest.h>

#include <fstream>
#include <cctype>
#include <set>
#include <sstream>

#include "app/options.h"

namespace {

using qrb::app::options;
using qrb::app::parse_options;
using qrb::app::parse_result;

struct parsed {
    parse_result result;
    options opts;
};

parsed parse(std::vector<std::string> words) {
    words.insert(words.begin(), "qrbview");
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    parsed out;
    out.result = parse_options(static_cast<int>(words.size()), argv.data(), out.opts);
    return out;
}

struct run_case {
    const char* name;
    std::vector<std::string> words;
    std::vector<std::string> files;
};

const run_case runs[] = {
    {"NoArguments", {}, {}},
    {"Files", {"a.ans", "b.ans"}, {"a.ans", "b.ans"}},
    {"StandardInput", {"-"}, {"-"}},
    {"DoubleDashEndsOptions", {"--", "--help", "-V"}, {"--help", "-V"}},
};

class Runs : public ::testing::TestWithParam<run_case> {};

TEST_P(Runs, RunWithTheNamedFiles) {
    parsed p = parse(GetParam().words);
    EXPECT_TRUE(p.result.run);
    EXPECT_EQ(p.result.message, "");
    EXPECT_EQ(p.opts.files, GetParam().files);
    EXPECT_FALSE(p.opts.help);
    EXPECT_FALSE(p.opts.version);
}

INSTANTIATE_TEST_SUITE_P(Options, Runs, ::testing::ValuesIn(runs),
                         [](const auto& info) { return std::string(info.param.name); });

struct stop_case {
    const char* name;
    std::vector<std::string> words;
    int status;
    const char* message;  // exact, empty for --help and --version
};

const stop_case stops[] = {
    {"Help", {"--help"}, 0, ""},
    {"HelpShort", {"-h"}, 0, ""},
    {"HelpAbbreviated", {"--he"}, 0, ""},
    {"Version", {"--version"}, 0, ""},
    {"VersionShort", {"-V"}, 0, ""},
    {"HelpAmongFiles", {"a.ans", "--help"}, 0, ""},
    {"UnknownLong", {"--bogus"}, 2, "qrbview: unknown option '--bogus'; see 'qrbview --help'"},
    {"UnknownLongWithValue", {"--bogus=3"}, 2, "qrbview: unknown option '--bogus'; see 'qrbview --help'"},
    {"UnknownShort", {"-x"}, 2, "qrbview: unknown option '-x'; see 'qrbview --help'"},
    {"UnknownInACluster", {"-hx"}, 2, "qrbview: unknown option '-x'; see 'qrbview --help'"},
    {"ValueWhereNoneIsTaken", {"--version=2"}, 2, "qrbview: option '--version' takes no value; see 'qrbview --help'"},
};

class Stops : public ::testing::TestWithParam<stop_case> {};

TEST_P(Stops, StopWithTheStatusAndMessage) {
    parsed p = parse(GetParam().words);
    EXPECT_FALSE(p.result.run);
    EXPECT_EQ(p.result.status, GetParam().status);
    EXPECT_EQ(p.result.message, GetParam().message);
    EXPECT_EQ(p.result.message.find('\n'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Options, Stops, ::testing::ValuesIn(stops),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Options, ParseTwiceInOneProcess) {
    EXPECT_FALSE(parse({"--bogus"}).result.run);
    EXPECT_TRUE(parse({"a.ans"}).result.run);
    EXPECT_EQ(parse({"-V"}).result.status, 0);
}

// Every option of the help text is in the manual page's OPTIONS, and the
// page lists no option the program does not take.
TEST(Options, HelpAndManualPageNameTheSameOptions) {
    std::ifstream page(QRB_MANUAL_PAGE);
    ASSERT_TRUE(page) << QRB_MANUAL_PAGE;
    std::stringstream text;
    text << page.rdbuf();
    std::string man = text.str();
    std::string options_section = man.substr(man.find(".SH OPTIONS"));
    options_section = options_section.substr(0, options_section.find(".SH", 4));

    // The option names of a text: the words after "--" (written "\-\-"
    // in the page's source).
    auto names = [](std::string text, const std::string& dashes) {
        std::set<std::string> found;
        for (size_t at = text.find(dashes); at != std::string::npos; at = text.find(dashes, at + 1)) {
            size_t from = at + dashes.size(), to = from;
            while (to < text.size() && (std::islower(static_cast<unsigned char>(text[to])) || text[to] == '-' ||
                                        (text[to] == '\\' && to + 1 < text.size() && text[to + 1] == '-')))
                ++to;
            std::string name;
            for (size_t i = from; i < to; ++i)
                if (text[i] != '\\') name += text[i];
            if (!name.empty() && name[0] != '-') found.insert(name);
        }
        return found;
    };
    std::set<std::string> in_help = names(qrb::app::usage_text(), "--");
    std::set<std::string> man_names = names(options_section, "\\-\\-");
    EXPECT_EQ(in_help, man_names);
}

}  // namespace
