// The names of one run's pictures: numbered before the extension, and
// never given twice, however the folder is spelt.
#include <gtest/gtest.h>

#include "host/output_names.h"

namespace qrb {
namespace {

TEST(OutputNames, NumberedBeforeTheExtension) {
    struct { const char* path; int n; const char* numbered; } cases[] = {
        {"x.ans.png", 2, "x.ans-2.png"},
        {"out/x.ans.png", 3, "out/x.ans-3.png"},
        {"out.d/noext", 2, "out.d/noext-2"},  // a dot in the folder is not the file's
        {".png", 2, ".png-2"},                // a leading dot hides, it does not extend
        {"d/.hidden.png", 2, "d/.hidden-2.png"},
        {"x.", 10, "x-10."},
    };
    for (const auto& c : cases) EXPECT_EQ(numbered_name(c.path, c.n), c.numbered) << c.path;
}

TEST(OutputNames, EachNameGivenOnce) {
    output_names names;
    EXPECT_EQ(names.claim("pic.png"), "pic.png");
    EXPECT_EQ(names.claim("./pic.png"), "./pic-2.png");  // the same folder
    EXPECT_EQ(names.claim("pic-2.png"), "pic-2-2.png");  // taken by the one before
    EXPECT_EQ(names.claim("other.png"), "other.png");
    EXPECT_EQ(names.claim("pic.png"), "pic-3.png");
    // A folder that is not there is told apart by its spelling alone.
    EXPECT_EQ(names.claim("/nowhere/at/all/pic.png"), "/nowhere/at/all/pic.png");
    EXPECT_EQ(names.claim("/nowhere/at/all/pic.png"), "/nowhere/at/all/pic-2.png");
}

}  // namespace
}  // namespace qrb
