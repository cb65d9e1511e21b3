#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "fuzz/keys_checks.h"
#include "fuzz/menu_checks.h"
#include "fuzz/names_checks.h"
#include "fuzz/render_checks.h"
#include "fuzz/viewer_checks.h"

namespace qrb {
namespace {

// Every input a fuzz target was ever broken by, and a few made by hand, is
// kept under fuzz/regressions/<target>/ and run here through the very checks
// that target makes.
struct kept_inputs {
    const char* target;
    std::string (*check)(std::span<const uint8_t>);
};

std::vector<uint8_t> file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FuzzRegressions : public ::testing::TestWithParam<kept_inputs> {};

TEST_P(FuzzRegressions, KeptInputsPassTheirChecks) {
    const std::filesystem::path folder = std::filesystem::path(QRB_FUZZ_REGRESSIONS) / GetParam().target;
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
    bool any = false;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        any = true;
        EXPECT_EQ(GetParam().check(file_bytes(entry.path())), "") << entry.path();
    }
    EXPECT_TRUE(any) << folder << " holds no inputs";
}

INSTANTIATE_TEST_SUITE_P(FuzzTargets, FuzzRegressions,
                         ::testing::Values(kept_inputs{"fuzz_viewer", fuzzing::check_viewer},
                                           kept_inputs{"fuzz_keys", fuzzing::check_keys},
                                           kept_inputs{"fuzz_names", fuzzing::check_names},
                                           kept_inputs{"fuzz_render", fuzzing::check_render},
                                           kept_inputs{"fuzz_menu", fuzzing::check_menu}),
                         [](const ::testing::TestParamInfo<kept_inputs>& info) {
                             return std::string(info.param.target);
                         });

}  // namespace
}  // namespace qrb
