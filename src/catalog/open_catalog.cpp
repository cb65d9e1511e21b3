#include "catalog/open_catalog.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "catalog/art_by_name.h"
#include "catalog/folder_catalog.h"
#include "catalog/packs.h"
#include "host/namedfile.h"

namespace qrb {
namespace {

bool is_folder(std::string_view, const struct stat& status, std::span<const uint8_t>) {
    return S_ISDIR(status.st_mode);
}

bool is_pack_file(std::string_view name, const struct stat& status, std::span<const uint8_t> head) {
    return S_ISREG(status.st_mode) && is_pack(name, head);
}

std::unique_ptr<catalog> open_folder(const std::string& path, std::string& error) {
    return folder_catalog::open(path, error);
}

struct catalog_kind {
    bool (*holds)(std::string_view name, const struct stat& status, std::span<const uint8_t> head);
    std::unique_ptr<catalog> (*open)(const std::string& path, std::string& error);
};

// Each kind of catalog, looked at in this order.
constexpr catalog_kind kinds[] = {
    {is_folder, open_folder},
    {is_pack_file, open_pack},
};

const catalog_kind* kind_at(const std::string& path) {
    struct stat status {};
    uint8_t head[catalog_head_size];
    size_t got = 0;
    if (!look_at(path, status, head, got)) return nullptr;
    for (const catalog_kind& kind : kinds)
        if (kind.holds(path, status, std::span<const uint8_t>(head, got))) return &kind;
    return nullptr;
}

}  // namespace

bool look_at(const std::string& path, struct stat& status, uint8_t (&head)[catalog_head_size], size_t& got) {
    got = 0;
    if (stat(path.c_str(), &status) != 0) return false;
    if (!S_ISREG(status.st_mode)) return true;
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return true;
    ssize_t n = pread(fd, head, sizeof head, 0);
    if (n > 0) got = static_cast<size_t>(n);
    close(fd);
    return true;
}

bool holds_catalog(std::string_view name, const struct stat& status, std::span<const uint8_t> head) {
    for (const catalog_kind& kind : kinds)
        if (kind.holds(name, status, head)) return true;
    return false;
}

bool is_catalog(const std::string& path) { return kind_at(path) != nullptr; }

bool is_named_catalog(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        // A folder inside a pack: an art or text name is taken for an entry.
        if (kind_of_file(path, {}, {}, 0) || split_pack_path(path).pack.empty()) return false;
        std::string error;
        return open_pack_folder(path, error) != nullptr;
    }
    if (S_ISDIR(status.st_mode)) return true;
    return S_ISREG(status.st_mode) && !kind_of_file(path, {}, {}, 0) && is_catalog(path);
}

std::unique_ptr<catalog> open_catalog(const std::string& path, std::string& error) {
    const catalog_kind* kind = kind_at(path);
    if (kind == nullptr && !split_pack_path(path).pack.empty()) return open_pack_folder(path, error);
    if (kind == nullptr) {
        error = "qrbview: " + printable_name(path) + " is neither a folder nor a pack";
        return nullptr;
    }
    return kind->open(path, error);
}

}  // namespace qrb
