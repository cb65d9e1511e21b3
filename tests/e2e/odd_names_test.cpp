// Host names the menu cannot show as they are, with spaces, bytes above
// 127, control characters and a line break in them, are listed under
// aliases of the 8.3 form; an alias never takes the name of a file that is
// there, whatever its case. Enter on an alias opens the file behind it,
// and no byte of the raw name ever reaches the terminal.
#include <gtest/gtest.h>

#include "e2e/fixture_dir.h"
#include "e2e/menu_view.h"
#include "e2e/output_check.h"
#include "e2e/ptyterm.h"

namespace e2e {
namespace {

struct odd_name {
    std::string host_name;
    std::string listed_as;
};

// In the byte order of the listed names.
const std::vector<odd_name> odd_names = {
    {"\x9b" "2J.qrb", "2J~1.QRB"},  // an 8-bit CSI that would clear the screen
    {"caf\xe9.qrb", "CAF~1.QRB"},   // Latin-1, not UTF-8
    {"\x7f" "del.qrb", "DEL~1.QRB"},
    {"new\nline.qrb", "NEWLIN~1.QRB"},
    {"\r.qrb", "QRB~1.QRB"},  // nothing usable before the extension
    {"\x07ring.qrb", "RING~1.QRB"},
    {"trail .qrb", "TRAIL~1.QRB"},
    {"two words.qrb", "TWOWOR~2.QRB"},  // the first number is taken below
    {"UPPER.QRB", "UPPER.QRB"},
    {"twowor~1.qrb", "twowor~1.qrb"},
};

std::vector<std::string> listed_names() {
    std::vector<std::string> names;
    for (const odd_name& name : odd_names) names.push_back(name.listed_as);
    return names;
}

// Each file's picture names the host file it came from, in plain words.
std::string picture_of(size_t index) { return "picture number " + std::to_string(index); }

class OddNames : public ::testing::Test {
protected:
    void SetUp() override {
        for (size_t i = 0; i < odd_names.size(); ++i) dir.write(odd_names[i].host_name, picture_of(i));
    }
    fixture_dir dir;
};

TEST_F(OddNames, AreListedUnderAliasesThatOpenTheRightFile) {
    ptyterm term(dir.path());
    std::vector<std::string> names = listed_names();
    ASSERT_TRUE(wait_for_menu(term, names, 0));
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        term.send("\r");
        EXPECT_TRUE(term.wait_for_frame([&] { return term.line(1) == picture_of(i); })) << term.dump();
        term.send("x");
        ASSERT_TRUE(wait_for_menu(term, names, static_cast<int>(i)));
        term.send("\x1b[B");
    }
    term.send("\x1b");
    EXPECT_EQ(term.wait_exit(), 0);
    EXPECT_EQ(foreign_output(term.output()), std::vector<std::string>{});
    for (const odd_name& name : odd_names) {
        if (name.host_name == name.listed_as) continue;
        EXPECT_EQ(term.output().find(name.host_name), std::string::npos) << "the name behind " << name.listed_as;
    }
}

}  // namespace
}  // namespace e2e
