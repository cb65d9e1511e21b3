// A listed file that can no longer be opened as a regular file when Enter
// comes ends the program: the terminal is put back first, then the reason
// goes to standard error, and the status is 1.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "e2e/fixture_dir.h"
#include "e2e/menu_view.h"
#include "e2e/output_check.h"
#include "e2e/ptyterm.h"

namespace e2e {
namespace {

struct change_case {
    const char* name;
    void (*change)(const fixture_dir& dir, const std::string& file);
    const char* reason;
};

void PrintTo(const change_case& c, std::ostream* os) { *os << c.name; }

const change_case changes[] = {
    {"Removed", [](const fixture_dir& dir, const std::string& file) { dir.remove(file); },
     "No such file or directory"},
    {"NowADirectory",
     [](const fixture_dir& dir, const std::string& file) {
         dir.remove(file);
         dir.make_subdir(file);
     },
     "not a regular file"},
    // Opening a FIFO for reading would wait for a writer: it must not.
    {"NowAFifo",
     [](const fixture_dir& dir, const std::string& file) {
         dir.remove(file);
         mkfifo((dir.path() + "/" + file).c_str(), 0600);
     },
     "not a regular file"},
};

class OpenFailure : public ::testing::TestWithParam<change_case> {};

TEST_P(OpenFailure, RestoresTheTerminalAndTellsWhy) {
    fixture_dir dir;
    dir.write("FIRST.QRB", "first");
    dir.write("SECOND.QRB", "second");
    ptyterm term(dir.path());
    ASSERT_TRUE(wait_for_menu(term, {"FIRST.QRB", "SECOND.QRB"}, 0));
    GetParam().change(dir, "FIRST.QRB");
    term.send("\r");
    EXPECT_EQ(term.wait_exit(), 1);
    EXPECT_EQ(term.errors(), std::string("qrbview: cannot open FIRST.QRB: ") + GetParam().reason + "\n");
    EXPECT_FALSE(term.altscreen());
    EXPECT_TRUE(term.cursor_visible());
    EXPECT_EQ(term.settings().c_lflag, term.initial_settings().c_lflag);
    EXPECT_EQ(term.settings().c_iflag, term.initial_settings().c_iflag);
    // Back on the user's screen only the cursor and auto-wrap modes follow.
    EXPECT_EQ(term.output_after_altscreen(), "\x1b[?25h\x1b[?7h");
    EXPECT_EQ(foreign_output(term.output()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Viewer, OpenFailure, ::testing::ValuesIn(changes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
