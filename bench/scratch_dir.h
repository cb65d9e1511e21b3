// A directory of its own under /tmp for files a benchmark makes, removed
// with everything in it when the object goes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qrb::bench {

class scratch_dir {
public:
    scratch_dir();
    ~scratch_dir();
    scratch_dir(const scratch_dir&) = delete;
    scratch_dir& operator=(const scratch_dir&) = delete;

    const std::string& path() const { return path_; }

    // Writes `size` bytes: the pattern over and over, the last copy cut.
    // False when the file could not be written whole.
    bool write_file(const std::string& name, const std::vector<uint8_t>& pattern, size_t size) const;

private:
    std::string path_;
};

// Makes `path` the working directory until the object goes.
class inside_dir {
public:
    explicit inside_dir(const std::string& path);
    ~inside_dir();
    inside_dir(const inside_dir&) = delete;
    inside_dir& operator=(const inside_dir&) = delete;

    bool ok() const { return ok_; }

private:
    int back_;
    bool ok_ = false;
};

}  // namespace qrb::bench
