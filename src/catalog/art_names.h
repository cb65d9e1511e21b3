// What an entry of a pack is, from its name alone (a pack's directory
// gives nothing else before the entry is read): art by the extensions of
// the format table and the scene's other names for ANSI, text by the
// names of the scene's descriptions and notes, a pack inside the pack as
// a folder. Every other entry (a program, a picture of another kind) is
// none of them and is left out of the list.
#pragma once

#include <optional>
#include <string_view>

#include "catalog/catalog.h"

namespace qrb {

std::optional<entry_kind> kind_by_name(std::string_view name);

}  // namespace qrb
