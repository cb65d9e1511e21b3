// Keys as a terminal sends them: a lone ESC is the Esc key, the sequences
// of the arrows and of Enter are those keys even in one write, and every
// other sequence is dropped whole without ending the program.
#include <gtest/gtest.h>

#include "e2e/fixture_dir.h"
#include "e2e/menu_view.h"
#include "e2e/ptyterm.h"

namespace e2e {
namespace {

const std::vector<std::string> names = {"A.QRB", "B.QRB", "C.QRB"};

class Keys : public ::testing::Test {
protected:
    void SetUp() override {
        for (const std::string& name : names) dir.write(name, "picture of " + name);
    }

    // The menu shows, with the first row lit, and waits for keys.
    ptyterm& started() {
        term = std::make_unique<ptyterm>(dir.path());
        EXPECT_TRUE(wait_for_menu(*term, names, 0));
        return *term;
    }

    fixture_dir dir;
    std::unique_ptr<ptyterm> term;
};

TEST_F(Keys, LoneEscQuits) {
    ptyterm& t = started();
    t.send("\x1b");
    EXPECT_EQ(t.wait_exit(), 0);
}

struct key_case {
    const char* name;
    std::string bytes;
};

void PrintTo(const key_case& c, std::ostream* os) { *os << c.name; }

const key_case down_arrows[] = {
    {"Csi", "\x1b[B"},
    {"Ss3", "\x1bOB"},
};

class DownArrow : public Keys, public ::testing::WithParamInterface<key_case> {};

TEST_P(DownArrow, MovesTheHighlightAndDoesNotQuit) {
    ptyterm& t = started();
    t.send(GetParam().bytes);
    EXPECT_TRUE(wait_for_menu(t, names, 1));
    EXPECT_TRUE(t.running());
}

INSTANTIATE_TEST_SUITE_P(Keys, DownArrow, ::testing::ValuesIn(down_arrows),
                         [](const auto& info) { return std::string(info.param.name); });

const key_case enters[] = {
    {"CarriageReturn", "\r"},
    {"LineFeed", "\n"},
    {"KeypadEnter", "\x1bOM"},
};

class EnterKey : public Keys, public ::testing::WithParamInterface<key_case> {};

TEST_P(EnterKey, ViewsTheHighlightedFile) {
    ptyterm& t = started();
    t.send(GetParam().bytes);
    EXPECT_TRUE(t.wait_for_frame([&] { return t.line(1) == "picture of A.QRB"; })) << t.dump();
}

INSTANTIATE_TEST_SUITE_P(Keys, EnterKey, ::testing::ValuesIn(enters),
                         [](const auto& info) { return std::string(info.param.name); });

// Keys and reports that mean nothing here, each followed by a down arrow
// in the same write: the arrow alone counts.
const key_case ignored[] = {
    {"CtrlShiftTab", "\x1b[1;5Z"},
    {"F12", "\x1b[24~"},
    {"Delete", "\x1b[3~"},
    {"PageDown", "\x1b[6~"},
    {"LeftArrow", "\x1b[D"},
    {"AltX", "\x1bx"},
    {"FocusIn", "\x1b[I"},
    {"OscReply", "\x1b]11;rgb:0000/0000/0000\x07"},
    {"OscReplyEndedByStringTerminator", "\x1b]11;rgb:0000/0000/0000\x1b\\"},
    {"LetterKey", "q"},
    {"NulByte", std::string(1, '\0')},
};

class IgnoredKey : public Keys, public ::testing::WithParamInterface<key_case> {};

TEST_P(IgnoredKey, IsDroppedWithoutQuitting) {
    ptyterm& t = started();
    t.send(GetParam().bytes + "\x1b[B");
    EXPECT_TRUE(wait_for_menu(t, names, 1));
    EXPECT_TRUE(t.running());
}

INSTANTIATE_TEST_SUITE_P(Keys, IgnoredKey, ::testing::ValuesIn(ignored),
                         [](const auto& info) { return std::string(info.param.name); });

// Keys typed ahead, or pasted, arrive in one burst; none of them may be
// lost. Disabled until a burst of 256 bytes keeps its last key: today the
// console reads 256 bytes at a time into a key queue that holds 255.
TEST_F(Keys, TypedAheadKeysAreNotDropped) {
    ptyterm& t = started();
    t.send(std::string(255, 'q') + "\r");
    EXPECT_TRUE(t.wait_for_frame([&] { return t.line(1) == "picture of A.QRB"; })) << t.dump();
}

}  // namespace
}  // namespace e2e
