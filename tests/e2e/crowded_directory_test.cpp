// A directory with far more art files than the menu's table holds: the
// first 200 names the directory gives are listed, in byte order, and the
// rest are left out. Which 200 those are is up to the file system, so the
// test reads the directory as the program does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <random>

#include "e2e/fixture_dir.h"
#include "e2e/menu_view.h"
#include "e2e/output_check.h"
#include "e2e/ptyterm.h"

namespace e2e {
namespace {

constexpr int file_count = 10000;
constexpr size_t table_size = 200;

// Written in a shuffled order, so that neither creation order nor name
// order is likely to be the order the directory gives them in.
void write_art_files(const fixture_dir& dir) {
    std::vector<int> numbers(file_count);
    for (int i = 0; i < file_count; ++i) numbers[i] = i;
    std::shuffle(numbers.begin(), numbers.end(), std::mt19937(20240131));
    for (int number : numbers) {
        char name[16];
        std::snprintf(name, sizeof name, "F%05d.QRB", number);
        dir.write(name, std::string("picture of ") + name);
    }
}

std::vector<std::string> first_in_directory_order(const std::string& path, size_t count) {
    std::vector<std::string> names;
    DIR* dir = opendir(path.c_str());
    while (dirent* entry = dir == nullptr ? nullptr : readdir(dir)) {
        std::string name = entry->d_name;
        if (name.ends_with(".QRB") && names.size() < count) names.push_back(name);
    }
    if (dir != nullptr) closedir(dir);
    return names;
}

std::vector<std::string> rows(const std::vector<std::string>& names, size_t first) {
    return {names.begin() + static_cast<long>(first), names.begin() + static_cast<long>(first + 10)};
}

TEST(CrowdedDirectory, ListsTheFirst200TheDirectoryGivesInByteOrder) {
    fixture_dir dir;
    write_art_files(dir);
    std::vector<std::string> listed = first_in_directory_order(dir.path(), table_size);
    ASSERT_EQ(listed.size(), table_size);
    std::sort(listed.begin(), listed.end());

    ptyterm term(dir.path());
    ASSERT_TRUE(wait_for_menu(term, rows(listed, 0), 0));
    // More downs than names: the highlight stops on the last of the 200.
    std::string downs;
    for (int i = 0; i < 250; ++i) downs += "\x1b[B";
    term.send(downs + "\r");
    EXPECT_TRUE(term.wait_for_frame([&] { return term.line(1) == "picture of " + listed.back(); })) << term.dump();
    term.send("x");
    EXPECT_TRUE(wait_for_menu(term, rows(listed, table_size - 10), 9));
    term.send("\x1b");
    EXPECT_EQ(term.wait_exit(), 0);
    EXPECT_EQ(foreign_output(term.output()), std::vector<std::string>{});
}

}  // namespace
}  // namespace e2e
