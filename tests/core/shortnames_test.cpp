/*
 * Checks that long file names turn into unique 8.3 aliases. A shortnames object remembers the
 * names in use, so the first test reserves a whole list before shortening any of it, while the
 * second relies on shorten() alone to keep aliases apart. fits_short_name is tested by itself and
 * also judges the generated aliases.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "host/shortnames.h"

namespace qrb {
namespace {

struct alias_case {
    std::vector<std::string> names;  // all reserved first, then shortened in order
    std::vector<std::string> expected;
};

// An alias is upper case, drops blanks, control codes and non-ASCII bytes, and keeps up to six
// characters before the number; a stem with nothing left becomes QRB. Names in use are compared
// without regard to case, so "pictur~1.qrb" pushes "picture one.qrb" on to ~2.
TEST(ShortNames, NamesThatFitStayAndOthersGetAliases) {
    const alias_case cases[] = {
        {{"A.QRB", "mixed.Qrb"}, {"A.QRB", "mixed.Qrb"}},
        {{"123456789.qrb"}, {"123456~1.QRB"}},
        {{"a long name.qrb", "a longer one.qrb"}, {"ALONGN~1.QRB", "ALONGE~1.QRB"}},
        {{"picture one.qrb", "picture two.qrb"}, {"PICTUR~1.QRB", "PICTUR~2.QRB"}},
        {{"picture one.qrb", "PICTUR~1.QRB"}, {"PICTUR~2.QRB", "PICTUR~1.QRB"}},
        {{"pictur~1.qrb", "picture one.qrb"}, {"pictur~1.qrb", "PICTUR~2.QRB"}},
        {{"caf\xc3\xa9.qrb"}, {"CAF~1.QRB"}},
        {{"\xc3\xa9\xc3\xa9.qrb"}, {"QRB~1.QRB"}},
        {{"line\nfeed.qrb"}, {"LINEFE~1.QRB"}},
        {{"esc\x1b[2J.qrb"}, {"ESC2J~1.QRB"}},
        {{"sp ace.qrb"}, {"SPACE~1.QRB"}},
    };
    for (const alias_case& c : cases) {
        shortnames names;
        // Must finish before the first shorten(), or "picture one.qrb" would take PICTUR~1.QRB
        // from the real file later in the list.
        for (const std::string& name : c.names) names.reserve(name);
        std::vector<std::string> got;
        for (const std::string& name : c.names) got.push_back(names.shorten(name));
        EXPECT_EQ(got, c.expected) << c.names.front();
    }
}

// However many names share a stem, each alias is unique and keeps to 8.3.
TEST(ShortNames, ManyAliasesStayUniqueAndShort) {
    shortnames names;
    std::set<std::string> seen;
    for (int i = 0; i < 12000; ++i) {
        std::string alias = names.shorten("the same long stem " + std::to_string(i) + ".qrb");
        ASSERT_TRUE(fits_short_name(alias)) << alias;
        ASSERT_LE(alias.find('.'), 8u) << alias;
        ASSERT_TRUE(seen.insert(alias).second) << alias;
    }
    EXPECT_EQ(seen.count("THESAM~1.QRB"), 1u);
    // The stem gives up letters as the number grows: two letters, the tilde and five digits still
    // make eight.
    EXPECT_EQ(seen.count("TH~10000.QRB"), 1u);
}

TEST(ShortNames, WhatFitsTheTable) {
    EXPECT_TRUE(fits_short_name("ABCDEFGH.QRB"));
    EXPECT_TRUE(fits_short_name("a-b_c!.qrb"));
    EXPECT_FALSE(fits_short_name("ABCDEFGHI.QRB"));  // 13 characters
    EXPECT_FALSE(fits_short_name("A B.QRB"));
    EXPECT_FALSE(fits_short_name("A\tB.QRB"));
    EXPECT_FALSE(fits_short_name("\xe9.QRB"));
    EXPECT_FALSE(fits_short_name(""));
}

}  // namespace
}  // namespace qrb
