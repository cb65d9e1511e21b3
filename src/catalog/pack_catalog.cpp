#include "catalog/pack_catalog.h"

#include <archive_entry.h>
#include <array>
#include <condition_variable>
#include <mutex>
#include <string_view>
#include <unordered_set>

#include "catalog/art_names.h"
#include "catalog/pack_stream.h"
#include "catalog/worker.h"
#include "host/namedfile.h"

namespace qrb {
namespace {

using clock = std::chrono::steady_clock;

// Entries kept of one pack at the most, so that a pack of millions of tiny
// entries cannot take the memory; the listing says where it stopped.
constexpr size_t max_listed = 1'000'000;
constexpr size_t news_batch = 64;

// PKZIP's methods (as libarchive names them) that libarchive lists but
// cannot decompress: the oldest packs' shrink, reduce and implode, and
// the rare ones.
constexpr std::array<std::string_view, 13> unreadable_methods = {
    "shrinking", "reduced-1", "reduced-2", "reduced-3", "reduced-4", "imploded", "tokenizing",
    "deflation-64-bit", "ibm-terse", "ibm-terse-new", "ibm-lz777", "jpeg", "wav-pack"};

// Why an entry cannot be read, from its header alone; empty when it can.
std::string problem_of(archive_entry* entry, const std::string& format) {
    if (archive_entry_is_encrypted(entry)) return "encrypted";
    // "ZIP 2.0 (deflation)": the method of this entry.
    size_t open = format.rfind('(');
    if (format.rfind("ZIP ", 0) == 0 && open != std::string::npos && format.back() == ')') {
        std::string_view method(format.data() + open + 1, format.size() - open - 2);
        for (std::string_view m : unreadable_methods)
            if (method == m) return "compressed by " + std::string(method) + ", which cannot be decompressed";
    }
    return {};
}

struct listed_entry {
    std::string path;  // as shown
    uint64_t position;
    uint64_t size;
    std::string problem;
    bool directory;
};

// The directory of one pack, read by its worker and shared by the catalogs
// of its folders.
struct pack_listing {
    explicit pack_listing(pack_place where) : place(std::move(where)) {}
    ~pack_listing() { reader.reset(); }

    pack_place place;
    std::mutex mutex;
    std::condition_variable news;
    std::vector<listed_entry> found;
    bool opened = false;
    bool done = false;
    std::string open_error;
    std::string problem;
    std::unique_ptr<worker> reader;
};

void list_pack(pack_listing& l, const std::atomic<bool>& stop) {
    pack_stream pack(stop);
    std::string error;
    bool opened = pack.open(l.place.path, l.place.route, error);
    {
        std::lock_guard lock(l.mutex);
        l.opened = opened;
        if (!opened) {
            l.open_error = error;
            l.problem = "cannot be read as a pack: " + error;
            l.done = true;
        }
    }
    l.news.notify_all();
    if (!opened) return;
    uint64_t count = 0;
    std::string last;
    for (;;) {
        archive_entry* entry = pack.next(error);
        std::unique_lock lock(l.mutex);
        if (entry == nullptr) {
            if (!error.empty() && !stop.load())
                l.problem = "the listing stopped after " + std::to_string(count) + " entries" +
                            (last.empty() ? "" : " (the last " + last + ")") + ": " + error;
            l.done = true;
            break;
        }
        ++count;
        const char* raw = archive_entry_pathname(entry);
        if (raw == nullptr) raw = archive_entry_pathname_utf8(entry);
        std::string path = shown_path(raw);
        if (path.empty()) continue;
        last = path;
        bool directory = archive_entry_filetype(entry) == AE_IFDIR;
        if (!directory && (archive_entry_filetype(entry) != AE_IFREG || !kind_by_name(path))) continue;
        if (l.found.size() == max_listed) {
            l.problem = "only the first " + std::to_string(max_listed) + " entries are listed";
            l.done = true;
            break;
        }
        uint64_t size = archive_entry_size_is_set(entry) ? static_cast<uint64_t>(archive_entry_size(entry)) : 0;
        l.found.push_back({std::move(path), pack.position(), size, directory ? "" : problem_of(entry, pack.format_name()),
                           directory});
        // Told in batches: a catalog waiting for news sees the rest when
        // its time is up in any case.
        if (l.found.size() % news_batch == 0) {
            lock.unlock();
            l.news.notify_all();
        }
    }
    l.news.notify_all();
}

std::shared_ptr<pack_listing> start_listing(const pack_place& place) {
    pack_stream::prepare();
    auto listing = std::make_shared<pack_listing>(place);
    pack_listing* l = listing.get();
    listing->reader = std::make_unique<worker>([l](const std::atomic<bool>& stop) { list_pack(*l, stop); });
    return listing;
}

class pack_catalog : public catalog {
public:
    pack_catalog(std::shared_ptr<pack_listing> listing, std::string prefix, std::string title)
        : listing_(std::move(listing)), prefix_(std::move(prefix)), title_(std::move(title)) {}

