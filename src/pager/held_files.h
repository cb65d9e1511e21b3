// Which of the pager's files are held in memory, each with whatever it takes
// to show it (for the program: the open file, its canvas and interpreter).
// Only the file shown is held, so that paging through any number of files
// holds one descriptor and one canvas: a file left is dropped, and opened
// again from its name when it is shown again, from its top, as the first
// time. A file that cannot be opened again (standard input, read once) is
// held from its first showing to the end of the run, as far as it was read.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <vector>

namespace qrb {

template <class Item>
class held_files {
public:
    // reopenable[i]: file i can be opened again from its name.
    explicit held_files(std::vector<bool> reopenable) : reopenable_(std::move(reopenable)) {}

    size_t size() const { return reopenable_.size(); }

    // Makes file i the one shown and drops the one shown before, unless it
    // is kept for the run. Its item when it is still held; null when the
    // caller is to open it and hand it to hold().
    Item* show(size_t i) {
        shown_ = i;
        current_.reset();
        auto kept = kept_.find(i);
        return kept != kept_.end() ? kept->second.get() : nullptr;
    }

    // The item of the file shown, opened by the caller.
    Item* hold(std::unique_ptr<Item> item) {
        Item* held = item.get();
        if (reopenable_[shown_]) current_ = std::move(item);
        else kept_[shown_] = std::move(item);
        return held;
    }

    bool held(size_t i) const { return kept_.contains(i) || (i == shown_ && current_ != nullptr); }
    size_t held_count() const { return kept_.size() + (current_ != nullptr ? 1 : 0); }

private:
    std::vector<bool> reopenable_;
    size_t shown_ = 0;
    std::unique_ptr<Item> current_;               // the file shown, when it can be opened again
    std::map<size_t, std::unique_ptr<Item>> kept_;  // those that cannot, once shown
};

}  // namespace qrb
