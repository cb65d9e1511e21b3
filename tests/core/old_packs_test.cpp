// Packs in the oldest methods read as any other: zips of PKZIP 1's shrink,
// reduce and implode made by the tests' own encoders (and read by unzip
// too, where it reads them), ARJ packs made by Debian's arj in each of its
// methods, and such packs inside packs.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "catalog/packs.h"
#include "core/pack_files.h"
#include "core/pack_reading.h"
#include "core/tool_run.h"
#include "core/unpack_encoders.h"
#include "core/unpack_samples.h"
#include "core/zip_writer.h"
#include "e2e/fixture_dir.h"

// The tables name only the fields that differ from an entry's defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

using e2e::fixture_dir;
using qrb::catalog;

using test_tools::on_path;

// The program run in `dir`, its output into a file of its own there.
int run(const std::vector<std::string>& argv, const std::string& dir) { return test_tools::run(argv, dir, ".output"); }

std::string read_all(qrb::art_source& source, std::string& problem) {
    while (source.facts_pending()) {
        struct pollfd in = {source.fd(), POLLIN, 0};
        poll(&in, 1, -1);
    }
    return test_packs::read_all(source, &problem);
}

// Each entry of the catalog (listed or left out) by name, and its bytes.
std::map<std::string, std::string> everything(catalog& c) {
    test_packs::list_all(c);
    std::map<std::string, std::string> out;
    std::string error, problem;
    for (size_t i = 0; i < c.entries().size(); ++i) {
        if (c.entries()[i].kind == qrb::entry_kind::folder) continue;
        std::unique_ptr<qrb::art_source> s = c.open_entry(i, error);
        out[c.entries()[i].name] = s ? read_all(*s, problem) : "cannot be opened: " + error;
        if (!problem.empty()) out[c.entries()[i].name] += " PROBLEM " + problem;
    }
    std::vector<std::string> others = c.unlisted();
    for (size_t i = 0; i < others.size(); ++i) {
        std::unique_ptr<qrb::art_source> s = c.open_unlisted(i, error);
        out[others[i]] = s ? read_all(*s, problem) : "cannot be opened: " + error;
        if (!problem.empty()) out[others[i]] += " PROBLEM " + problem;
    }
    return out;
}

std::unique_ptr<catalog> open(const std::string& path) {
    std::string error;
    std::unique_ptr<catalog> c = qrb::open_pack(path, error);
    EXPECT_TRUE(c) << error;
    return c;
}

// Art large enough for every method's window and tables to matter.
const std::string art = unpack_test::art_text(30000, 5);
const std::string small = "\x1b[1;31mHELLO\x1b[0m\r\n";

// Every method of PKZIP 1, each entry read back whole; unzip reads the
// same pack alike where it reads the method (Debian's reads no reduce).
TEST(OldPacks, ZipsOfPkzipOnesMethodsRead) {
    using unpack_test::implode_options;
    std::vector<test_zip::entry> entries;
    auto add = [&](std::string name, uint16_t method, std::string packed, uint16_t flags = 0) {
        entries.push_back({.name = std::move(name), .bytes = art, .method = method, .packed = std::move(packed), .flags = flags});
    };
    add("SHRUNK.ANS", 1, unpack_test::shrink(art));
    for (unsigned f = 1; f <= 4; ++f) add("REDUCE" + std::to_string(f) + ".ANS", static_cast<uint16_t>(1 + f),
                                          unpack_test::reduce(art, {.factor = f}));
    for (bool large : {false, true})
        for (bool literals : {false, true}) {
            implode_options o{.large_window = large, .literal_tree = literals};
            add(std::string("IMP") + (large ? "8K" : "4K") + (literals ? "3" : "2") + ".ANS", 6, unpack_test::implode(art, o),
                unpack_test::implode_flags(o));
        }
    entries.push_back({.name = "SMALL.ANS", .bytes = small, .method = 1, .packed = unpack_test::shrink(small)});
    fixture_dir dir;
    dir.write("old.zip", test_zip::make_zip(entries));
    std::unique_ptr<catalog> pack = open(dir.path() + "/old.zip");
    ASSERT_TRUE(pack);
    std::map<std::string, std::string> got = everything(*pack);
    ASSERT_EQ(got.size(), entries.size());
    for (const test_zip::entry& e : entries) EXPECT_TRUE(got[e.name] == e.bytes) << e.name << ": " << got[e.name].substr(0, 200);
    if (!on_path("unzip")) GTEST_SKIP() << "unzip is not installed: not compared";
    for (const char* name : {"SHRUNK.ANS", "IMP4K2.ANS", "IMP8K3.ANS"}) {
        ASSERT_EQ(run({"unzip", "-o", "-q", "old.zip", name}, dir.path()), 0) << name;
        EXPECT_TRUE(dir.read(name) == got[name]) << name;
    }
}