    const std::string& title() const override { return title_; }
    const std::vector<catalog_entry>& entries() const override { return entries_; }
    const std::string& problem() const override { return problem_; }

    bool list_more(clock::time_point until) override {
        if (whole_) return false;
        pack_listing& l = *listing_;
        std::unique_lock lock(l.mutex);
        l.news.wait_until(lock, until, [&] { return l.found.size() > seen_ || l.done; });
        // A long run of new entries is taken a part at a time, by the clock.
        for (size_t n = 0; seen_ < l.found.size(); ++n) {
            if (n % 256 == 255 && clock::now() >= until) return true;
            take(l.found[seen_]);
            ++seen_;
        }
        if (!l.done) return true;
        whole_ = true;
        problem_ = l.problem;
        return false;
    }

    std::unique_ptr<catalog> open_folder(size_t index, std::string& error) override {
        if (index >= entries_.size() || entries_[index].kind != entry_kind::folder) {
            error = "not a folder";
            return nullptr;
        }
        const std::string& name = entries_[index].name;
        std::string title = title_ + "/" + name;
        if (slots_[index].sub_folder)
            return std::make_unique<pack_catalog>(listing_, prefix_ + name + "/", std::move(title));
        pack_place inner = listing_->place;
        inner.route.push_back(slots_[index].position);
        return open_pack_catalog(inner, std::move(title), false, error);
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
        return open_pack_entry(listing_->place, slots_[index].position, title_ + "/" + e.name);
    }

private:
    struct slot {
        uint64_t position;  // in the pack
        bool sub_folder;    // a folder of paths, not a pack
    };

    void take(const listed_entry& item) {
        if (item.path.size() <= prefix_.size() || item.path.compare(0, prefix_.size(), prefix_) != 0) return;
        std::string_view rest(item.path.data() + prefix_.size(), item.path.size() - prefix_.size());
        size_t slash = rest.find('/');
        if (slash != std::string_view::npos || item.directory) {
            std::string folder(rest.substr(0, slash));
            if (!folders_.insert(folder).second) return;
            entries_.push_back({std::move(folder), entry_kind::folder, 0, {}});
            slots_.push_back({item.position, true});
            return;
        }
        std::optional<entry_kind> kind = kind_by_name(rest);
        if (!kind) return;
        if (*kind == entry_kind::folder && !folders_.insert(std::string(rest)).second) return;
        entries_.push_back({std::string(rest), *kind, item.size, item.problem});
        slots_.push_back({item.position, false});
    }

    std::shared_ptr<pack_listing> listing_;
    std::string prefix_;  // the shown path of this folder and "/"; empty at the top
    std::string title_;
    std::vector<catalog_entry> entries_;
    std::vector<slot> slots_;
    std::unordered_set<std::string> folders_;
    size_t seen_ = 0;  // entries of the listing looked at
    bool whole_ = false;
    std::string problem_;
};

}  // namespace

std::string shown_path(const char* raw) {
    if (raw == nullptr) return "?";
    std::string_view rest(raw);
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

std::unique_ptr<catalog> open_pack_catalog(const pack_place& place, std::string title, bool wait_open,
                                           std::string& error) {
    std::shared_ptr<pack_listing> listing = start_listing(place);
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
