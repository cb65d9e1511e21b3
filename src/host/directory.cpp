#include "host/directory.h"

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qrb {
namespace {

// "*.qrb" matches a name that ends in ".qrb" in any case and is more than
// the extension; hidden names (a leading dot) never match.
bool matches(const char* name, const char* pattern) {
    const char* extension = std::strchr(pattern, '.');
    if (extension == nullptr || name[0] == '.') return false;
    size_t length = std::strlen(name), ext_length = std::strlen(extension);
    return length > ext_length && strcasecmp(name + length - ext_length, extension) == 0;
}

}  // namespace

directory::~directory() {
    if (dirfd_ >= 0) close(dirfd_);
}

bool directory::open() {
    dirfd_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirfd_ < 0) return false;
    int probe = dup(dirfd_);
    DIR* dir = probe < 0 ? nullptr : fdopendir(probe);
    if (dir == nullptr) return false;
    closedir(dir);
    return true;
}

int16_t directory::findfirst(const char* pattern, int16_t, _find_t* found) {
    matches_.clear();
    next_ = 0;
    int fd = dirfd_ < 0 ? -1 : dup(dirfd_);
    DIR* dir = fd < 0 ? nullptr : fdopendir(fd);
    if (dir == nullptr) return 1;
    rewinddir(dir);
    while (const dirent* entry = readdir(dir)) {
        if (!matches(entry->d_name, pattern)) continue;
        matches_.emplace_back(entry->d_name);
        names_.reserve(entry->d_name);
    }
    closedir(dir);
    return next_match(found) ? 0 : 1;
}

int16_t directory::findnext(_find_t* found) { return next_match(found) ? 0 : 1; }

// Only regular files, a symbolic link counting as what it points at: no
// directories, devices, FIFOs or sockets, and no dangling links.
bool directory::next_match(_find_t* found) {
    while (next_ < matches_.size()) {
        const std::string& name = matches_[next_++];
        struct stat st {};
        if (fstatat(dirfd_, name.c_str(), &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
        std::string short_name = names_.shorten(name);
        if (short_name.empty()) continue;
        if (short_name != name) aliases_[short_name] = name;
        std::memset(found->name, 0, sizeof found->name);
        std::memcpy(found->name, short_name.data(), short_name.size());
        return true;
    }
    return false;
}

std::string directory::host_name(const std::string& short_name) const {
    auto alias = aliases_.find(short_name);
    return alias == aliases_.end() ? short_name : alias->second;
}

}  // namespace qrb
