// Directory entries named like art files that are no regular files: the
// menu leaves them out without opening them, so a FIFO or a socket cannot
// make it wait, and only names that point at a regular file are listed.
// Hidden names are never listed, whatever they are.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "e2e/fixture_dir.h"
#include "e2e/menu_view.h"
#include "e2e/ptyterm.h"

namespace e2e {
namespace {

constexpr char real_name[] = "REAL.QRB";
constexpr char real_picture[] = "the real picture";

void make_socket(const std::string& path) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    struct sockaddr_un address {};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof address.sun_path);
    path.copy(address.sun_path, path.size());
    EXPECT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    close(fd);
}

void make_link(const std::string& target, const std::string& path) { ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0); }

struct entry_case {
    const char* name;
    void (*make)(const fixture_dir& dir, const std::string& path);  // path of ODD.QRB
};

void PrintTo(const entry_case& c, std::ostream* os) { *os << c.name; }

const entry_case not_art_files[] = {
    {"Directory", [](const fixture_dir&, const std::string& path) { ASSERT_EQ(mkdir(path.c_str(), 0755), 0); }},
    {"Fifo", [](const fixture_dir&, const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); }},
    {"UnixSocket", [](const fixture_dir&, const std::string& path) { make_socket(path); }},
    {"DanglingLink", [](const fixture_dir&, const std::string& path) { make_link("nowhere.qrb", path); }},
    {"LinkToItself", [](const fixture_dir&, const std::string& path) { make_link("ODD.QRB", path); }},
    {"LinkToADirectory", [](const fixture_dir&, const std::string& path) { make_link(".", path); }},
    {"LinkToAFifo",
     [](const fixture_dir& dir, const std::string& path) {
         ASSERT_EQ(mkfifo((dir.path() + "/fifo").c_str(), 0644), 0);
         make_link("fifo", path);
     }},
    {"LinkToADevice", [](const fixture_dir&, const std::string& path) { make_link("/dev/null", path); }},
    {"HiddenFile", [](const fixture_dir& dir, const std::string&) { dir.write(".x.qrb", "hidden"); }},
    {"HiddenUpperCase", [](const fixture_dir& dir, const std::string&) { dir.write(".HIDDEN.QRB", "hidden"); }},
    {"HiddenLinkToAFile",
     [](const fixture_dir& dir, const std::string&) { make_link(real_name, dir.path() + "/.link.qrb"); }},
};

class NotArtFiles : public ::testing::TestWithParam<entry_case> {};

TEST_P(NotArtFiles, AreLeftOutOfTheMenu) {
    fixture_dir dir;
    dir.write(real_name, real_picture);
    GetParam().make(dir, dir.path() + "/ODD.QRB");
    ptyterm term(dir.path());
    ASSERT_TRUE(wait_for_menu(term, {real_name}, 0));
    term.send("\r");
    EXPECT_TRUE(term.wait_for_frame([&] { return term.line(1) == real_picture; })) << term.dump();
}

INSTANTIATE_TEST_SUITE_P(Directory, NotArtFiles, ::testing::ValuesIn(not_art_files),
                         [](const auto& info) { return std::string(info.param.name); });

// A link counts as what it points at: a regular file elsewhere, under a
// name that is no art file's, is listed by the link's name and shown.
TEST(Directory, LinkToARegularFileIsListedAndOpensItsTarget) {
    fixture_dir dir, elsewhere;
    elsewhere.write("notes.txt", "the linked picture");
    make_link(elsewhere.path() + "/notes.txt", dir.path() + "/LINK.QRB");
    dir.write(real_name, real_picture);
    ptyterm term(dir.path());
    ASSERT_TRUE(wait_for_menu(term, {"LINK.QRB", real_name}, 0));
    term.send("\r");
    EXPECT_TRUE(term.wait_for_frame([&] { return term.line(1) == "the linked picture"; })) << term.dump();
}

}  // namespace
}  // namespace e2e
