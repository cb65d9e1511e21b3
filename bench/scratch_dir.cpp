#include "scratch_dir.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <unistd.h>

namespace qrb::bench {

scratch_dir::scratch_dir() {
    char name[] = "/tmp/qrbbench.XXXXXX";
    if (mkdtemp(name) == nullptr) throw std::runtime_error("cannot make a directory under /tmp");
    path_ = name;
}

scratch_dir::~scratch_dir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

bool scratch_dir::write_file(const std::string& name, const std::vector<uint8_t>& pattern, size_t size) const {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen((path_ + "/" + name).c_str(), "wb"), std::fclose);
    if (!file || pattern.empty()) return false;
    for (size_t left = size; left > 0;) {
        size_t piece = std::min(left, pattern.size());
        if (std::fwrite(pattern.data(), 1, piece, file.get()) != piece) return false;
        left -= piece;
    }
    return std::fflush(file.get()) == 0;
}

inside_dir::inside_dir(const std::string& path) : back_(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    ok_ = back_ >= 0 && chdir(path.c_str()) == 0;
}

inside_dir::~inside_dir() {
    if (back_ < 0) return;
    if (fchdir(back_) != 0) std::perror("qrbbench: cannot go back to the working directory");
    close(back_);
}

}  // namespace qrb::bench
