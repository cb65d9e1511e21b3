/*
 * On the first call the pictures are written into one scratch directory held in a function-local
 * static; picture_paths() builds its list through picture_dir(), so the writing comes before any
 * path is handed out.
 */
#include "picture_dir.h"

#include "art_source.h"

namespace qrb::bench {

const scratch_dir& picture_dir() {
    static const scratch_dir dir;
    static const bool written = [] {
        for (const picture& p : pictures()) dir.write_file(p.name, p.bytes, p.bytes.size());
        return true;
    }();
    static_cast<void>(written);
    return dir;
}

const std::vector<std::string>& picture_paths() {
    static const std::vector<std::string> paths = [] {
        std::vector<std::string> all;
        for (const picture& p : pictures()) all.push_back(picture_dir().path() + "/" + p.name);
        return all;
    }();
    return paths;
}

}  // namespace qrb::bench
