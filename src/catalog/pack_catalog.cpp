#include "catalog/pack_catalog.h"

#include <condition_variable>
#include <mutex>
#include <unordered_set>

#include "catalog/art_names.h"
#include "catalog/pack_bounds.h"
#include "catalog/pack_entry.h"
#include "catalog/worker.h"
#include "host/namedfile.h"

namespace qrb {
namespace {

using clock = std::chrono::steady_clock;

// Entries kept of one pack at the most, so that a pack of millions of tiny
// entries cannot take the memory; the listing says where it stopped.
constexpr size_t max_listed = 1'000'000;
constexpr size_t news_batch = 64;

struct listed_entry {
    std::string path;  // as shown
    pack_item item;
};

// The listing of one pack, read by its worker and shared by the catalogs
// of its folders.
struct pack_listing {
    std::mutex mutex;
    std::condition_variable news;
    std::shared_ptr<pack_level> level;
    std::vector<listed_entry> found;
    bool opened = false;
    bool done = false;
    std::string open_error;
    std::string problem;
    std::unique_ptr<worker> reader;
};

void list_pack(pack_listing& l, const level_opener& open, const std::atomic<bool>& stop) {
    std::string error;
    std::shared_ptr<pack_level> level = open(error);
    std::unique_ptr<pack_reader> reader = level ? level->listing(error) : nullptr;
    {
        std::lock_guard lock(l.mutex);
        l.level = level;
        l.opened = reader != nullptr;
        if (!reader) {
            l.open_error = error;
            l.problem = "cannot be read as a pack: " + error;
            l.done = true;
        }
    }
    l.news.notify_all();
    if (!reader) return;
    uint64_t count = 0;
    std::string last;
    for (;;) {
        pack_item item;
        bool got = reader->next(item, error);
        std::unique_lock lock(l.mutex);
        if (!got) {
            if (!error.empty() && !stop.load())
                l.problem = "the listing stopped after " + std::to_string(count) + (count == 1 ? " entry" : " entries") +
                            (last.empty() ? "" : " (the last " + last + ")") + ": " + error;
            l.done = true;
            break;
        }
        ++count;
        std::string path = shown_path(item.path);
        if (path.empty()) continue;
        last = path;
        if (l.found.size() == max_listed) {
            l.problem = "only the first " + std::to_string(max_listed) + " entries are listed";
            l.done = true;
            break;
        }
        l.found.push_back({std::move(path), std::move(item)});
        // Told in batches: a catalog waiting for news sees the rest when
        // its time is up in any case.
        if (l.found.size() % news_batch == 0) {
            lock.unlock();
            l.news.notify_all();
        }
    }
    l.news.notify_all();
}

std::shared_ptr<pack_listing> start_listing(level_opener open) {
    auto listing = std::make_shared<pack_listing>();
    pack_listing* l = listing.get();
    listing->reader = std::make_unique<worker>(
        [l, open = std::move(open)](const std::atomic<bool>& stop) { list_pack(*l, open, stop); });
    return listing;
}

class pack_catalog : public catalog {
public:
    pack_catalog(std::shared_ptr<pack_listing> listing, std::string prefix, std::string title)
        : listing_(std::move(listing)), prefix_(std::move(prefix)), title_(std::move(title)) {}

    const std::string& title() const override { return title_; }
    const std::vector<catalog_entry>& entries() const override { return entries_; }
    const std::string& problem() const override { return problem_; }
    const catalog_tally& tally() const override { return tally_; }
    bool reads_in_any_order() const override { return level_ && level_->indexed(); }

    bool list_more(clock::time_point until) override {
        if (whole_) return false;
        pack_listing& l = *listing_;
        std::unique_lock lock(l.mutex);
        l.news.wait_until(lock, until, [&] { return l.found.size() > seen_ || l.done; });
        if (!level_) level_ = l.level;
        // A long run of new entries is taken a part at a time, by the clock.
        for (size_t n = 0; seen_ < l.found.size(); ++n) {
            if (n % 256 == 255 && clock::now() >= until) return true;
            take(l.found[seen_], seen_);
            ++seen_;
        }
        if (!l.done) return true;
        whole_ = true;
        problem_ = l.problem;
        return false;
    }

    std::vector<std::string> paths_below(size_t limit) override {
        while (list_more(clock::time_point::max())) {
        }
        std::vector<std::string> out;
        std::lock_guard lock(listing_->mutex);
        for (const listed_entry& e : listing_->found) {
            if (out.size() >= limit) break;
            if (e.item.directory || !e.item.regular || is_mac_metadata(e.path)) continue;
            if (e.path.size() <= prefix_.size() || e.path.compare(0, prefix_.size(), prefix_) != 0) continue;
            std::string_view rest(e.path.data() + prefix_.size(), e.path.size() - prefix_.size());
            std::optional<entry_kind> kind = kind_by_name(rest);
            if (rest.find('/') == std::string_view::npos || !kind || *kind == entry_kind::folder) continue;
            out.emplace_back(rest);
        }
        return out;
    }

