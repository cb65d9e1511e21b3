#include "catalog/art_by_name.h"

#include <algorithm>
#include <cctype>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "catalog/catalog.h"
#include "catalog/packs.h"
#include "host/namedfile.h"

namespace qrb {
namespace {

// Enough of a file's start for every mark that is_pack looks for.
constexpr size_t head_size = 512;

bool regular_file(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool same_blind(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The entry of this name: the first spelt so, found as the listing goes;
// else, once it is whole, the only one spelt so without regard to case.
std::optional<size_t> find_entry(catalog& folder, std::string_view name) {
    const std::vector<catalog_entry>& entries = folder.entries();
    size_t looked = 0;
    for (bool more = true; more;) {
        more = folder.list_more(std::chrono::steady_clock::time_point::max());
        for (; looked < entries.size(); ++looked)
            if (entries[looked].name == name) return looked;
    }
    std::optional<size_t> blind;
    int blind_count = 0;
    for (size_t i = 0; i < entries.size(); ++i)
        if (same_blind(entries[i].name, name)) blind = i, ++blind_count;
    return blind_count == 1 ? blind : std::nullopt;
}

}  // namespace

bool is_pack_file(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    uint8_t head[head_size];
    ssize_t n = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? pread(fd, head, sizeof head, 0) : -1;
    close(fd);
    return n > 0 && is_pack(path, {head, static_cast<size_t>(n)});
}

pack_path split_pack_path(const std::string& name) {
    if (name == "-" || regular_file(name)) return {};
    for (size_t slash = name.rfind('/'); slash != std::string::npos && slash > 0;
         slash = name.rfind('/', slash - 1)) {
        std::string prefix = name.substr(0, slash);
        if (regular_file(prefix)) {
            if (is_pack_file(prefix)) return {prefix, name.substr(slash + 1)};
            return {};
        }
    }
    return {};
}

std::unique_ptr<art_source> open_art(const std::string& name, std::string& error) {
    pack_path where = split_pack_path(name);
    if (where.pack.empty()) return named_file::open(name, error);
    std::unique_ptr<catalog> folder = open_pack(where.pack, error);
    if (!folder) return nullptr;
    std::string_view rest = where.inside;
    auto fail = [&](const std::string& why) {
        error = "qrbview: cannot open " + printable_name(name) + ": " + why;
        return nullptr;
    };
    for (;;) {
        size_t slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (part.empty()) {
            if (rest.empty()) return fail("it names the pack, not an entry in it");
            continue;
        }
        std::optional<size_t> index = find_entry(*folder, part);
        if (!index) {
            std::string why = "no entry " + printable_name(std::string(part)) + " in " + folder->title();
            if (!folder->problem().empty()) why += " (" + folder->problem() + ")";
            return fail(why);
        }
        std::string why;
        if (folder->entries()[*index].kind == entry_kind::folder) {
            if (rest.empty()) return fail("it is a folder");
            folder = folder->open_folder(*index, why);
            if (!folder) return fail(why);
            continue;
        }
        if (!rest.empty()) return fail(printable_name(std::string(part)) + " is not a folder");
        std::unique_ptr<art_source> entry = folder->open_entry(*index, why);
        if (!entry) return fail(why);
        return entry;
    }
}

bool check_art(const std::string& name, std::string& error) {
    if (split_pack_path(name).pack.empty()) return named_file::check(name, error);
    return open_art(name, error) != nullptr;
}

}  // namespace qrb
