// The decoders beside the programs that read the same methods: the tests'
// own shrink, reduce and implode streams, put in a zip, read back by
// unzip (so that the encoders, and with them the decoders, are held to a
// reader of their own); and packs that Debian's arj makes of files the test
// writes, read here in one pass, header by header, each entry decoded and
// held to the file it was made of.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

#include "core/method_zip.h"
#include "core/unpack_encoders.h"
#include "core/unpack_samples.h"
#include "core/tool_run.h"
#include "e2e/fixture_dir.h"
#include "fuzz/unpack_checks.h"
#include "unpack/arj_headers.h"

namespace qrb {
namespace {

using unpack::method;
using unpack_test::implode_options;

using test_tools::on_path;
using test_tools::run;

std::span<const uint8_t> bytes_of(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

std::string decoded(method how, uint16_t flags, const std::string& stream, uint64_t size) {
    unpack::setup s;
    s.how = how;
    s.zip_flags = flags;
    s.size = size;
    fuzzing::unpack_run r = fuzzing::drive_decoder(s, bytes_of(stream), {5, 300, 1000});
    EXPECT_EQ(r.problem, "");
    EXPECT_EQ(r.state, unpack::status::done) << r.why;
    return r.out;
}

struct zip_method {
    const char* name;
    uint16_t number;
    unpack_test::implode_options implode;
    unpack_test::reduce_options reduce;
    size_t clear_every = 0;
};

// Each method's streams of every sample, one zip a method, each entry read
// by `unzip -p` and by the decoder; unzip's exit status 81 says that it
// does not read the method.
void check_with_unzip(const std::vector<zip_method>& methods, bool& unsupported) {
    e2e::fixture_dir dir;
    for (const zip_method& m : methods) {
        std::vector<unpack_test::zip_entry> entries;
        for (const unpack_test::sample& s : unpack_test::samples()) {
            unpack_test::zip_entry e{s.name, m.number, 0, {}, s.bytes};
            if (m.number == 1) e.compressed = unpack_test::shrink(s.bytes, {m.clear_every});
            else if (m.number == 6) e.compressed = unpack_test::implode(s.bytes, m.implode);
            else e.compressed = unpack_test::reduce(s.bytes, m.reduce);
            if (m.number == 6) e.flags = unpack_test::implode_flags(m.implode);
            entries.push_back(e);
        }
        std::string zip = std::string(m.name) + ".zip";
        dir.write(zip, unpack_test::zip_with_methods(entries));
        for (const unpack_test::zip_entry& e : entries) {
            int status = run({"unzip", "-p", zip, e.name}, dir.path(), "out");
            if (status == 81) {
                unsupported = true;
                return;
            }
            EXPECT_EQ(status, 0) << m.name << " " << e.name;
            EXPECT_TRUE(dir.read("out") == e.plain) << m.name << " " << e.name << ": unzip reads other bytes";
            method how = m.number == 1   ? method::zip_shrink
                         : m.number == 6 ? method::zip_implode
                                         : static_cast<method>(static_cast<unsigned>(method::zip_reduce1) + m.number - 2);
            EXPECT_TRUE(decoded(how, e.flags, e.compressed, e.plain.size()) == e.plain) << m.name << " " << e.name;
        }
    }
}

TEST(UnzipReads, TheShrinkAndImplodeStreamsOfTheTests) {
    if (!on_path("unzip")) GTEST_SKIP() << "unzip is not installed: the streams are not compared with it";
    bool unsupported = false;
    check_with_unzip({{"shrink", 1, {}, {}, 0},
                      {"shrink300", 1, {}, {}, 300},
                      {"shrink1", 1, {}, {}, 1},
                      {"imp4k2", 6, implode_options{}, {}},
                      {"imp4k3", 6, implode_options{.literal_tree = true}, {}},
                      {"imp8k2", 6, implode_options{.large_window = true}, {}},
                      {"imp8k3", 6, implode_options{.large_window = true, .literal_tree = true}, {}},
                      {"impzero", 6, implode_options{.literal_tree = true, .before_start = true}, {}}},
                     unsupported);
    EXPECT_FALSE(unsupported) << "unzip reads no shrink or implode";
}

// Hand-made streams of partial clears, read as the decoder reads them.
TEST(UnzipReads, PartialClearsAsTheDecoderDoes) {
    if (!on_path("unzip")) GTEST_SKIP() << "unzip is not installed: the streams are not compared with it";
    struct clear_case {
        const char* name;
        std::vector<uint32_t> codes;
    };
    const clear_case cases[] = {
        {"KEPT", {'A', 'B', 'C', 258, 259, 256, 2, 'C', 'A', 257, 258}},
        {"AGAIN", {'A', 'B', 'C', 'D', 257, 259, 256, 2, 'E', 'F', 257, 258}},
        {"WIDE", {'A', 256, 1, 'B', 257, 256, 2, 'C', 'D', 258, 256, 1, 'E', 259}},
    };
    e2e::fixture_dir dir;
    std::vector<unpack_test::zip_entry> entries;
    for (const clear_case& c : cases) {
        std::string stream = unpack_test::shrink_codes(c.codes);
        // What the decoder makes of it: the entry's size is unknown, so
        // it is decoded to its end.
        unpack::setup s;
        s.how = method::zip_shrink;
        s.size = 1000;
        fuzzing::unpack_run r = fuzzing::drive_decoder(s, bytes_of(stream), {1, 0, 0});
        ASSERT_EQ(r.why, "cut short") << c.name;
        entries.push_back({c.name, 1, 0, stream, r.out});
    }
    dir.write("clears.zip", unpack_test::zip_with_methods(entries));
    for (const unpack_test::zip_entry& e : entries) {
        EXPECT_EQ(run({"unzip", "-p", "clears.zip", e.name}, dir.path(), "out"), 0) << e.name;
        EXPECT_EQ(dir.read("out"), e.plain) << e.name;
    }
}

TEST(UnzipReads, TheReduceStreamsOfTheTests) {
    if (!on_path("unzip")) GTEST_SKIP() << "unzip is not installed: the streams are not compared with it";
    std::vector<zip_method> methods;
    for (unsigned factor = 1; factor <= 4; ++factor) {
        unpack_test::reduce_options o;
        o.factor = factor;
        methods.push_back({"reduce", static_cast<uint16_t>(1 + factor), {}, o});
    }
    bool unsupported = false;
    check_with_unzip(methods, unsupported);
    if (unsupported)
        GTEST_SKIP() << "this unzip reads no reduce (Debian builds it without: \"COPYRIGHT_CLEAN\" in unzip -v)";
}

// Files of every kind that matters to ARJ's methods.
std::map<std::string, std::string> arj_files() {
    std::string mostly_random = unpack_test::random_bytes(40000, 21);
    for (char& c : mostly_random) c = static_cast<char>(static_cast<uint8_t>(c) % 200);  // a little for Huffman
    return {
        {"ART.ANS", unpack_test::art_text(60000, 22)},
        {"EMPTY.TXT", ""},
        {"ONE.TXT", "x"},
        {"LARGE.BIN", unpack_test::art_text(150000, 23) + unpack_test::random_bytes(30000, 24) +
                          unpack_test::art_text(150000, 23)},
        {"NOISE.BIN", unpack_test::random_bytes(30000, 25)},
        {"MOSTLY.BIN", mostly_random},
        {"RUNS.BIN", std::string(70000, '\xdb') + std::string(300, '\0') + std::string(9000, ' ')},
    };
}

TEST(ArjPacks, EveryMethodReadInOnePassAndDecoded) {
    if (!on_path("arj")) GTEST_SKIP() << "arj is not installed: no packs to read";
    std::map<std::string, std::string> files = arj_files();
    e2e::fixture_dir dir;
    std::vector<std::string> names;
    for (const auto& [name, bytes] : files) {
        dir.write(name, bytes);
        names.push_back(name);
    }
    std::vector<std::string> packs = test_tools::arj_packs_of(names, dir.path(), "log");
    ASSERT_EQ(packs.size(), 5u) << "arj failed";
    for (unsigned m = 0; m <= 4; ++m) {
        const std::string& pack = packs[m];
        std::string bytes = dir.read(pack);
        std::span<const uint8_t> all = bytes_of(bytes);

        unpack::arj::scan_result found = unpack::arj::find_main_header(all, true);
        ASSERT_EQ(found.state, unpack::arj::scan_state::found) << pack;
        unpack::arj::header h;
        unpack::arj::read_result r = unpack::arj::read_header(all.subspan(found.at), h);
        ASSERT_EQ(r.state, unpack::arj::read_state::header);
        EXPECT_EQ(h.name, pack);
        EXPECT_EQ(h.type, static_cast<uint8_t>(unpack::arj::file_type::comment));
        size_t at = found.at + r.length;
        std::map<std::string, std::string> read;
        bool method_used = m == 0;
        for (;;) {
            r = unpack::arj::read_header(all.subspan(at), h);
            if (r.state != unpack::arj::read_state::header) break;
            at += r.length;
            ASSERT_LE(h.compressed_size, all.size() - at) << pack << " " << h.name;
            std::string stored = bytes.substr(at, h.compressed_size);
            at += h.compressed_size;
            std::string plain = stored;
            if (h.method != 0) {
                unpack::method how;
                ASSERT_TRUE(unpack::arj::decoder_method(h.method, how)) << pack << " " << h.name;
                plain = decoded(how, 0, stored, h.original_size);
                method_used = method_used || h.method == m;
            }
            EXPECT_EQ(h.crc, crc32(0, reinterpret_cast<const Bytef*>(plain.data()), static_cast<uInt>(plain.size())))
                << pack << " " << h.name;
            EXPECT_FALSE(h.encrypted());
            EXPECT_STREQ(unpack::arj::host_name(h.host_os), "UNIX");
            read[h.name] = plain;
        }
        EXPECT_EQ(r.state, unpack::arj::read_state::end) << pack << ": " << (r.why ? r.why : "");
        EXPECT_EQ(at + r.length, all.size()) << pack;
        EXPECT_TRUE(method_used) << pack << ": no entry in method " << m;
        ASSERT_EQ(read.size(), files.size()) << pack;
        for (const auto& [name, plain] : files) EXPECT_TRUE(read[name] == plain) << pack << " " << name;
    }
}

}  // namespace
}  // namespace qrb
