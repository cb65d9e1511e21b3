#include "catalog/art_names.h"

#include "catalog/folder_catalog.h"
#include "catalog/packs.h"

namespace qrb {

// As a folder tells its files by name, where there is nothing else to go
// by; and a pack inside the pack is a folder.
std::optional<entry_kind> kind_by_name(std::string_view name) {
    if (std::optional<entry_kind> kind = kind_of_file(name, {}, {}, 0)) return kind;
    if (is_pack(name, {})) return entry_kind::folder;
    return std::nullopt;
}

}  // namespace qrb
