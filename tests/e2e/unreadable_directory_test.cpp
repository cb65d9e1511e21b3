// A current directory that cannot be listed: one that was removed after
// the program was started in it, and one without read permission. Neither
// may hang the program or send it into the full screen; it says what it
// found and ends.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <grp.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "e2e/detached_run.h"
#include "e2e/fixture_dir.h"

namespace e2e {
namespace {

constexpr uid_t nobody = 65534;
// Written by the child when this system cannot set the case up.
constexpr char cannot_prepare[] = "cannot prepare: ";

[[noreturn]] void give_up(const char* what) {
    std::string message = std::string(cannot_prepare) + what + ": " + std::strerror(errno) + "\n";
    [[maybe_unused]] ssize_t n = write(STDERR_FILENO, message.data(), message.size());
    _exit(125);
}

// The removed directory stays the process's current directory.
void remove_it(const std::string& dir) {
    if (rmdir(dir.c_str()) != 0) give_up("rmdir");
}

// Root reads any directory, so the program runs without the powers that
// pass over permissions: taken out of what it gets at exec, so that it is
// still root and can be run from a folder only root may enter (a build in
// a folder of mktemp's). Where that cannot be done, it runs as nobody.
void take_away_reading(const std::string&) {
    if (chmod(".", 0) != 0) give_up("chmod");
    if (geteuid() != 0) return;
    if (prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) == 0 &&
        prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) == 0)
        return;
    if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0) give_up("drop root");
}

struct unreadable_case {
    const char* name;
    prepare_fn prepare;
    int status;
    const char* out;
    const char* err;
};

void PrintTo(const unreadable_case& c, std::ostream* os) { *os << c.name; }

const unreadable_case unreadable[] = {
    // A removed directory lists as empty.
    {"Removed", remove_it, 0, "\nNo *.qrb files\n", ""},
    {"NoReadPermission", take_away_reading, 1, "",
     "qrbview: cannot read the current directory: Permission denied\n"},
};

class UnreadableDirectory : public ::testing::TestWithParam<unreadable_case> {};

TEST_P(UnreadableDirectory, EndsWithoutTheFullScreen) {
    const unreadable_case& c = GetParam();
    fixture_dir dir;
    detached_result result = run_detached(dir.path(), stream::pipe, stream::pipe, c.prepare);
    chmod(dir.path().c_str(), 0700);  // so that it can be cleaned up
    if (result.err.starts_with(cannot_prepare)) GTEST_SKIP() << "this system cannot set the case up: " << result.err;
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
}

INSTANTIATE_TEST_SUITE_P(Start, UnreadableDirectory, ::testing::ValuesIn(unreadable),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
