// Paging with n and p through many named files, as `qrbview *.ans` in a
// folder of thousands: each file is shown whole, under the usual limit on
// open descriptors (here a low one), and the program holds only the file
// it shows, so that neither its descriptors nor its memory grow with the
// files it has been through. A file shown again is read from its name
// afresh, as it is now on disk.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/sauce_record.h"
#include "e2e/fixture_dir.h"
#include "e2e/process_view.h"
#include "e2e/ptyterm.h"

namespace e2e {
namespace {

std::string numbered(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "%05d", i);
    return name;
}

// Files f00000.ans ... whose first row says which they are, over 40 rows
// of colour, so that each fills a page and some canvas.
struct many_files {
    fixture_dir dir;
    std::vector<std::string> names;
    explicit many_files(int count) {
        std::string rows;
        for (int r = 0; r < 40; ++r) rows += "\x1b[1;3" + std::to_string(r % 8) + "m" + std::string(79, '#') + "\r\n";
        for (int i = 0; i < count; ++i) {
            names.push_back("f" + numbered(i) + ".ans");
            dir.write(names.back(), "file " + numbered(i) + "\r\n" + rows);
        }
    }
};

struct descriptors {
    int all = 0;
    int in_dir = 0;  // open on a file of the folder
};

descriptors open_descriptors(pid_t pid, const std::string& dir) {
    descriptors count;
    std::error_code error;
    const std::string folder = std::filesystem::canonical(dir).string() + "/";
    for (auto it = std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        ++count.all;
        std::filesystem::path target = std::filesystem::read_symlink(it->path(), error);
        if (!error && target.string().starts_with(folder)) ++count.in_dir;
        error.clear();
    }
    return count;
}

long resident_kib(pid_t pid) { return std::strtol(status_field(pid, "VmRSS").c_str(), nullptr, 10); }

struct seen {
    descriptors open;
    long rss_kib = 0;
};

// Freed memory is given back at once under AddressSanitizer too, which
// otherwise holds it aside for a while; other builds ignore the setting.
std::vector<std::string> pager_env() {
    std::vector<std::string> env = truecolor_env();
    env.push_back("ASAN_OPTIONS=quarantine_size_mb=0");
    return env;
}

// From the first file to the last with n, each one waited for on the
// screen; what the process holds after the 100th file and after the last.
void page_through(ptyterm& term, const std::string& dir, int count, seen& at_100, seen& at_end) {
    ASSERT_TRUE(term.wait_for_frame([&] { return term.line(1) == "file 00000"; })) << term.dump();
    for (int i = 1; i < count; ++i) {
        term.send("n");
        std::string first = "file " + numbered(i);
        ASSERT_TRUE(term.wait_for_frame([&] { return term.line(1) == first; })) << "file " << i << term.dump();
        if (i == 99) at_100 = {open_descriptors(term.pid(), dir), resident_kib(term.pid())};
    }
    at_end = {open_descriptors(term.pid(), dir), resident_kib(term.pid())};
}

TEST(ManyFiles, AllShownUnderALowDescriptorLimit) {
    constexpr int count = 2000;
    many_files f(count);
    ptyterm term(f.dir.path(), pager_env(), {}, f.names, {}, {}, 64);
    seen at_100, at_end;
    page_through(term, f.dir.path(), count, at_100, at_end);
    EXPECT_NE(term.line(25).find("1-24/41  2000/2000"), std::string::npos) << term.dump();
    EXPECT_EQ(term.dump().find("Too many open files"), std::string::npos) << term.dump();
    EXPECT_EQ(term.line(2), std::string(79, '#'));
    // The file shown, and none of those before it.
    EXPECT_EQ(at_100.open.in_dir, 1);
    EXPECT_EQ(at_end.open.in_dir, 1);
    EXPECT_LE(at_end.open.all, at_100.open.all);
    term.send("q");
    EXPECT_EQ(term.wait_exit(), 0);
    EXPECT_EQ(term.errors(), "");
}

// Each file's canvas is about 30 KiB and its reading buffer 64 KiB: held
// for every file, 1900 more files would take some 180 MB.
TEST(ManyFiles, MemoryDoesNotGrowWithTheFilesGoneThrough) {
    constexpr int count = 2000;
    many_files f(count);
    ptyterm term(f.dir.path(), pager_env(), {}, f.names, {}, {}, 2 * count);
    seen at_100, at_end;
    page_through(term, f.dir.path(), count, at_100, at_end);
    EXPECT_GT(at_100.rss_kib, 0);
    EXPECT_LT(at_end.rss_kib, at_100.rss_kib + 8 * 1024) << at_100.rss_kib << " KiB after 100 files";
    EXPECT_EQ(at_end.open.in_dir, 1);
    term.send("q");
    EXPECT_EQ(term.wait_exit(), 0);
}

// Back with p to a file left two files before, after it changed on disk.
struct change_case {
    const char* name;
    void (*change)(const fixture_dir& dir);
    const char* first_row;  // what the file shows now
    const char* status;     // part of its status line
};

void PrintTo(const change_case& c, std::ostream* os) { *os << c.name; }

std::string signed_art(const std::string& art) {
    fixture::sauce_fields s;
    s.title = "Signed Now";
    s.author = "someone";
    return art + fixture::sauce_bytes(s);
}

const change_case changes[] = {
    {"Unchanged", [](const fixture_dir&) {}, "first file", " a.ans   "},
    // Written over where it is, longer, and with a record now.
    {"RewrittenInPlace", [](const fixture_dir& dir) { dir.write("a.ans", signed_art("changed\r\nsecond row\r\nthird")); },
     "changed", " a.ans  Signed Now by someone"},
    // Saved as editors do: a new file put in its place.
    {"ReplacedByRename",
     [](const fixture_dir& dir) {
         dir.write("a.new", "replaced");
         std::filesystem::rename(dir.path() + "/a.new", dir.path() + "/a.ans");
     },
     "replaced", "1-1/1  1/3"},
    {"Removed", [](const fixture_dir& dir) { dir.remove("a.ans"); }, "",
     "cannot open a.ans: No such file or directory"},
};

class BackToAFileLeft : public ::testing::TestWithParam<change_case> {};

TEST_P(BackToAFileLeft, ShowsItAsItIsNow) {
    fixture_dir dir;
    dir.write("a.ans", "first file");
    dir.write("b.ans", "second file");
    dir.write("c.ans", "third file");
    ptyterm term(dir.path(), truecolor_env(), {}, {"a.ans", "b.ans", "c.ans"});
    ASSERT_TRUE(term.wait_for_frame([&] { return term.line(1) == "first file"; })) << term.dump();
    term.send("n");
    ASSERT_TRUE(term.wait_for_frame([&] { return term.line(1) == "second file"; })) << term.dump();
    term.send("n");
    ASSERT_TRUE(term.wait_for_frame([&] { return term.line(1) == "third file"; })) << term.dump();
    GetParam().change(dir);
    term.send("pp");
    const std::string status = GetParam().status;
    EXPECT_TRUE(term.wait_for_frame([&] {
        return term.line(1) == GetParam().first_row && term.line(25).find(status) != std::string::npos &&
               term.line(25).find("1/3") != std::string::npos;
    })) << term.dump();
    // It is the file shown like any other: n goes on to the next.
    term.send("n");
    EXPECT_TRUE(term.wait_for_frame([&] { return term.line(1) == "second file"; })) << term.dump();
    term.send("q");
    EXPECT_EQ(term.wait_exit(), 0);
}

// Standard input cannot be read again: it is kept as it was read, while
// the other files are dropped and opened again.
TEST(BackToAFileLeft, StandardInputIsKeptAsItWasRead) {
    fixture_dir dir;
    dir.write("b.ans", "second file");
    std::string fifo = dir.path() + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ptyterm term(dir.path(), truecolor_env(), {}, {"-", "b.ans"}, {}, fifo);
    int writer = open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    std::string art = "piped art\r\nits second row";
    ASSERT_EQ(write(writer, art.data(), art.size()), static_cast<ssize_t>(art.size()));
    close(writer);
    ASSERT_TRUE(term.wait_for_frame([&] { return term.line(2) == "its second row"; })) << term.dump();
    term.send("n");
    ASSERT_TRUE(term.wait_for_frame([&] { return term.line(1) == "second file"; })) << term.dump();
    term.send("p");
    EXPECT_TRUE(term.wait_for_frame([&] {
        return term.line(1) == "piped art" && term.line(25).find("1-2/2  1/2") != std::string::npos;
    })) << term.dump();
    term.send("q");
    EXPECT_EQ(term.wait_exit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Pager, BackToAFileLeft, ::testing::ValuesIn(changes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
