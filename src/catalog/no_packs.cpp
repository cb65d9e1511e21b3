// Until packs can be read, nothing is one.
#include "catalog/packs.h"

namespace qrb {

bool is_pack(std::string_view, std::span<const uint8_t>) { return false; }

std::unique_ptr<catalog> open_pack(const std::string& path, std::string& error) {
    error = "qrbview: " + path + ": packs cannot be read";
    return nullptr;
}

}  // namespace qrb
