#include "catalog/art_names.h"

#include <array>

#include "catalog/packs.h"
#include "formats/formats.h"

namespace qrb {
namespace {

// ANSI under the scene's other names, besides the format table's own.
constexpr std::array<std::string_view, 3> more_art = {"ice", "qrb", "cia"};
constexpr std::array<std::string_view, 6> text = {"diz", "nfo", "txt", "asc", "me", "1st"};

}  // namespace

std::optional<entry_kind> kind_by_name(std::string_view name) {
    std::string ext = lower_extension(name);
    if (ext.empty()) return std::nullopt;
    for (std::string_view t : text)
        if (ext == t) return entry_kind::text;
    for (std::string_view a : more_art)
        if (ext == a) return entry_kind::art;
    if (format_by_extension(name) != nullptr) return entry_kind::art;
    if (is_pack(name, {})) return entry_kind::folder;
    return std::nullopt;
}

}  // namespace qrb
