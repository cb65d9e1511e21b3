#include "catalog/names_catalog.h"

#include <string_view>
#include <sys/stat.h>

#include "catalog/art_by_name.h"
#include "catalog/folder_catalog.h"
#include "catalog/open_catalog.h"
#include "host/namedfile.h"

namespace qrb {
namespace {

constexpr std::string_view program = "qrbview: ";

void drop_program(std::string& error) {
    if (error.starts_with(program)) error.erase(0, program.size());
}

}  // namespace

names_catalog::names_catalog(std::vector<std::string> names) : names_(std::move(names)) {
    for (const std::string& name : names_) {
        catalog_entry e;
        e.name = printable_name(name);
        struct stat st {};
        if (stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode)) e.size = static_cast<uint64_t>(st.st_size);
        e.kind = is_named_catalog(name) ? entry_kind::folder : kind_of_file(name, {}, {}, 0).value_or(entry_kind::art);
        entries_.push_back(std::move(e));
        title_ += (title_.empty() ? "" : " ") + printable_name(name);
    }
}

std::unique_ptr<catalog> names_catalog::open_folder(size_t index, std::string& error) {
    std::unique_ptr<catalog> inside = open_catalog(names_.at(index), error);
    if (!inside) drop_program(error);
    return inside;
}

std::unique_ptr<art_source> names_catalog::open_entry(size_t index, std::string& error) {
    std::unique_ptr<art_source> file = open_art(names_.at(index), error);
    if (!file) drop_program(error);
    return file;
}

}  // namespace qrb
