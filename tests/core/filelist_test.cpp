/*
 * Checks that a file table built from a directory search comes out sorted in byte order and stops
 * at 200 names, and that two names compare by the same rule. A fake_search stands in for the
 * directory, so each test decides which names arrive and in what order. The build helper runs the
 * search into a fresh table, and listed copies the names out so that whole lists can be compared.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/fake_search.h"
#include "menu/filelist.h"

namespace qrb {
namespace {

using testing::fake_search;

std::vector<std::string> listed(const filetable& table) {
    std::vector<std::string> names;
    for (int i = 0; i < table.amtfiles; ++i) names.emplace_back(table.files[i]);
    return names;
}

std::vector<std::string> build(std::vector<std::string> served) {
    fake_search search(std::move(served));
    filetable table;
    // EXPECT and not ASSERT: the fatal form returns without a value, so it does not compile in a
    // function that returns one.
    EXPECT_TRUE(buildfiles(table, search, "*.qrb"));
    return listed(table);
}

struct order_case {
    const char* what;
    std::vector<std::string> served;
    std::vector<std::string> expected;
};

class FileOrder : public ::testing::TestWithParam<order_case> {};

TEST_P(FileOrder, SortsInByteOrder) { EXPECT_EQ(build(GetParam().served), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Names, FileOrder,
    ::testing::Values(
        order_case{"directory order", {"ZETA.QRB", "ALPHA.QRB", "MID.QRB", "BETA.QRB", "ALPHA2.QRB"},
                   {"ALPHA.QRB", "ALPHA2.QRB", "BETA.QRB", "MID.QRB", "ZETA.QRB"}},
        order_case{"prefix first", {"AB.QRB", "B.QRB", "A.QRB", "A-B.QRB"},
                   {"A-B.QRB", "A.QRB", "AB.QRB", "B.QRB"}},
        order_case{"high bytes last", {"\xE9T\xC9.QRB", "Z.QRB", "9.QRB"}, {"9.QRB", "Z.QRB", "\xE9T\xC9.QRB"}},
        order_case{"case is byte order", {"b.qrb", "B.QRB", "a.QRB"}, {"B.QRB", "a.QRB", "b.qrb"}},
        order_case{"one name", {"ONLY.QRB"}, {"ONLY.QRB"}}),
    [](const auto& info) {
        // gtest takes no spaces in a parameter's name, so "directory order" becomes
        // "directory_order".
        std::string name = info.param.what;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(FileList, NoMatchingFileLeavesAnEmptyTable) {
    fake_search search({});
    filetable table;
    EXPECT_FALSE(buildfiles(table, search, "*.qrb"));
    EXPECT_EQ(table.amtfiles, 0);
}

// The search call comes before the test for a full table, so it is called
// once more than the 200 names it fills the table with.
TEST(FileList, KeepsTheFirst200NamesSorted) {
    std::vector<std::string> served;
    // Names come in falling order, F204 first, so sorting has to turn the list round, and the five
    // left out are the lowest, F004 to F000.
    for (int i = 204; i >= 0; --i) {
        std::string name = "F000.QRB";
        name[1] = static_cast<char>('0' + i / 100);
        name[2] = static_cast<char>('0' + i / 10 % 10);
        name[3] = static_cast<char>('0' + i % 10);
        served.push_back(name);
    }
    fake_search search(served);
    filetable table;
    ASSERT_TRUE(buildfiles(table, search, "*.qrb"));
    ASSERT_EQ(table.amtfiles, 200);
    EXPECT_EQ(search.calls, 201);
    std::vector<std::string> names = listed(table);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ(names.front(), "F005.QRB");  // the first 200 served are 204 down to 5
    EXPECT_EQ(names.back(), "F204.QRB");
}

// 1 is expected when the first name sorts before the second or equals it, 0 when it sorts after.
// "A.QRB" against "AB.QRB" gives 1, as '.' (0x2E) is below 'B' (0x42).
struct whichone_case {
    const char* one;
    const char* two;
    int16_t expected;
};

TEST(WhichOne, ComparesAllThirteenBytesUnsigned) {
    const whichone_case cases[] = {
        {"A.QRB", "B.QRB", 1},   {"B.QRB", "A.QRB", 0},    {"A.QRB", "A.QRB", 1},
        {"A.QRB", "AB.QRB", 1},  {"AB.QRB", "A.QRB", 0},   {"\x80.QRB", "Z.QRB", 0},
        {"Z.QRB", "\xFF.QRB", 1}, {"", "A.QRB", 1},         {"", "", 1},
    };
    for (const whichone_case& c : cases) {
        // Both fields start as zeros because snprintf writes nothing past the terminator, and
        // stray bytes there could decide a comparison of the whole field.
        char one[name_field] = {}, two[name_field] = {};
        std::snprintf(one, sizeof one, "%s", c.one);
        std::snprintf(two, sizeof two, "%s", c.two);
        EXPECT_EQ(whichone(one, two), c.expected) << c.one << " vs " << c.two;
    }
}

}  // namespace
}  // namespace qrb
