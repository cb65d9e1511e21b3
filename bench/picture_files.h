// In-memory art files for the menu: whatever name is asked for, each open
// hands out the next picture of a list, so that one scripted session can
// view them all in turn.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "art_source.h"
#include "viewer/artfile.h"

namespace qrb::bench {

class picture_files : public artfiles {
public:
    explicit picture_files(const std::vector<picture>& list) : list_(list) {}

    std::unique_ptr<artfile> open(const char*) override {
        const picture& next = list_[next_++ % list_.size()];
        return std::make_unique<whole_file>(next.bytes);
    }

private:
    // The whole file in one chunk.
    class whole_file : public artfile {
    public:
        explicit whole_file(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
        std::span<const uint8_t> read() override {
            if (done_) return {};
            done_ = true;
            return bytes_;
        }

    private:
        const std::vector<uint8_t>& bytes_;
        bool done_ = false;
    };

    const std::vector<picture>& list_;
    size_t next_ = 0;
};

}  // namespace qrb::bench