    std::unique_ptr<catalog> open_folder(size_t index, std::string& error) override {
        if (index >= entries_.size() || entries_[index].kind != entry_kind::folder) {
            error = "not a folder";
            return nullptr;
        }
        const std::string& name = entries_[index].name;
        std::string title = title_ + "/" + name;
        const slot& s = slots_[index];
        if (s.sub_folder) return std::make_unique<pack_catalog>(listing_, prefix_ + name + "/", std::move(title));
        if (level_->depth() >= bounds().depth) {
            error = too_deep_message();
            return nullptr;
        }
        std::shared_ptr<pack_level> outer = level_;
        pack_item item = listing_item(index);
        level_opener open = [outer, item](std::string& why) { return pack_level::open_inner(outer, item, nullptr, why); };
        return open_pack_catalog(std::move(open), std::move(title), false, error);
    }

    std::unique_ptr<art_source> open_entry(size_t index, std::string& error) override {
        if (index >= entries_.size() || entries_[index].kind == entry_kind::folder) {
            error = "not an entry to read";
            return nullptr;
        }
        const catalog_entry& e = entries_[index];
        if (!e.problem.empty()) {
            error = e.name + ": " + e.problem;
            return nullptr;
        }
        return open_pack_entry(level_, listing_item(index), title_ + "/" + e.name);
    }

    std::vector<std::string> unlisted() const override {
        std::vector<std::string> names;
        for (const other& o : others_) names.push_back(o.name);
        return names;
    }

    std::unique_ptr<art_source> open_unlisted(size_t index, std::string& error) override {
        if (index >= others_.size()) {
            error = "no such entry";
            return nullptr;
        }
        pack_item item;
        {
            std::lock_guard lock(listing_->mutex);
            item = listing_->found[others_[index].listed].item;
        }
        if (!item.problem.empty()) {
            error = others_[index].name + ": " + item.problem;
            return nullptr;
        }
        return open_pack_entry(level_, item, title_ + "/" + others_[index].name);
    }

private:
    struct slot {
        size_t listed;    // in the listing
        bool sub_folder;  // a folder of paths, not a pack
    };
    struct other {
        std::string name;
        size_t listed;
    };

    pack_item listing_item(size_t index) {
        std::lock_guard lock(listing_->mutex);
        return listing_->found[slots_[index].listed].item;
    }

    void take(const listed_entry& e, size_t listed) {
        const pack_item& item = e.item;
        const std::string& path = e.path;
        if (path.size() <= prefix_.size() || path.compare(0, prefix_.size(), prefix_) != 0) return;
        std::string_view rest(path.data() + prefix_.size(), path.size() - prefix_.size());
        size_t slash = rest.find('/');
        std::string_view first = rest.substr(0, slash);
        if (is_mac_metadata(first)) {
            if (slash == std::string_view::npos || !folders_.contains(std::string(first))) ++tally_.hidden;
            if (slash != std::string_view::npos) folders_.insert(std::string(first));
            return;
        }
        if (slash != std::string_view::npos || item.directory) {
            std::string folder(first);
            if (!folders_.insert(folder).second) return;
            entries_.push_back({std::move(folder), entry_kind::folder, 0, {}, item.mtime, item.at});
            slots_.push_back({listed, true});
            return;
        }
        if (item.regular) tally_.bytes += item.size;
        std::optional<entry_kind> kind = item.regular ? kind_by_name(rest) : std::nullopt;
        if (!kind) {
            ++tally_.other;
            if (item.regular) others_.push_back({std::string(rest), listed});
            return;
        }
        if (*kind == entry_kind::folder && !folders_.insert(std::string(rest)).second) return;
        entries_.push_back({std::string(rest), *kind, item.size, item.problem, item.mtime, item.at,
                            *kind == entry_kind::folder});
        slots_.push_back({listed, false});
    }

    std::shared_ptr<pack_listing> listing_;
    std::shared_ptr<pack_level> level_;
    std::string prefix_;  // the shown path of this folder and "/"; empty at the top
    std::string title_;
    std::vector<catalog_entry> entries_;
    std::vector<slot> slots_;
    std::vector<other> others_;  // files left out of the list
    std::unordered_set<std::string> folders_;
    catalog_tally tally_;
    size_t seen_ = 0;  // entries of the listing looked at
    bool whole_ = false;
    std::string problem_;
};

}  // namespace

std::string shown_path(std::string_view rest) {
    std::string out;
    bool absolute = !rest.empty() && rest.front() == '/';
    while (!rest.empty()) {
        size_t slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (!out.empty()) out += '/';
        if (absolute) out += '?';
        absolute = false;
        out += part == ".." ? "?" : printable_name(std::string(part));
    }
    return out;
}

std::unique_ptr<catalog> open_pack_catalog(level_opener open, std::string title, bool wait_open, std::string& error) {
    std::shared_ptr<pack_listing> listing = start_listing(std::move(open));
    if (wait_open) {
        std::unique_lock lock(listing->mutex);
        listing->news.wait(lock, [&] { return listing->opened || listing->done; });
        if (!listing->opened) {
            error = listing->open_error;
            return nullptr;
        }
    }
    return std::make_unique<pack_catalog>(std::move(listing), "", std::move(title));
}

}  // namespace qrb
