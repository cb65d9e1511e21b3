// A file in the menu that never ends: a link named like art to a file of
// /proc that the system calls regular but that goes on for ever. Its
// picture is drawn as far as it has come, and a key brings the menu back
// as after any picture, while the reading is still going on; the program
// then leaves as always. Beside it in the directory, a FIFO that a writer
// holds open and a link to an endless device are left out of the menu,
// and the normal picture still shows as it did.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "e2e/fixture_dir.h"
#include "e2e/menu_view.h"
#include "e2e/output_check.h"
#include "e2e/ptyterm.h"
#include "e2e/restored_terminal.h"

namespace e2e {
namespace {

// Eight bytes for each page of the reader's address space: hundreds of
// gigabytes, nearly all zero bytes, which the viewer shows as nothing. It
// is read only in whole entries, as the viewer's chunks are (but for the
// few bytes a tick at modem speed takes).
constexpr char endless_source[] = "/proc/self/pagemap";
constexpr char normal_picture[] = "the normal picture";
const std::vector<std::string> names = {"ART.QRB", "ENDLESS.QRB"};

struct key_case {
    const char* name;
    const char* bytes;
};

void PrintTo(const key_case& c, std::ostream* os) { *os << c.name; }

// Any key after a picture brings the menu back, Esc included; an
// extended key's second code then reaches the menu, which does nothing
// with it.
const key_case keys[] = {
    {"Esc", "\x1b"},
    {"Letter", "x"},
    {"Enter", "\r"},
    {"DownArrow", "\x1b[B"},
};

class EndlessFile : public ::testing::TestWithParam<key_case> {
protected:
    void SetUp() override {
        if (access(endless_source, R_OK) != 0) GTEST_SKIP() << endless_source << " cannot be read here";
        dir.write(names[0], normal_picture);
        ASSERT_EQ(symlink(endless_source, (dir.path() + "/" + names[1]).c_str()), 0);
        ASSERT_EQ(symlink("/dev/zero", (dir.path() + "/ZERO.QRB").c_str()), 0);
        std::string fifo = dir.path() + "/FIFO.QRB";
        ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
        writer = open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);  // holds it open, writes nothing
        ASSERT_GE(writer, 0);
    }
    void TearDown() override {
        if (writer >= 0) close(writer);
    }

    bool blank(const ptyterm& term) {
        for (int row = 1; row <= 25; ++row)
            if (!term.line(row).empty()) return false;
        return true;
    }

    fixture_dir dir;
    int writer = -1;
};

TEST_P(EndlessFile, KeyBringsTheMenuBackWhileItIsRead) {
    ptyterm term(dir.path());
    ASSERT_TRUE(wait_for_menu(term, names, 0));
    term.send("\x1b[B");
    ASSERT_TRUE(wait_for_menu(term, names, 1));
    term.send("\r");
    // The viewer has cleared the screen and is reading: a frame comes
    // while it does.
    ASSERT_TRUE(term.wait_for_frame([&] { return blank(term); })) << term.dump();

    term.send(GetParam().bytes);
    ASSERT_TRUE(wait_for_menu(term, names, 1)) << "the key was not read while the file was";

    // The normal picture is as it was.
    term.send("\x1b[A");
    ASSERT_TRUE(wait_for_menu(term, names, 0));
    term.send("\r");
    EXPECT_TRUE(term.wait_for_frame([&] { return term.line(1) == normal_picture; })) << term.dump();
    term.send("x");
    ASSERT_TRUE(wait_for_menu(term, names, 0));

    term.send("\x1b");
    EXPECT_EQ(term.wait_exit(), 0);
    EXPECT_EQ(restore_faults(term), std::vector<std::string>{});
    EXPECT_EQ(foreign_output(term.output()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Viewer, EndlessFile, ::testing::ValuesIn(keys),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
