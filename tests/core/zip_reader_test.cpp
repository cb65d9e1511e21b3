// The zip reader on packs made byte by byte: names in every encoding a
// packer wrote, every layout of the records (data descriptors, zip64,
// bytes before the pack, no directory), and the entries it cannot read.
#include <gtest/gtest.h>

// The tables name only the fields that differ from an entry's defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <poll.h>

#include "catalog/packs.h"
#include "catalog/pack_names.h"
#include "core/pack_reading.h"
#include "core/zip_writer.h"
#include "e2e/fixture_dir.h"

namespace {

using e2e::fixture_dir;
using qrb::catalog;
using test_packs::list_all;
using test_packs::read_all;
using test_zip::entry;
using test_zip::make_zip;


std::vector<std::string> names(catalog& c) {
    list_all(c);
    std::vector<std::string> out;
    for (const qrb::catalog_entry& e : c.entries()) out.push_back(e.name);
    return out;
}


std::unique_ptr<catalog> open_bytes(const fixture_dir& dir, const std::string& bytes) {
    dir.write("t.zip", bytes);
    std::string error;
    std::unique_ptr<catalog> c = qrb::open_pack(dir.path() + "/t.zip", error);
    EXPECT_TRUE(c) << error;
    return c;
}

const std::string art = "\x1b[1;31mHELLO\x1b[0m\r\n";
constexpr uint16_t utf8_flag = 1 << 11;
constexpr uint16_t made_on_unix = 0x0314;

// Each entry's time, from its DOS date and time: when it was last changed,
// for the list's order by date.
TEST(ZipReader, TimesFromTheirDosDateAndTime) {
    fixture_dir dir;
    // 2001-03-15 10:20:30, and 1999-12-31 23:59:58.
    constexpr uint16_t march = (21 << 9) | (3 << 5) | 15, then = (10 << 11) | (20 << 5) | 15;
    constexpr uint16_t new_year = (19 << 9) | (12 << 5) | 31, last = (23 << 11) | (59 << 5) | 29;
    std::unique_ptr<catalog> pack =
        open_bytes(dir, make_zip({{.name = "A.ANS", .bytes = art, .dos_date = march, .dos_time = then},
                                  {.name = "B.ANS", .bytes = art, .dos_date = new_year, .dos_time = last},
                                  {.name = "C.ANS", .bytes = art, .dos_date = 0, .dos_time = 0}}));
    ASSERT_TRUE(pack);
    list_all(*pack);
    ASSERT_EQ(pack->entries().size(), 3u);
    EXPECT_EQ(pack->entries()[0].mtime, 984651630);
    EXPECT_EQ(pack->entries()[1].mtime, 946684798);
    EXPECT_EQ(pack->entries()[2].mtime, 0);  // no date
}

// Each name as the listing shows it, in the code page of names given.
TEST(ZipReader, NamesInEveryEncodingShownAsTheirLetters) {
    fixture_dir dir;
    struct check {
        const char* what;
        entry e;
        int codepage;
        std::string shown;
    };
    const check cases[] = {
        {"UTF-8 flag", {.name = "\xc3\x84rger.ans", .flags = utf8_flag}, 437, "\u00c4rger.ans"},
        {"UTF-8 flag, in code page 866 too", {.name = "\xc3\x84rger.ans", .flags = utf8_flag}, 866, "\u00c4rger.ans"},
        {"code page 437 from DOS", {.name = "M\x81LLER.ANS"}, 437, "M\u00fcLLER.ANS"},
        {"box and shade bytes", {.name = "\xb0\xb1\xb2.ANS"}, 437, "\u2591\u2592\u2593.ANS"},
        {"code page 866", {.name = "\x8f\xe0\xa8\xa2\xa5\xe2.ANS"}, 866, "\u041f\u0440\u0438\u0432\u0435\u0442.ANS"},
        {"code page 932 (Shift-JIS)", {.name = "\x83\x65\x83\x58\x83\x67.ANS"}, 932, "\u30c6\u30b9\u30c8.ANS"},
        {"Unicode path field", {.name = "M\x81LLER.ANS", .unicode_path = "M\xc3\xbcller.ans"}, 437, "M\u00fcller.ans"},
        {"Unicode path field of other bytes",
         {.name = "M\x81LLER.ANS", .unicode_path = "other.ans", .unicode_crc_wrong = true}, 437, "M\u00fcLLER.ANS"},
        {"UTF-8 from Unix without the flag", {.name = "caf\xc3\xa9.ans", .made_by = made_on_unix}, 437, "caf\u00e9.ans"},
        // A byte that starts no UTF-8 sequence, before bytes that would
        // follow one: code page 437 after all.
        {"from Unix, bytes that are not UTF-8", {.name = "\x80\x80\x80\x80\x80\x80.ans", .made_by = made_on_unix}, 437,
         "\u00c7\u00c7\u00c7\u00c7\u00c7\u00c7.ans"},
        {"from Unix, a lead of no sequence", {.name = "\xf8\x80\x80\x80\x80.ans", .made_by = made_on_unix}, 437,
         "\u00b0\u00c7\u00c7\u00c7\u00c7.ans"},
        {"UTF-8 flag on bytes that are not", {.name = "bad\xff.ans", .flags = utf8_flag}, 437, "bad?.ans"},
        {"a control byte", {.name = "a\x1b[2J.ans"}, 437, "a?[2J.ans"},
    };
    for (const check& c : cases) {
        SCOPED_TRACE(c.what);
        qrb::set_name_codepage(c.codepage);
        entry e = c.e;
        e.bytes = art;
        std::unique_ptr<catalog> pack = open_bytes(dir, make_zip({e}));
        ASSERT_TRUE(pack);
        EXPECT_EQ(names(*pack), std::vector<std::string>{c.shown});
        std::string error;
        std::unique_ptr<qrb::art_source> source = pack->open_entry(0, error);
        ASSERT_TRUE(source) << error;
        EXPECT_EQ(read_all(*source), art);
    }
    qrb::set_name_codepage(437);
}

// A directory that ends before the count its end record gives, and one
// spoilt in the middle, each list what comes before and say which.
TEST(ZipReader, ADirectoryShortOrSpoiltSaysWhich) {
    fixture_dir dir;
    const std::string zip = make_zip({{.name = "A.ANS", .bytes = art}, {.name = "B.ANS", .bytes = art}});
    const size_t end = zip.rfind(std::string("PK\x05\x06", 4));
    ASSERT_NE(end, std::string::npos);
    std::string more = zip;
    more[end + 8] = more[end + 10] = 3;  // three entries, on this disk and in all
    std::string spoilt = zip;
    spoilt[zip.rfind(std::string("PK\x01\x02", 4)) + 2] = 'x';  // the second entry's record
    struct check {
        const char* what;
        std::string zip;
        std::vector<std::string> listed;
        std::string problem;
    };
    const check cases[] = {
        {"fewer entries than it says", more, {"A.ANS", "B.ANS"},
         "the listing stopped after 2 entries (the last B.ANS): its directory lists fewer entries than it says"},
        {"a record spoilt", spoilt, {"A.ANS"}, "the listing stopped after 1 entry (the last A.ANS): its directory is damaged"},
    };
    for (const check& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<catalog> pack = open_bytes(dir, c.zip);
        ASSERT_TRUE(pack);
        EXPECT_EQ(names(*pack), c.listed);
        EXPECT_EQ(pack->problem(), c.problem);
    }
}

// Every layout of the records reads the same entries, whole.
TEST(ZipReader, EveryLayoutReadsTheSameEntries) {
    fixture_dir dir;
    std::string big;
    for (int i = 0; i < 20000; ++i) big += "\x1b[" + std::to_string(30 + i % 8) + "mrow " + std::to_string(i) + "\r\n";
    struct check {
        const char* what;
        std::vector<entry> entries;
        test_zip::options how;
    };
    auto both = [&](bool descriptor) {
        return std::vector<entry>{{.name = "A.ANS", .bytes = art, .method = 0, .descriptor = descriptor},
                                  {.name = "SUB/B.ANS", .bytes = big, .method = 8, .descriptor = descriptor}};
    };
    const check cases[] = {
        {"plain", both(false), {}},
        {"data descriptors", both(true), {}},
        {"zip64", both(false), {.zip64 = true}},
        {"zip64 and data descriptors", both(true), {.zip64 = true}},
        {"a program before the pack", both(false), {.prefix = std::string(5000, 'M')}},
        {"zip64 after a program", both(false), {.zip64 = true, .prefix = "MZ" + std::string(300, '\0')}},
        {"no directory", both(false), {.no_directory = true}},
        {"no directory, sizes after the bytes", both(true), {.no_directory = true}},
        {"a directory without its end", both(false), {.no_end = true}},
    };
    for (const check& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<catalog> pack = open_bytes(dir, make_zip(c.entries, c.how));
        ASSERT_TRUE(pack);
        EXPECT_EQ(names(*pack), (std::vector<std::string>{"A.ANS", "SUB"}));
        EXPECT_EQ(pack->problem(), c.how.no_directory ? "the listing stopped after 2 entries (the last SUB/B.ANS): "
                                                        "it is cut short"
                                   : c.how.no_end   ? "the listing stopped after 2 entries (the last SUB/B.ANS): "
                                                      "its directory's end is missing"
                                                    : "");
        std::string error;
        std::unique_ptr<qrb::art_source> a = pack->open_entry(0, error);
        ASSERT_TRUE(a) << error;
        EXPECT_EQ(read_all(*a), art);
        std::unique_ptr<catalog> sub = pack->open_folder(1, error);
        ASSERT_TRUE(sub) << error;
        ASSERT_EQ(names(*sub), std::vector<std::string>{"B.ANS"});
        EXPECT_EQ(sub->entries()[0].size, big.size());
        std::unique_ptr<qrb::art_source> b = sub->open_entry(0, error);
        ASSERT_TRUE(b) << error;
        std::string problem;
        EXPECT_EQ(read_all(*b, &problem), big);
        EXPECT_EQ(problem, "");
    }
}

// A pack inside a pack too large to be kept in memory once decompressed:
// read again from its start for what lies before the part kept, its
// entries whole wherever they lie in it.
TEST(ZipReader, ALargePackInsideIsReadAgainAsNeeded) {
    fixture_dir dir;
    std::string big;
    uint32_t seed = 7;
    while (big.size() < (18u << 20)) {
        seed = seed * 1103515245 + 12345;
        big += "\x1b[" + std::to_string(30 + (seed >> 16) % 8) + "mrow " + std::to_string(seed % 100000) + "\r\n";
    }
    std::string inner = make_zip({{.name = "FIRST.ANS", .bytes = art},
                                  {.name = "BIG.ANS", .bytes = big},
                                  {.name = "LAST.ANS", .bytes = art + "the last\r\n"}});
    std::unique_ptr<catalog> pack = open_bytes(dir, make_zip({{.name = "INNER.ZIP", .bytes = inner, .method = 8}}));
    ASSERT_TRUE(pack);
    ASSERT_EQ(names(*pack), std::vector<std::string>{"INNER.ZIP"});
    std::string error;
    std::unique_ptr<catalog> in = pack->open_folder(0, error);
    ASSERT_TRUE(in) << error;
    EXPECT_EQ(names(*in), (std::vector<std::string>{"FIRST.ANS", "BIG.ANS", "LAST.ANS"}));
    for (size_t i : {size_t{2}, size_t{0}, size_t{1}, size_t{0}}) {
        std::unique_ptr<qrb::art_source> source = in->open_entry(i, error);
        ASSERT_TRUE(source) << error;
        std::string problem;
        std::string bytes = read_all(*source, &problem);
        EXPECT_EQ(problem, "");
        EXPECT_TRUE(bytes == (i == 0 ? art : i == 1 ? big : art + "the last\r\n")) << i << ": " << bytes.size();
    }
}

// What cannot be read is listed with the reason; damage found while
// reading stops the entry with it.
TEST(ZipReader, EntriesThatCannotBeReadSayWhy) {
    fixture_dir dir;
    std::string packed = test_zip::deflate_raw(art);
    std::string spoilt = packed;
    spoilt[spoilt.size() / 2] = static_cast<char>(spoilt[spoilt.size() / 2] ^ 0x55);
    struct check {
        const char* what;
        entry e;
        std::string listed;  // the problem in the list
        std::string read;    // the problem once read
    };
    const check cases[] = {
        {"encrypted", {.name = "X.ANS", .bytes = art, .flags = 1}, "encrypted", ""},
        {"bzip2", {.name = "X.ANS", .bytes = art, .method = 12, .packed = "BZh9"},
         "compressed by bzip2 (method 12), which this program does not read", ""},
        {"deflate64", {.name = "X.ANS", .bytes = art, .method = 9, .packed = "x"},
         "compressed by deflate64 (method 9), which this program does not read", ""},
        {"an unknown method", {.name = "X.ANS", .bytes = art, .method = 77, .packed = "x"},
         "compressed by method 77, which this program does not read", ""},
        {"deflated bytes damaged", {.name = "X.ANS", .bytes = art, .method = 8}, "", "damaged"},
        {"its header not where the directory says", {.name = "X.ANS", .bytes = art}, "", "moved"},
    };
    for (const check& c : cases) {
        SCOPED_TRACE(c.what);
        std::string zip = make_zip({c.e});
        if (c.read == "damaged") zip.replace(zip.find(packed), packed.size(), spoilt);
        if (c.read == "moved") zip[zip.find("PK\x01\x02") + 42] = 1;  // the local header's offset, off by one
        std::unique_ptr<catalog> pack = open_bytes(dir, zip);
        ASSERT_TRUE(pack);
        list_all(*pack);
        ASSERT_EQ(pack->entries().size(), 1u);
        EXPECT_EQ(pack->entries()[0].problem, c.listed);
        std::string error;
        std::unique_ptr<qrb::art_source> source = pack->open_entry(0, error);
        EXPECT_EQ(source == nullptr, !c.listed.empty()) << error;
        if (!source) continue;
        if (c.read == "moved") {
            std::string problem;
            EXPECT_EQ(read_all(*source, &problem), "");
            EXPECT_EQ(problem, "its header is not where the directory says");
            continue;
        }
        std::string problem;
        read_all(*source, &problem);
        EXPECT_NE(problem.find(c.read), std::string::npos) << problem;
    }
}

}  // namespace
