// Packs as catalogs: every format libarchive reads, listed from their
// directories and read entry by entry; sub-folders and packs inside packs;
// names, methods and damage that a pack from anywhere may bring.
#include <gtest/gtest.h>

#include <poll.h>

#include "app/art_loader.h"
#include "catalog/art_by_name.h"
#include "catalog/pack_bounds.h"
#include "catalog/pack_entry.h"
#include "catalog/packs.h"
#include "core/pack_files.h"
#include "core/pack_reading.h"
#include "core/sauce_record.h"
#include "e2e/fixture_dir.h"

namespace {

using namespace test_packs;
using e2e::fixture_dir;
using qrb::catalog;
using qrb::entry_kind;

// Writes the file into the folder and gives its path.
std::string put(const fixture_dir& dir, const std::string& name, const std::string& bytes) {
    // The name may lead into a sub-folder, as "real.zip/X.ANS" does further down; there the test
    // makes that folder first.
    dir.write(name, bytes);
    return dir.path() + "/" + name;
}


// "FILE_ID.DIZ text", "SUB/ folder", "X.ANS art": the list as shown.
std::vector<std::string> shown(catalog& c) {
    // The catalog fills in as it is listed, so the listing is finished before the order is worked
    // out. shown_order() gives indices into entries(), which itself keeps its own order; art is
    // the kind that gets no mark after its name.
    list_all(c);
    std::vector<std::string> out;
    for (size_t i : qrb::shown_order(c.entries())) {
        const qrb::catalog_entry& e = c.entries()[i];
        out.push_back(e.name + (e.kind == entry_kind::folder ? "/" : e.kind == entry_kind::text ? " text" : ""));
    }
    return out;
}

// Gives the position in entries(), which is what open_entry() and open_folder() take, and not the
// position in the list as shown. A missing name marks the test as failed but does not end it, and
// 0 is returned.
size_t index_of(catalog& c, const std::string& name) {
    list_all(c);
    for (size_t i = 0; i < c.entries().size(); ++i)
        if (c.entries()[i].name == name) return i;
    ADD_FAILURE() << "no " << name << " in " << c.title();
    return 0;
}


// Returns an empty string after a failed open, so a comparison in the calling test fails as well
// instead of the program crashing on a null source.
std::string entry_bytes(catalog& c, const std::string& name) {
    std::string error;
    std::unique_ptr<qrb::art_source> source = c.open_entry(index_of(c, name), error);
    EXPECT_TRUE(source) << error;
    return source ? read_all(*source) : "";
}

// GoogleTest's ASSERT macros work only in functions that return void, so this one records the
// failure with EXPECT and hands back the null pointer; callers follow it with their own
// ASSERT_TRUE.
std::unique_ptr<catalog> open(const std::string& path) {
    std::string error;
    std::unique_ptr<catalog> c = qrb::open_pack(path, error);
    EXPECT_TRUE(c) << error;
    return c;
}

const std::string art = "\x1b[1;31mHELLO\x1b[0m\r\n";
const std::string sub_art = "\x1b[44m sub \x1b[0m\r\n";
const std::string diz = "the pack of the month\r\n";

// One item of each sort a pack may hold: art, a folder with its own entry, art in that folder, two
// texts, and a program and an image. The last two are there to be left out, so no expected list
// contains them.
std::vector<pack_item> month_pack() {
    return {{"X.ANS", art}, {"SUB/", "", true}, {"SUB/Y.ANS", sub_art}, {"FILE_ID.DIZ", diz},
            {"PROGRAM.EXE", "MZ\x90"}, {"LOGO.GIF", "GIF89a"}, {"NOTES.NFO", "notes"}};
}

TEST(PackCatalog, EveryFormatListsArtAndTextAndReadsTheEntries) {
    fixture_dir dir;
    for (kind k : {kind::zip_stored, kind::zip_deflated, kind::seven_zip, kind::tar, kind::tar_gz, kind::tar_bz2,
                   kind::tar_xz, kind::tar_zstd, kind::iso}) {
        SCOPED_TRACE(extension(k));
        std::string path = put(dir, std::string("month.") + extension(k), make_pack(k, month_pack()));
        std::unique_ptr<catalog> pack = open(path);
        ASSERT_TRUE(pack);
        EXPECT_EQ(shown(*pack), (std::vector<std::string>{"FILE_ID.DIZ text", "SUB/", "NOTES.NFO text", "X.ANS"}));
        EXPECT_TRUE(pack->problem().empty()) << pack->problem();
        EXPECT_EQ(entry_bytes(*pack, "X.ANS"), art);
        EXPECT_EQ(entry_bytes(*pack, "FILE_ID.DIZ"), diz);
        EXPECT_EQ(pack->entries()[index_of(*pack, "X.ANS")].size, art.size());
        // What the summary line says of it: the two files of no kind shown,
        // and the size of every file at this level, listed or not.
        EXPECT_EQ(pack->tally().other, 2u);
        EXPECT_EQ(pack->tally().hidden, 0u);
        EXPECT_EQ(pack->tally().bytes, art.size() + diz.size() + 3 + 6 + 5);
        std::string error;
        std::unique_ptr<catalog> sub = pack->open_folder(index_of(*pack, "SUB"), error);
        ASSERT_TRUE(sub) << error;
        EXPECT_EQ(sub->title(), path + "/SUB");
        EXPECT_EQ(shown(*sub), std::vector<std::string>{"Y.ANS"});
        EXPECT_EQ(entry_bytes(*sub, "Y.ANS"), sub_art);
    }
}

// LHA, RAR and CAB, which libarchive reads but does not write, made by
// hand.
TEST(PackCatalog, LhaRarAndCabPacksMadeByHand) {
    fixture_dir dir;
    const std::vector<pack_item> items = {{"X.ANS", art}, {"FILE_ID.DIZ", diz}, {"GAME.EXE", "MZ"}};
    for (auto [name, bytes] : {std::pair{"old.lzh", make_lha(items)}, std::pair{"old.rar", make_rar(items)},
                               std::pair{"old.cab", make_cab(items)}}) {
        SCOPED_TRACE(name);
        std::unique_ptr<catalog> pack = open(put(dir, name, bytes));
        ASSERT_TRUE(pack);
        EXPECT_EQ(shown(*pack), (std::vector<std::string>{"FILE_ID.DIZ text", "X.ANS"}));
        EXPECT_TRUE(pack->problem().empty()) << pack->problem();
        EXPECT_EQ(entry_bytes(*pack, "X.ANS"), art);
    }
}

TEST(PackCatalog, IsPackByMarkOrByName) {
    // Views the characters as bytes without copying them. The heads are string_view literals
    // because several contain zero bytes: "MSCF\0\0\0\0"sv keeps all eight, whereas a plain C
    // string would end after four.
    auto head = [](std::string_view s) { return std::span(reinterpret_cast<const uint8_t*>(s.data()), s.size()); };
    struct check {
        const char* name;
        std::string_view head;
        bool pack;
    };
    using namespace std::string_view_literals;
    // Neither the name nor the first bytes settle it alone. A zip mark makes "a.bin" a pack, but a
    // gzip mark may wrap a single file, so it counts for "a.tgz" and not for "a.ans.gz". The other
    // way round, "art.zip" is refused when its bytes are plainly text.
    const check cases[] = {
        {"a.bin", "PK\x03\x04"sv, true},         {"a", "7z\xBC\xAF\x27\x1C"sv, true},
        {"a", "Rar!\x1A\x07\x00"sv, true},       {"a", "\x20\x00-lh5-"sv, true},
        {"a.tgz", "\x1F\x8B\x08"sv, true},       {"a.ans.gz", "\x1F\x8B\x08"sv, false},
        {"a.ans", "BZh91AY"sv, false},           {"art.zip", "\x1b[0mnot a zip"sv, false},
        {"a.iso", "\0\0\0\0"sv, true},            {"ENTRY.ZIP", ""sv, true},
        {"ENTRY.LZH", ""sv, true},               {"ENTRY.ANS", ""sv, false},
        {"x.tar.zst", ""sv, true},               {"x.txt", "hello"sv, false},
        {"OLD.ARJ", "\x60\xEA\x29\x00"sv, true},    {"a.cab", "MSCF\0\0\0\0"sv, true},
    };
    for (const check& c : cases) EXPECT_EQ(qrb::is_pack(c.name, head(c.head)), c.pack) << c.name;
}

// The inner pack is never written to disk by itself, so its listing and its art have to come out
// of the outer zip's entry. In the outer list it counts as a folder, which is why it stands before
// X.ANS.
TEST(PackCatalog, PacksInsidePacksAreFoldersReadFromTheOuterEntry) {
    fixture_dir dir;
    std::string inner = make_pack(kind::tar_gz, {{"IN.ANS", sub_art}});
    std::string path = put(dir, "outer.zip", make_pack(kind::zip_deflated, {{"X.ANS", art}, {"inner.tar.gz", inner}}));
    std::unique_ptr<catalog> pack = open(path);
    ASSERT_TRUE(pack);
    EXPECT_EQ(shown(*pack), (std::vector<std::string>{"inner.tar.gz/", "X.ANS"}));
    std::string error;
    std::unique_ptr<catalog> in = pack->open_folder(index_of(*pack, "inner.tar.gz"), error);
    ASSERT_TRUE(in) << error;
    EXPECT_EQ(in->title(), path + "/inner.tar.gz");
    EXPECT_EQ(shown(*in), std::vector<std::string>{"IN.ANS"});
    EXPECT_EQ(entry_bytes(*in, "IN.ANS"), sub_art);
}

// Packs one inside the other are opened to the depth bound, and the one
// below says why it is not; with the bound raised, a hundred deep read
// through all of them.
TEST(PackCatalog, NestedPacksOpenToTheDepthBound) {
    fixture_dir dir;
    constexpr int depth = 100;
    std::string path = put(dir, "deep.zip", nested_zip(depth, {"X.ANS", art}));
    auto descend = [&](int levels) {
        std::unique_ptr<catalog> folder = open(path);
        for (int level = 0; folder && level < levels; ++level) {
            std::string name = "in" + std::to_string(level) + ".zip";
            EXPECT_EQ(shown(*folder), std::vector<std::string>{name + "/"}) << level;
            std::string error;
            std::unique_ptr<catalog> inner = folder->open_folder(index_of(*folder, name), error);
            if (!inner) {
                EXPECT_EQ(level, qrb::bounds().depth);
                EXPECT_EQ(error, "a pack inside " + std::to_string(qrb::bounds().depth) +
                                     " packs is not opened (--pack-depth)");
                return level;
            }
            folder = std::move(inner);
        }
        if (folder) {
            EXPECT_EQ(shown(*folder), std::vector<std::string>{"X.ANS"});
            EXPECT_EQ(entry_bytes(*folder, "X.ANS"), art);
        }
        return levels;
    };
    EXPECT_EQ(descend(depth), 3);
    qrb::pack_bounds was = qrb::bounds();
    qrb::bounds().depth = 128;
    EXPECT_EQ(descend(depth), depth);
    qrb::bounds() = was;
}

// Names are data: control bytes, bytes that are not UTF-8, "..", and a
// leading "/" are shown as '?', so none reaches the terminal or the disk.
TEST(PackCatalog, HostileNamesAreShownWithQuestionMarks) {
    fixture_dir dir;
    std::string path = put(dir, "names.zip", make_pack(kind::zip_stored, {{"\x1b]0;owned\x07.ans", art},
                                                                          {"bad\xff\xfe.ans", art},
                                                                          {"../../up.ans", art},
                                                                          {"/etc/abs.ans", art},
                                                                          {"ok/./../x.ans", art},
                                                                          {"caf\xc3\xa9.ans", art}}));
    std::unique_ptr<catalog> pack = open(path);
    ASSERT_TRUE(pack);
    // A name without the UTF-8 flag is code page 437 (0xFE is ■, 0xFF a blank).
    EXPECT_EQ(shown(*pack), (std::vector<std::string>{"?/", "?etc/", "ok/", "?]0;owned?.ans", "bad \u25a0.ans",
                                                      "caf\xc3\xa9.ans"}));
    std::string error;
    std::unique_ptr<catalog> up = pack->open_folder(index_of(*pack, "?"), error);
    ASSERT_TRUE(up) << error;
    EXPECT_EQ(shown(*up), std::vector<std::string>{"?/"});
    std::unique_ptr<catalog> ok = pack->open_folder(index_of(*pack, "ok"), error);
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(shown(*ok), std::vector<std::string>{"?/"});
    EXPECT_EQ(entry_bytes(*pack, "?]0;owned?.ans"), art);
}

// Names beyond ASCII in every kind of pack, read with no locale set (as
// the program runs): UTF-8 names of a zip (its flag), a 7z (UTF-16) and a
// tar whole, a DOS RAR pack's bytes in code page 437; none dropped.
TEST(PackCatalog, NamesBeyondAsciiInEveryKind) {
    fixture_dir dir;
    const std::string greek = "\xcf\x84\xce\xb5\xcf\x87\xcf\x84.ans";  // τεχτ.ans
    const std::string sub = "\xc3\x9c" "ber/caf\xc3\xa9.ans";             // Über/café.ans
    for (kind k : {kind::zip_deflated, kind::seven_zip, kind::tar_gz}) {
        SCOPED_TRACE(extension(k));
        std::unique_ptr<catalog> pack =
            open(put(dir, std::string("names.") + extension(k), make_pack(k, {{greek, art}, {sub, sub_art}})));
        ASSERT_TRUE(pack);
        EXPECT_EQ(shown(*pack), (std::vector<std::string>{"\xc3\x9c" "ber/", greek}));
        EXPECT_EQ(entry_bytes(*pack, greek), art);
        std::string error;
        std::unique_ptr<catalog> in = pack->open_folder(index_of(*pack, "\xc3\x9c" "ber"), error);
        ASSERT_TRUE(in) << error;
        EXPECT_EQ(shown(*in), std::vector<std::string>{"caf\xc3\xa9.ans"});
    }
    std::unique_ptr<catalog> dos = open(put(dir, "dos.rar", make_rar({{"M\x81LLER.ANS", art}})));
    ASSERT_TRUE(dos);
    EXPECT_EQ(shown(*dos), std::vector<std::string>{"M\xc3\xbcLLER.ANS"});
}

// Entries of a method that is not read, or encrypted, say why in the
// list, and opening them says it again.
TEST(PackCatalog, UnreadableEntriesSayWhy) {
    fixture_dir dir;
    std::string stored = make_pack(kind::zip_stored, {{"OLD.ANS", art}, {"OLDER.ANS", art}, {"NEW.ANS", art}});
    std::string old = with_zip_method(with_zip_method(stored, 0, 12), 1, 98);
    struct check {
        std::string pack, entry, reason;
    };
    const check cases[] = {
        {put(dir, "old.zip", old), "OLD.ANS", "compressed by bzip2 (method 12), which this program does not read"},
        {put(dir, "old.zip", old), "OLDER.ANS", "compressed by PPMd (method 98), which this program does not read"},
        {put(dir, "secret.zip", make_pack(kind::zip_encrypted, {{"HIDDEN.ANS", art}})), "HIDDEN.ANS", "encrypted"},
    };
    for (const check& c : cases) {
        SCOPED_TRACE(c.entry);
        std::unique_ptr<catalog> pack = open(c.pack);
        ASSERT_TRUE(pack);
        size_t i = index_of(*pack, c.entry);
        EXPECT_EQ(pack->entries()[i].problem, c.reason);
        std::string error;
        EXPECT_FALSE(pack->open_entry(i, error));
        EXPECT_EQ(error, c.entry + ": " + c.reason);
    }
    std::unique_ptr<catalog> pack = open(cases[0].pack);
    EXPECT_EQ(entry_bytes(*pack, "NEW.ANS"), art);
    EXPECT_EQ(pack->entries()[index_of(*pack, "NEW.ANS")].problem, "");
}

// A pack cut short or spoilt lists what could be read, and says where it
// stopped.
TEST(PackCatalog, DamagedPacksListWhatCanBeRead) {
    fixture_dir dir;
    std::vector<pack_item> items;
    uint32_t seed = 1;
    for (int i = 0; i < 40; ++i) {
        std::string noise(8192, '\0');
        // Pseudo-random bytes from a fixed seed hardly compress, so each entry takes up about 8 KB
        // of the pack and half a pack holds a good part of the 40 entries. The unsigned arithmetic
        // wraps at 32 bits, and the top byte is used. The same seed gives the same packs in each
        // run.
        for (char& c : noise) c = static_cast<char>((seed = seed * 1103515245 + 12345) >> 24);
        items.push_back({"ART" + std::to_string(10 + i) + ".ANS", noise});
    }
    std::string zip = make_pack(kind::zip_deflated, items);
    std::string tgz = make_pack(kind::tar_gz, items);
    std::string spoilt = zip;
    // Overwrites 64 bytes in the middle. Below, only the first three quarters of this pack are
    // kept, so the damage lies inside the kept part and the zip's directory, which stands at the
    // end, is gone.
    for (size_t i = spoilt.size() / 2; i < spoilt.size() / 2 + 64; ++i) spoilt[i] = '\x55';
    for (auto [name, bytes] : {std::pair{"cut.zip", zip.substr(0, zip.size() / 2)},
                               std::pair{"cut.tar.gz", tgz.substr(0, tgz.size() / 2)},
                               std::pair{"spoilt.zip", spoilt.substr(0, spoilt.size() * 3 / 4)}}) {
        SCOPED_TRACE(name);
        std::unique_ptr<catalog> pack = open(put(dir, name, bytes));
        ASSERT_TRUE(pack);
        list_all(*pack);
        // The exact count depends on where the cut falls, so only the range is checked: more than
        // 3 entries and fewer than all 40. The first entry lies well before the damage and must
        // read back whole.
        EXPECT_GT(pack->entries().size(), 3u);
        EXPECT_LT(pack->entries().size(), items.size());
        EXPECT_NE(pack->problem().find("the listing stopped after"), std::string::npos) << pack->problem();
        EXPECT_EQ(entry_bytes(*pack, "ART10.ANS"), items[0].bytes);
    }
    // Four bytes of zip mark are enough for the pack to open; the trouble appears only in the
    // listing, which ends with no entries and says so. The text file after it has no mark at all,
    // and opening it fails at once with libarchive's own message.
    std::unique_ptr<catalog> bare = open(put(dir, "bare.zip", "PK\x03\x04"));
    ASSERT_TRUE(bare);
    list_all(*bare);
    EXPECT_TRUE(bare->entries().empty());
    EXPECT_NE(bare->problem().find("the listing stopped after 0 entries"), std::string::npos) << bare->problem();
    std::string error;
    std::string text = put(dir, "text.zip", "\x1b[1mnot a pack at all\r\n");
    EXPECT_FALSE(qrb::open_pack(text, error));
    EXPECT_EQ(error, "qrbview: " + text + ": Unrecognized archive format");
}

// A decompression bomb is read as a huge file is: up to the row bound,
// then no more.
TEST(PackCatalog, BombStopsAtTheRowBound) {
    fixture_dir dir;
    std::string rows;
    // 32 << 20 is 33,554,432 rows of two bytes, 64 MiB of text that deflate shrinks to a small
    // fraction.
    for (int i = 0; i < (32 << 20); ++i) rows += "X\n";
    std::unique_ptr<catalog> pack = open(put(dir, "bomb.zip", make_pack(kind::zip_deflated, {{"BOMB.ANS", rows}})));
    ASSERT_TRUE(pack);
    std::string error;
    std::unique_ptr<qrb::art_source> source = pack->open_entry(index_of(*pack, "BOMB.ANS"), error);
    ASSERT_TRUE(source) << error;
    qrb::app::art_loader loader(std::move(source), std::nullopt);
    // The loader works in steps and reports "waiting" when its source has nothing ready; only then
    // does the loop sleep on the descriptor.
    for (auto p = loader.step(); p != qrb::app::art_loader::progress::done; p = loader.step())
        if (p == qrb::app::art_loader::progress::waiting) {
            struct pollfd in = {loader.fd(), POLLIN, 0};
            poll(&in, 1, -1);
        }
    EXPECT_TRUE(loader.art().truncated());
    // A hundredth of the text is 671,088 bytes. Staying below it shows that the loader stopped
    // asking for data at its bound, and did not read everything and throw the rest away.
    EXPECT_LT(loader.fed(), rows.size() / 100);
}

// A hundred thousand entries: listed a part at a time, so that a caller
// gets its keys between the parts, and all of them in the end. The
// sub-folder's catalog shares the listing, which is whole by then: all of
// it is there to be taken at once, and a call whose time is up takes a
// part.
TEST(PackCatalog, AHundredThousandEntriesListedInParts) {
    fixture_dir dir;
    std::vector<pack_item> items;
    // Counting from 100000 keeps all the names at six digits, A100000 to A199999.
    for (int i = 0; i < 100000; ++i) items.push_back({"SUB/A" + std::to_string(100000 + i) + ".ANS", "x"});
    std::unique_ptr<catalog> pack = open(put(dir, "many.zip", make_pack(kind::zip_stored, items)));
    ASSERT_TRUE(pack);
    EXPECT_EQ(shown(*pack), std::vector<std::string>{"SUB/"});
    std::string error;
    std::unique_ptr<catalog> sub = pack->open_folder(index_of(*pack, "SUB"), error);
    ASSERT_TRUE(sub) << error;
    // The deadline has already passed, yet the call must still take some entries, or a caller with
    // no time to spare would never get to the end. It returns true because more are left, and the
    // count afterwards lies between none and all.
    EXPECT_TRUE(sub->list_more(std::chrono::steady_clock::now() - std::chrono::seconds(1)));
    EXPECT_GT(sub->entries().size(), 0u);
    EXPECT_LT(sub->entries().size(), items.size());
    list_all(*sub);
    EXPECT_EQ(sub->entries().size(), items.size());
    // The last entry added, so the read has to reach the far end of the pack.
    EXPECT_EQ(entry_bytes(*sub, "A199999.ANS"), "x");
}

// PACK/NAME as the archive site writes it, through sub-folders and packs
// inside packs, for any entry; a name as spelt before one in another case;
// a plain file of that name comes first.
TEST(PackCatalog, ArtByNameOpensEntriesOfPacks) {
    fixture_dir dir;
    std::string inner = make_pack(kind::zip_deflated, {{"IN.ANS", sub_art}});
    const std::string lower = "\x1b[32mlower\r\n", doc = "a document\r\n";
    put(dir, "pack.zip", make_pack(kind::zip_deflated, {{"X.ANS", art}, {"SUB/Y.ANS", sub_art}, {"inner.zip", inner},
                                                         {"secret.ans", art}, {"x.ans", lower}, {"4MAP.DOC", doc},
                                                         {"SUB/SETUP.EXE", "MZ"}}));
    std::string p = dir.path() + "/pack.zip";
    struct check {
        std::string name, bytes, error;
    };
    const check cases[] = {
        // As spelt first: each of two names that differ in case opens its own.
        {p + "/X.ANS", art, ""},
        {p + "/x.ans", lower, ""},
        {p + "/X.Ans", "", "qrbview: cannot open " + p + "/X.Ans: no entry X.Ans in " + p},
        {p + "/Secret.ANS", art, ""},
        // Any entry, art or not, as a file of that name would be.
        {p + "/4MAP.DOC", doc, ""},
        {p + "/4map.doc", doc, ""},
        {p + "/SUB/SETUP.EXE", "MZ", ""},
        {p + "/SUB/Y.ANS", sub_art, ""},
        {p + "//SUB/Y.ANS", sub_art, ""},
        {p + "/inner.zip/IN.ANS", sub_art, ""},
        {p + "/NOPE.ANS", "", "qrbview: cannot open " + p + "/NOPE.ANS: no entry NOPE.ANS in " + p},
        {p + "/SUB", "", "qrbview: cannot open " + p + "/SUB: it is a folder"},
        {p + "/X.ANS/Z.ANS", "", "qrbview: cannot open " + p + "/X.ANS/Z.ANS: X.ANS is not a folder"},
        {p + "/", "", "qrbview: cannot open " + p + "/: it names the pack, not an entry in it"},
    };
    // An entry left out of the list that cannot be read says why, as one
    // listed does.
    std::string secret = put(dir, "secret.zip", make_pack(kind::zip_encrypted, {{"HIDDEN.DOC", "words"}}));
    std::vector<check> all(std::begin(cases), std::end(cases));
    all.push_back({secret + "/HIDDEN.DOC", "", "qrbview: cannot open " + secret + "/HIDDEN.DOC: HIDDEN.DOC: encrypted"});
    for (const check& c : all) {
        SCOPED_TRACE(c.name);
        std::string error;
        std::unique_ptr<qrb::art_source> source = qrb::open_art(c.name, error);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(source ? read_all(*source) : "", c.bytes);
        EXPECT_EQ(qrb::check_art(c.name, error), c.error.empty());
    }
    // A file whose name looks like an entry's is that file.
    dir.make_subdir("real.zip");
    put(dir, "real.zip/X.ANS", "plain");
    std::string error;
    std::unique_ptr<qrb::art_source> plain = qrb::open_art(dir.path() + "/real.zip/X.ANS", error);
    ASSERT_TRUE(plain) << error;
    EXPECT_EQ(read_all(*plain), "plain");
    EXPECT_EQ(qrb::split_pack_path(p + "/SUB/Y.ANS").pack, p);
    EXPECT_EQ(qrb::split_pack_path(p + "/SUB/Y.ANS").inside, "SUB/Y.ANS");
}

// The SAUCE record at an entry's end, and its size, are known before its
// first byte is handed out, as for a file; the art ends where the record
// starts. An entry too large to be read through first gives its record at
// its end, as standard input does.
TEST(PackCatalog, RecordAtTheEntrysEndKnownFirst) {
    fixture_dir dir;
    fixture::sauce_fields fields;
    fields.title = "The title";
    std::string body = art + fixture::sauce_bytes(fields);
    std::string large = std::string(qrb::entry_read_first + 5000, 'x') + fixture::sauce_bytes(fields);
    for (kind k : {kind::zip_deflated, kind::seven_zip}) {
        SCOPED_TRACE(extension(k));
        std::unique_ptr<catalog> pack =
            open(put(dir, std::string("rec.") + extension(k), make_pack(k, {{"R.ANS", body}, {"L.ANS", large}})));
        ASSERT_TRUE(pack);
        std::string error;
        std::unique_ptr<qrb::art_source> source = pack->open_entry(index_of(*pack, "R.ANS"), error);
        ASSERT_TRUE(source) << error;
        while (source->facts_pending()) {
            struct pollfd in = {source->fd(), POLLIN, 0};
            poll(&in, 1, -1);
        }
        EXPECT_FALSE(source->record_at_end());
        ASSERT_TRUE(source->record());
        EXPECT_EQ(source->record()->title, "The title");
        EXPECT_EQ(read_all(*source), art);
        std::unique_ptr<qrb::art_source> big = pack->open_entry(index_of(*pack, "L.ANS"), error);
        ASSERT_TRUE(big) << error;
        while (big->facts_pending()) {
            struct pollfd in = {big->fd(), POLLIN, 0};
            poll(&in, 1, -1);
        }
        EXPECT_TRUE(big->record_at_end());
        EXPECT_FALSE(big->record());
        EXPECT_EQ(read_all(*big).size(), large.size());
        ASSERT_TRUE(big->record());
        EXPECT_EQ(big->record()->title, "The title");
        EXPECT_EQ(big->problem(), "") << "read to its end, as it should be";
    }
}

}  // namespace
