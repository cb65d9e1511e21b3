// Entries of packs named on the command line as the scene's archive site
// writes them (pack.zip/X.ANS, pack.zip/SUB/X.ANS, pack.zip/inner.zip/X.ANS)
// in every mode, and whole packs for --png and --info.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <unistd.h>

#include "core/pack_files.h"
#include "core/png_reader.h"
#include "core/sauce_record.h"
#include "e2e/detached_run.h"
#include "e2e/fixture_dir.h"
#include "e2e/output_check.h"
#include "e2e/process_view.h"
#include "e2e/ptyterm.h"
#include "e2e/restored_terminal.h"

namespace e2e {
namespace {

using namespace test_packs;

const std::string art = "\x1b[1;31mHELLO\x1b[0m\r\n";
const std::string sub_art = "\x1b[1;32mdown in SUB\x1b[0m\r\n";
const std::string inner_art = "\x1b[1;33mtwo packs down\x1b[0m\r\n";

std::string titled(const std::string& body, const std::string& title) {
    fixture::sauce_fields f;
    f.title = title;
    f.author = "somebody";
    f.group = "the group";
    return body + fixture::sauce_bytes(f);
}

// pack.zip: X.ANS, SUB/Y.ANS, SUB/X.ANS, inner.zip holding IN.ANS,
// FILE_ID.DIZ, a program, and OLD.ANS of a method not read (LZMA).
struct pack_fixture {
    fixture_dir dir;
    pack_fixture() {
        std::string inner = make_pack(kind::zip_deflated, {{"IN.ANS", inner_art}});
        std::string pack = make_pack(kind::zip_deflated, {{"OLD.ANS", art},
                                                        {"X.ANS", titled(art, "The title")},
                                                        {"SUB/Y.ANS", sub_art},
                                                        {"SUB/X.ANS", sub_art},
                                                        {"inner.zip", inner},
                                                        {"FILE_ID.DIZ", "a pack\r\n"},
                                                        {"SETUP.EXE", "MZ"}});
        dir.write("pack.zip", with_zip_method(pack, 0, 14));
    }
};

detached_result run(const fixture_dir& dir, std::vector<std::string> args) {
    return run_detached(dir.path(), stream::pipe, stream::pipe, nullptr, args);
}

TEST(Packs, PagerShowsAnEntryAndWalksToTheNext) {
    pack_fixture f;
    ptyterm term(f.dir.path(), truecolor_env(), {}, {"pack.zip/X.ANS", "pack.zip/SUB/Y.ANS", "pack.zip/inner.zip/IN.ANS"});
    ASSERT_TRUE(term.wait_for_frame([&] { return term.line(1) == "HELLO"; })) << term.dump();
    // The record at the entry's end, found once it is read.
    EXPECT_TRUE(term.wait_for_frame([&] { return term.line(25).find("The title") != std::string::npos; }))
        << term.dump();
    EXPECT_TRUE(term.line(25).starts_with(" pack.zip/X.ANS")) << term.line(25);
    EXPECT_EQ(term.at(1, 1).fg, (qrb::rgb{255, 85, 85}));
    term.send("n");
    EXPECT_TRUE(term.wait_for_frame([&] { return term.line(1) == "down in SUB"; })) << term.dump();
    EXPECT_TRUE(term.line(25).starts_with(" pack.zip/SUB/Y.ANS")) << term.line(25);
    term.send("n");
    EXPECT_TRUE(term.wait_for_frame([&] { return term.line(1) == "two packs down"; })) << term.dump();
    term.send("p");
    EXPECT_TRUE(term.wait_for_frame([&] { return term.line(1) == "down in SUB"; })) << term.dump();
    term.send("q");
    EXPECT_EQ(term.wait_exit(), 0);
    EXPECT_EQ(restore_faults(term), std::vector<std::string>{});
    EXPECT_EQ(foreign_output(term.output()), std::vector<std::string>{});
}

// What the pager may take while it reads the huge entry below: the 64 MiB
// kept, and the rest; twice that under AddressSanitizer, whose freed
// memory waits in quarantine. Read ahead without a bound, the entry takes
// 190 MiB (360 MiB under AddressSanitizer).
#if defined(__SANITIZE_ADDRESS__)
constexpr long huge_entry_memory_kib = 256L << 10;
#else
constexpr long huge_entry_memory_kib = 128L << 10;
constexpr long huge_entry_after_kib = 32L << 10;
#endif

// An entry of 192 MiB that draws no row: the keys work while it is read,
// and the memory stays that of a file read from a pipe (the first 64 MiB
// kept, for drawing again with the record at its end), since the entry is
// decompressed only a few blocks ahead of the reader.
TEST(Packs, PagerKeepsItsKeysAndMemoryOnAHugeEntry) {
    fixture_dir dir;
    std::string colours;
    colours.reserve(192u << 20);
    while (colours.size() < (192u << 20)) colours += "\x1b[0m\x1b[1;31m";
    dir.write("bomb.zip", make_pack(kind::zip_deflated, {{"BOMB.ANS", titled("top\r\n" + colours, "at the end")}}));
    colours.clear();
    colours.shrink_to_fit();
    ptyterm term(dir.path(), truecolor_env(), {}, {"bomb.zip/BOMB.ANS"});
    ASSERT_TRUE(term.wait_for_frame([&] { return term.line(1) == "top"; })) << term.dump();
    // Help and back: keys answered while the entry is still being read.
    term.send("?");
    ASSERT_TRUE(term.wait_for_frame([&] { return term.line(3).find("Keys of the pager") != std::string::npos; }))
        << term.dump();
    term.send("q");
    ASSERT_TRUE(term.wait_for_frame([&] { return term.line(3).empty(); })) << term.dump();
    // Read to its end: the record's title comes up. A slow build takes a
    // while; the deadline is only there to stop a hung program.
    bool read_whole = false;
    for (int tries = 0; tries < 24 && !read_whole; ++tries)
        read_whole = term.wait_for_frame([&] { return term.line(25).find("at the end") != std::string::npos; });
    ASSERT_TRUE(read_whole) << term.dump();
    long peak = std::stol("0" + status_field(term.pid(), "VmHWM"));
    [[maybe_unused]] long now = std::stol("0" + status_field(term.pid(), "VmRSS"));
    term.send("q");
    EXPECT_EQ(term.wait_exit(), 0);
    EXPECT_GT(peak, 0);
    EXPECT_LT(peak, huge_entry_memory_kib) << "peak resident size in KiB";
#if !defined(__SANITIZE_ADDRESS__)
    // Read past what can be kept, the entry is not drawn again: what was
    // kept of it goes (AddressSanitizer holds freed memory back).
    EXPECT_LT(now, huge_entry_after_kib) << "resident size once the entry is read, in KiB";
#endif
}

int row_with(const ptyterm& term, const std::string& text) {
    for (int r = 1; r <= 25; ++r)
        if (term.line(r).find(text) != std::string::npos) return r;
    return 0;
}

// Moves the highlight to the row with the text and opens it.
bool open_row(ptyterm& term, const std::string& text) {
    if (!term.wait_for_frame([&] { return row_with(term, text) > 0; })) return false;
    term.send("/" + text + "\r\r");
    return true;
}

// The browser over a pack: its entries, one opened in the pager and the
// way back, a pack inside it gone into, and an entry that cannot be read.
TEST(Packs, BrowserListsThePackAndOpensItsEntries) {
    pack_fixture f;
    ptyterm term(f.dir.path(), truecolor_env(), {}, {"pack.zip"});
    ASSERT_TRUE(term.wait_for_frame([&] { return row_with(term, "X.ANS") > 0 && row_with(term, "inner.zip") > 0; }))
        << term.dump();
    EXPECT_GT(row_with(term, "FILE_ID.DIZ"), 0) << term.dump();
    EXPECT_GT(row_with(term, "SUB"), 0) << term.dump();
    EXPECT_EQ(row_with(term, "SETUP.EXE"), 0) << term.dump();
    ASSERT_TRUE(open_row(term, "X.ANS"));
    ASSERT_TRUE(term.wait_for_frame([&] { return term.line(1) == "HELLO"; })) << term.dump();
    term.send("q");
    ASSERT_TRUE(term.wait_for_frame([&] { return row_with(term, "inner.zip") > 0; })) << term.dump();
    ASSERT_TRUE(open_row(term, "inner.zip"));
    ASSERT_TRUE(term.wait_for_frame([&] { return row_with(term, "IN.ANS") > 0; })) << term.dump();
    ASSERT_TRUE(open_row(term, "IN.ANS"));
    ASSERT_TRUE(term.wait_for_frame([&] { return term.line(1) == "two packs down"; })) << term.dump();
    term.send("q");
    ASSERT_TRUE(term.wait_for_frame([&] { return row_with(term, "IN.ANS") > 0; })) << term.dump();
    term.send("\x7f");  // Backspace: up to the pack
    ASSERT_TRUE(term.wait_for_frame([&] { return row_with(term, "OLD.ANS") > 0; })) << term.dump();
    ASSERT_TRUE(open_row(term, "OLD.ANS"));
    // The reason in the list, and on the status line once it is opened.
    EXPECT_TRUE(term.wait_for_frame([&] { return term.line(25).find("LZMA") != std::string::npos; }))
        << term.dump();
    term.send("q");
    EXPECT_EQ(term.wait_exit(), 0);
    EXPECT_EQ(restore_faults(term), std::vector<std::string>{});
    EXPECT_EQ(foreign_output(term.output(), true), std::vector<std::string>{});
}

TEST(Packs, PrintAnEntryInAnyFolderOfThePack) {
    pack_fixture f;
    detached_result r = run(f.dir, {"--print", "--color=never", "pack.zip/X.ANS", "pack.zip/SUB/Y.ANS",
                                    "pack.zip/inner.zip/IN.ANS"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "HELLO\ndown in SUB\ntwo packs down\n");
    detached_result missing = run(f.dir, {"--print", "pack.zip/NONE.ANS", "pack.zip/OLD.ANS", "pack.zip/X.ANS"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "qrbview: cannot open pack.zip/NONE.ANS: no entry NONE.ANS in pack.zip\n"
                           "qrbview: cannot open pack.zip/OLD.ANS: OLD.ANS: compressed by LZMA (method 14), which this "
                           "program does not read\n");
    EXPECT_NE(missing.out.find("HELLO"), std::string::npos);
}

// A folder of a pack, or a pack in it, named as an entry is: the browser
// opens there, and --print lists it; an entry named as a folder is not one.
TEST(Packs, AFolderInsideAPackNamedOnTheCommandLine) {
    pack_fixture f;
    const std::pair<const char*, const char*> listed[] = {
        {"pack.zip/SUB", "Y.ANS"}, {"pack.zip/SUB/", "Y.ANS"}, {"pack.zip/inner.zip", "IN.ANS"}};
    for (auto [name, entry] : listed) {
        detached_result r = run(f.dir, {"--print", "--color=never", name});
        EXPECT_EQ(r.status, 0) << name << ": " << r.err;
        EXPECT_NE(r.out.find(entry), std::string::npos) << name << ": " << r.out;
        EXPECT_EQ(r.out.find("OLD.ANS"), std::string::npos) << name << ": the pack's own entries";
    }
    detached_result entry = run(f.dir, {"--print", "pack.zip/X.ANS/Z.ANS"});
    EXPECT_EQ(entry.status, 1);
    EXPECT_EQ(entry.err, "qrbview: cannot open pack.zip/X.ANS/Z.ANS: X.ANS is not a folder\n");

    ptyterm term(f.dir.path(), truecolor_env(), {}, {"pack.zip/inner.zip"});
    ASSERT_TRUE(term.wait_for_frame([&] { return row_with(term, "IN.ANS") > 0; })) << term.dump();
    ASSERT_TRUE(open_row(term, "IN.ANS"));
    ASSERT_TRUE(term.wait_for_frame([&] { return term.line(1) == "two packs down"; })) << term.dump();
    term.send("q");
    ASSERT_TRUE(term.wait_for_frame([&] { return row_with(term, "IN.ANS") > 0; })) << term.dump();
    term.send("q");
    EXPECT_EQ(term.wait_exit(), 0);
    EXPECT_EQ(restore_faults(term), std::vector<std::string>{});
}

TEST(Packs, PngOfAnEntryGoesBesideThePack) {
    pack_fixture f;
    f.dir.make_subdir("out");
    detached_result r = run(f.dir, {"--png", "pack.zip/X.ANS"});
    EXPECT_EQ(r.status, 0) << r.err;
    qrb::png_reader::picture pic = qrb::png_reader::decode(f.dir.read("X.ANS.png"));
    EXPECT_EQ(pic.error, "");
    EXPECT_EQ(pic.width, 640);
    detached_result into = run(f.dir, {"--png", "--output=out", "pack.zip/inner.zip/IN.ANS"});
    EXPECT_EQ(into.status, 0) << into.err;
    EXPECT_EQ(qrb::png_reader::decode(f.dir.read("out/IN.ANS.png")).error, "");
}

// Every art entry, sub-folders and inner packs too, in the pack's order,
// under names that cannot collide; the one that cannot be read is named,
// the rest drawn.
TEST(Packs, PngOfAWholePack) {
    pack_fixture f;
    f.dir.make_subdir("out");
    detached_result r = run(f.dir, {"--png", "--output=out", "pack.zip"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("qrbview: pack.zip/OLD.ANS: compressed by LZMA"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("qrbview: pack.zip/SUB/X.ANS: out/X.ANS.png is the picture of an earlier file; this one "
                         "goes to out/X.ANS-2.png"),
              std::string::npos)
        << r.err;
    for (const char* name : {"out/IN.ANS.png", "out/X.ANS.png", "out/X.ANS-2.png", "out/Y.ANS.png"})
        EXPECT_EQ(qrb::png_reader::decode(f.dir.read(name)).error, "") << name;
    EXPECT_EQ(f.dir.read("out/FILE_ID.DIZ.png"), "");
    EXPECT_EQ(f.dir.read("out/SETUP.EXE.png"), "");
    // Beside the pack without --output; a link planted at a picture's name
    // is refused, not followed.
    ASSERT_EQ(symlink("elsewhere", (f.dir.path() + "/Y.ANS.png").c_str()), 0);
    detached_result beside = run(f.dir, {"--png", "pack.zip"});
    EXPECT_EQ(qrb::png_reader::decode(f.dir.read("X.ANS.png")).error, "");
    EXPECT_NE(beside.err.find("cannot write Y.ANS.png"), std::string::npos) << beside.err;
    EXPECT_EQ(f.dir.read("elsewhere"), "");
    detached_result one = run(f.dir, {"--png", "-o", "one.png", "pack.zip"});
    EXPECT_EQ(one.status, 1);
    EXPECT_EQ(one.err, "qrbview: pack.zip is a pack of many pictures: name a folder for them with --output\n");
}

TEST(Packs, InfoOfAnEntryAndOfAWholePack) {
    pack_fixture f;
    detached_result one = run(f.dir, {"--info", "pack.zip/X.ANS"});
    EXPECT_EQ(one.status, 0) << one.err;
    EXPECT_TRUE(one.out.starts_with("file: pack.zip/X.ANS\ndialect: dos\ncharset: cp437\ntitle: The title\n")) << one.out;
    detached_result all = run(f.dir, {"--info", "--json", "pack.zip"});
    EXPECT_EQ(all.status, 1);  // OLD.ANS
    nlohmann::json doc = nlohmann::json::parse(all.out);
    std::vector<std::string> files;
    for (const auto& entry : doc) files.push_back(entry["file"]);
    // In the pack's own order.
    EXPECT_EQ(files, (std::vector<std::string>{"pack.zip/X.ANS", "pack.zip/SUB/Y.ANS", "pack.zip/SUB/X.ANS",
                                               "pack.zip/inner.zip/IN.ANS", "pack.zip/FILE_ID.DIZ"}));
    EXPECT_EQ(doc[0]["title"], "The title");
    EXPECT_EQ(doc[0]["group"], "the group");
}

// Nothing of a name in a pack reaches the terminal but as glyphs.
TEST(Packs, HostileNamesReachNoTerminal) {
    fixture_dir dir;
    dir.write("evil.zip", make_pack(kind::zip_stored, {{"\x1b]2;owned\x07\x1b[2J.ans", art}, {"../../up.ans", art}}));
    detached_result r = run(dir, {"--info", "evil.zip"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
    EXPECT_NE(r.out.find("file: evil.zip/?]2;owned??[2J.ans"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("file: evil.zip/?/?/up.ans"), std::string::npos) << r.out;
    dir.make_subdir("out");
    EXPECT_EQ(run(dir, {"--png", "--output=out", "evil.zip"}).status, 0);
    EXPECT_EQ(qrb::png_reader::decode(dir.read("out/up.ans.png")).error, "");
}

// The browser on a pack as its readers look at one, at 80 columns: the
// FILE_ID.DIZ above the list, the line that sums the pack up, a Mac's own
// files left out; s sorts by size; / finds an entry in a sub-folder and
// Enter opens that folder on it; at 130 columns a sub-folder's own DIZ in
// the preview pane.
TEST(Packs, BrowserShowsThePackAsItsReadersSeeIt) {
    fixture_dir dir;
    dir.write("pack.zip", make_pack(kind::zip_deflated, {{"FILE_ID.DIZ", "\x1b[1;36mTHE DESCRIPTION\x1b[0m\r\nline two\r\n"},
                                                        {"BIG.ANS", std::string(5000, 'b')},
                                                        {"SMALL.ANS", "s\r\n"},
                                                        {"SUB/FILE_ID.DIZ", "the sub-folder's own\r\n"},
                                                        {"SUB/DEEP/FOUND.ANS", "\x1b[33mfound it\r\n"},
                                                        {"__MACOSX/._BIG.ANS", "Mac"},
                                                        {"SETUP.EXE", "MZ"}}));
    ptyterm term(dir.path(), truecolor_env(), {}, {"pack.zip"});
    ASSERT_TRUE(term.wait_for_frame([&] { return term.line(1) == "THE DESCRIPTION" && term.line(2) == "line two"; }))
        << term.dump();
    EXPECT_TRUE(term.wait_for_frame([&] { return term.line(3).starts_with(" 4 entries: 2 art, 1 text, 1 folder; left out: 1 other"); }))
        << term.dump();
    EXPECT_EQ(row_with(term, "__MACOSX"), 0) << term.dump();
    // By name SMALL after BIG; by size BIG first too, SMALL after it.
    int big = row_with(term, "BIG.ANS"), small = row_with(term, "SMALL.ANS");
    EXPECT_LT(big, small);
    term.send("s");
    EXPECT_TRUE(term.wait_for_frame([&] { return term.line(25).find("sorted by size") != std::string::npos; }))
        << term.dump();
    term.send("/FOUND");
    EXPECT_TRUE(term.wait_for_frame([&] { return term.line(25).find("in SUB/DEEP/FOUND.ANS") != std::string::npos; }))
        << term.dump();
    term.send("\r");
    EXPECT_TRUE(term.wait_for_frame([&] { return term.line(25).starts_with(" pack.zip/SUB/DEEP "); })) << term.dump();
    term.send("\r");
    EXPECT_TRUE(term.wait_for_frame([&] { return term.line(1) == "found it"; })) << term.dump();
    term.send("q");
    EXPECT_TRUE(term.wait_for_frame([&] { return term.line(25).starts_with(" pack.zip/SUB/DEEP "); })) << term.dump();
    term.send("q");
    EXPECT_EQ(term.wait_exit(), 0);

    ptyterm wide(dir.path(), truecolor_env(), {30, 130}, {"pack.zip"});
    ASSERT_TRUE(wide.wait_for_frame([&] { return row_with(wide, "SUB/") > 0; })) << wide.dump();
    // The highlight on SUB (the description, then the folder): its own
    // description in the pane.
    wide.send("j");
    EXPECT_TRUE(wide.wait_for_frame([&] { return wide.line(1).find("the sub-folder's own") != std::string::npos; }))
        << wide.dump();
    wide.send("q");
    EXPECT_EQ(wide.wait_exit(), 0);
}

// --print PACK: the description, then the whole tree in the list's order,
// folders and packs inside with their entries below them, a Mac's own
// files left out, and the line that sums it up; as much for a pack whose
// files all sit in one folder, from a zip and from a tar.gz alike.
TEST(Packs, PrintOfAPackListsItsWholeTree) {
    fixture_dir dir;
    std::string inner = make_pack(kind::zip_deflated, {{"IN.ANS", inner_art}});
    std::vector<pack_item> items = {{"ART/", "", true},
                                    {"ART/B.ANS", art},
                                    {"ART/A.ANS", titled(art, "The title")},
                                    {"ART/DEEP/C.ANS", sub_art},
                                    {"ART/inner.zip", inner},
                                    {"__MACOSX/ART/._A.ANS", "Mac"},
                                    {"ART/.DS_Store", "Bud1"},
                                    {"ART/SETUP.EXE", "MZ"},
                                    {"FILE_ID.DIZ", "\x1b[1mthe pack\x1b[0m\r\n"}};
    for (kind k : {kind::zip_deflated, kind::tar_gz}) {
        std::string name = std::string("tree.") + extension(k);
        dir.write(name, make_pack(k, items));
        detached_result r = run(dir, {"--print", "--color=never", name});
        EXPECT_EQ(r.status, 0) << r.err;
        size_t bytes = 0;
        for (const pack_item& i : items) bytes += i.bytes.size();
        EXPECT_EQ(r.out, "the pack\n"
                         "\n"
                         " ART/          folder\n"
                         "   DEEP/       folder\n"
                         "     C.ANS     ANSI         80x1\n"
                         "   inner.zip/  folder\n"
                         "     IN.ANS    ANSI         80x1\n"
                         "   A.ANS       ANSI         80x1        The title by somebody / the group\n"
                         "   B.ANS       ANSI         80x1\n"
                         " 8 entries: 4 art, 1 text, 2 folders, 1 pack; left out: 1 other file (a program, a "
                         "picture...), 2 files of a Mac's own; " +
                             std::to_string(bytes) + " bytes\n")
            << name;
    }
}

// A zip as Info-ZIP's zip writes one on Linux: names beyond ASCII in the
// bytes they have on disk (UTF-8), no flag, made on Unix; a folder, a
// stored entry beside a deflated one.
TEST(Packs, ZipsOfInfoZipsZip) {
    fixture_dir dir;
    if (system("command -v zip >/dev/null 2>&1") != 0) GTEST_SKIP() << "zip is not installed";
    dir.make_subdir("\xc3\x9c" "BER");
    dir.write("caf\xc3\xa9.ans", art);
    dir.write("\xc3\x9c" "BER/M\xc3\xbcLLER.ANS", sub_art);
    ASSERT_EQ(system(("cd " + dir.path() + " && zip -q -r pack.zip caf* \xc3\x9c" "BER && zip -q -0 pack.zip caf* "
                      ">/dev/null").c_str()),
              0);
    detached_result r = run(dir, {"--print", "--color=never", "pack.zip"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(" \xc3\x9c" "BER/"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("   M\xc3\xbcLLER.ANS"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" caf\xc3\xa9.ans "), std::string::npos) << r.out;
    detached_result entry = run(dir, {"--print", "--color=never", "pack.zip/\xc3\x9c" "BER/M\xc3\xbcLLER.ANS"});
    EXPECT_EQ(entry.out, "down in SUB\n") << entry.err;
}

// An ARJ pack (Debian's arj makes it) in every mode, as a zip is.
TEST(Packs, ArjPacksInEveryMode) {
    fixture_dir dir;
    if (system("command -v arj >/dev/null 2>&1") != 0) GTEST_SKIP() << "arj is not installed";
    dir.write("X.ANS", titled(art, "The title"));
    dir.write("FILE_ID.DIZ", "an ARJ pack\r\n");
    ASSERT_EQ(system(("cd " + dir.path() + " && arj a -m1 -y old.arj X.ANS FILE_ID.DIZ >/dev/null").c_str()), 0);
    dir.remove("X.ANS");
    detached_result printed = run(dir, {"--print", "--color=never", "old.arj"});
    EXPECT_EQ(printed.status, 0) << printed.err;
    EXPECT_EQ(printed.out, "an ARJ pack\n\n X.ANS         ANSI         80x1        The title by somebody / the group\n"
                           " 2 entries: 1 art, 1 text; " + std::to_string(titled(art, "The title").size() + 13) + " bytes\n");
    detached_result entry = run(dir, {"--print", "--color=never", "old.arj/X.ANS"});
    EXPECT_EQ(entry.out, "HELLO\n") << entry.err;
    detached_result info = run(dir, {"--info", "old.arj"});
    EXPECT_NE(info.out.find("file: old.arj/X.ANS\ndialect: dos\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("title: The title\n"), std::string::npos) << info.out;
}

// libarchive, and libxml2 and ICU that it brings, are loaded only for a
// pack of a kind that needs it: not for a plain file, nor for a zip,
// which is read here. The dynamic loader says what it loads.
TEST(Packs, LibarchiveIsLoadedOnlyForTheKindsThatNeedIt) {
    fixture_dir dir;
    dir.write("tiny.ans", art);
    dir.write("pack.zip", make_pack(kind::zip_deflated, {{"X.ANS", art}}));
    dir.write("pack.7z", make_pack(kind::seven_zip, {{"X.ANS", art}}));
    struct check {
        std::vector<std::string> args;
        bool loads;
    };
    const check cases[] = {
        {{"--print", "tiny.ans"}, false},
        {{"--print", "pack.zip"}, false},
        {{"--print", "pack.zip/X.ANS"}, false},
        {{"--info", "pack.zip"}, false},
        {{"--print", "pack.7z"}, true},
        {{"--print", "pack.7z/X.ANS"}, true},
    };
    for (const check& c : cases) {
        detached_result r = run_detached(dir.path(), stream::pipe, stream::pipe, nullptr, c.args, {},
                                         {"TERM=xterm-256color", "LD_DEBUG=libs"});
        EXPECT_EQ(r.status, 0) << c.args.back() << ": " << r.err;
        // "file=/usr/lib/.../libarchive.so.13 [0];  needed by ...": each
        // library as it is mapped.
        for (const char* library : {"/libarchive.so", "/libxml2.so", "/libicuuc.so"}) {
            bool mapped = r.err.find(library) != std::string::npos;
            EXPECT_TRUE(c.loads || !mapped) << c.args.back() << " maps " << library;
        }
        EXPECT_EQ(r.err.find("/libarchive.so") != std::string::npos, c.loads) << c.args.back();
        EXPECT_NE(r.out.find("X.ANS") == std::string::npos ? r.out.find("HELLO") : 0, std::string::npos) << r.out;
    }
}

}  // namespace
}  // namespace e2e
