/*
 * Checks the order in which catalog entries are shown: the description file, then folders, then
 * other files, with names compared without regard to case. The cases build entries through small
 * helpers and compare the resulting names.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog/catalog.h"

namespace qrb {
namespace {

struct order_case {
    const char* what;
    std::vector<catalog_entry> entries;
    std::vector<std::string> shown;
};

// These helpers vary only the name and the kind. The kind is given outright, so "inner.zip" can be
// a folder whatever its extension.
catalog_entry art(const char* name) { return {name, entry_kind::art, 0, {}}; }
catalog_entry text(const char* name) { return {name, entry_kind::text, 0, {}}; }
catalog_entry folder(const char* name) { return {name, entry_kind::folder, 0, {}}; }

std::vector<std::string> names_in_order(const std::vector<catalog_entry>& entries) {
    std::vector<std::string> out;
    // shown_order returns indexes into entries rather than the entries themselves.
    for (size_t i : shown_order(entries)) out.push_back(entries[i].name);
    return out;
}

TEST(ShownOrder, FileIdThenFoldersThenNames) {
    // Names equal but for case fall back to byte order, where capitals come first: "A.ans",
    // "a.ANS", "a.ans". The dot sorts before letters, which puts "ab.ans" ahead of "abc".
    const order_case cases[] = {
        {"empty", {}, {}},
        {"case-blind name order",
         {art("zz.ans"), art("B.ANS"), art("a.ans"), text("C.asc")},
         {"a.ans", "B.ANS", "C.asc", "zz.ans"}},
        {"the description first, in any case",
         {art("ABC.ANS"), text("File_Id.Diz"), text("aaa.nfo")},
         {"File_Id.Diz", "aaa.nfo", "ABC.ANS"}},
        {"folders before files",
         {art("a.ans"), folder("ZETA"), folder("inner.zip"), text("FILE_ID.DIZ")},
         {"FILE_ID.DIZ", "inner.zip", "ZETA", "a.ans"}},
        {"a folder named like the description is a folder",
         {art("b.ans"), folder("file_id.diz")},
         {"file_id.diz", "b.ans"}},
        {"names equal but for case keep a fixed order", {art("a.ANS"), art("A.ans"), art("a.ans")}, {"A.ans", "a.ANS", "a.ans"}},
        {"a name before its longer kin", {art("ab.ans"), art("a"), art("abc")}, {"a", "ab.ans", "abc"}},
    };
    for (const order_case& c : cases) EXPECT_EQ(names_in_order(c.entries), c.shown) << c.what;
}

}  // namespace
}  // namespace qrb
