/*
 * Opens each path of picture_paths, steps an art_loader over it until it is done, and hands out
 * the same list on every later call.
 */
#include "loaded_pictures.h"

#include <string>

#include "host/namedfile.h"
#include "picture_dir.h"

namespace qrb::bench {

const std::vector<std::unique_ptr<app::art_loader>>& loaded_pictures() {
    static const std::vector<std::unique_ptr<app::art_loader>> loaded = [] {
        std::vector<std::unique_ptr<app::art_loader>> all;
        for (const std::string& path : picture_paths()) {
            std::string error;
            std::unique_ptr<named_file> file = named_file::open(path, error);
            // A file that does not open is left out, so the list can be shorter than
            // picture_paths.
            if (!file) continue;
            auto loader = std::make_unique<app::art_loader>(std::move(file), std::nullopt);
            while (loader->step() != app::art_loader::progress::done) {
            }
            all.push_back(std::move(loader));
        }
        return all;
    }();
    return loaded;
}

}  // namespace qrb::bench