// Debian's arj packs the files in each method: every entry read whole,
// names and all; a garbled (encrypted) one says so.
TEST(OldPacks, ArjPacksInEveryMethodRead) {
    if (!on_path("arj")) GTEST_SKIP() << "arj is not installed: no packs to read";
    fixture_dir dir;
    std::map<std::string, std::string> files = {{"ART.ANS", art}, {"EMPTY.TXT", ""}, {"ONE.ANS", "x"},
                                                {"NOTES.NFO", unpack_test::art_text(70000, 9)},
                                                {"NOISE.BIN", unpack_test::random_bytes(20000, 3)}};
    dir.make_subdir("SUB");
    files["SUB/DEEP.ANS"] = small;
    std::vector<std::string> names;
    for (const auto& [name, bytes] : files) {
        dir.write(name, bytes);
        names.push_back(name);
    }
    std::vector<std::string> packs = test_tools::arj_packs_of(names, dir.path(), ".output");
    ASSERT_EQ(packs.size(), 5u) << "arj failed";
    for (const std::string& pack : packs) {
        std::unique_ptr<catalog> c = open(dir.path() + "/" + pack);
        ASSERT_TRUE(c) << pack;
        std::map<std::string, std::string> got = everything(*c);
        for (const auto& [name, bytes] : files) {
            if (name.find('/') != std::string::npos) continue;
            EXPECT_TRUE(got[name] == bytes) << pack << " " << name << ": " << got[name].substr(0, 100);
        }
        std::string error;
        size_t sub = 0;
        while (sub < c->entries().size() && c->entries()[sub].name != "SUB") ++sub;
        ASSERT_LT(sub, c->entries().size()) << pack;
        std::unique_ptr<catalog> in = c->open_folder(sub, error);
        ASSERT_TRUE(in) << error;
        EXPECT_EQ(everything(*in)["DEEP.ANS"], small) << pack;
    }
    ASSERT_EQ(run({"arj", "a", "-gsecret", "-y", "SECRET.ARJ", "ART.ANS"}, dir.path()), 0);
    std::unique_ptr<catalog> secret = open(dir.path() + "/SECRET.ARJ");
    ASSERT_TRUE(secret);
    EXPECT_EQ(everything(*secret)["ART.ANS"], "cannot be opened: ART.ANS: encrypted");
}

// Old packs inside packs: an imploded zip inside a zip (as a 1991 pack has
// one), and an ARJ pack inside it too, stored and deflated.
TEST(OldPacks, OldPacksInsidePacks) {
    using unpack_test::implode_options;
    implode_options o{.large_window = true, .literal_tree = true};
    std::string inner = test_zip::make_zip({{.name = "IN.ANS", .bytes = art, .method = 6, .packed = unpack_test::implode(art, o),
                                             .flags = unpack_test::implode_flags(o)}});
    std::string imploded_inner = unpack_test::implode(inner, o);
    std::string arj_pack;
    if (on_path("arj")) {
        fixture_dir work;
        work.write("A.ANS", small);
        EXPECT_EQ(run({"arj", "a", "-m1", "-y", "IN.ARJ", "A.ANS"}, work.path()), 0);
        arj_pack = work.read("IN.ARJ");
    }
    std::vector<test_zip::entry> outer = {
        {.name = "STORED.ZIP", .bytes = inner, .method = 0},
        {.name = "IMPLODE.ZIP", .bytes = inner, .method = 6, .packed = imploded_inner, .flags = unpack_test::implode_flags(o)},
    };
    if (!arj_pack.empty()) outer.push_back({.name = "OLD.ARJ", .bytes = arj_pack, .method = 8});
    fixture_dir dir;
    dir.write("outer.zip", test_zip::make_zip(outer));
    std::unique_ptr<catalog> pack = open(dir.path() + "/outer.zip");
    ASSERT_TRUE(pack);
    while (pack->list_more(std::chrono::steady_clock::time_point::max())) {
    }
    for (size_t i = 0; i < pack->entries().size(); ++i) {
        const std::string& name = pack->entries()[i].name;
        SCOPED_TRACE(name);
        EXPECT_TRUE(pack->entries()[i].pack);
        std::string error;
        std::unique_ptr<catalog> in = pack->open_folder(i, error);
        ASSERT_TRUE(in) << error;
        std::map<std::string, std::string> got = everything(*in);
        if (name == "OLD.ARJ") EXPECT_EQ(got["A.ANS"], small);
        else EXPECT_TRUE(got["IN.ANS"] == art);
    }
    EXPECT_EQ(pack->entries().size(), outer.size());
}

}  // namespace
