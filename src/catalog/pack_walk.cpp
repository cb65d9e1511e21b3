#include "catalog/pack_walk.h"

#include <algorithm>
#include <vector>

#include "catalog/art_by_name.h"
#include "catalog/art_names.h"
#include "catalog/pack_bounds.h"
#include "catalog/pack_catalog.h"
#include "catalog/pack_entry.h"
#include "catalog/pack_level.h"
#include "host/namedfile.h"
#include "catalog/open_catalog.h"
#include "catalog/packs.h"

namespace qrb {
namespace {

// What the walk has taken so far, against the bounds.
struct budget {
    uint64_t entries = 0;
    uint64_t bytes = 0;        // decompressed, in entries read
    uint64_t inner_bytes = 0;  // decompressed to open the packs inside
    bool over = false;
    uint64_t total() const { return bytes + inner_bytes; }
};

std::string bytes_text(uint64_t n) {
    if (n % (1u << 20) == 0 && n >= (1u << 20)) return std::to_string(n >> 20) + " MiB";
    return std::to_string(n) + " bytes";
}

// An entry's bytes, counted; past the bound they stop.
class counted_stream final : public entry_stream {
public:
    counted_stream(std::unique_ptr<entry_stream> inner, budget& b) : inner_(std::move(inner)), b_(b) {}
    long read(uint8_t* into, size_t room, std::string& error) override {
        uint64_t limit = bounds().bytes;
        if (b_.total() >= limit) {
            b_.over = true;
            error = "the walk stops at " + bytes_text(limit) + " decompressed (--pack-bytes)";
            return -1;
        }
        room = static_cast<size_t>(std::min<uint64_t>(room, limit - b_.total()));
        long n = inner_->read(into, room, error);
        if (n > 0) b_.bytes += static_cast<uint64_t>(n);
        return n;
    }

private:
    std::unique_ptr<entry_stream> inner_;
    budget& b_;
};

class walk {
public:
    walk(bool text_too, walk_visitor& v) : text_too_(text_too), v_(v) {}

    // One level, in its own order; false once a bound ends the walk.
    bool level(const std::shared_ptr<pack_level>& level, const std::string& title, const std::string& prefix) {
        std::string error;
        std::unique_ptr<pack_reader> reader = level->listing(error);
        if (!reader) {
            v_.stopped(title, "cannot be read as a pack: " + error);
            return true;
        }
        uint64_t count = 0;
        if (level->indexed()) {
            // The directory, then the entries where they lie, in turn.
            std::vector<pack_item> items;
            pack_item item;
            bool got;
            while ((got = reader->next(item, error))) {
                ++count;
                if (!take_entry()) return false;
                items.push_back(std::move(item));
            }
            if (!error.empty()) v_.stopped(title, stop_text(count, error));
            std::stable_sort(items.begin(), items.end(), [](const pack_item& a, const pack_item& b) { return a.at < b.at; });
            for (const pack_item& i : items)
                if (!visit(level, nullptr, i, title, prefix)) return false;
            return true;
        }
        pack_item item;
        while (reader->next(item, error)) {
            ++count;
            if (!take_entry() || !visit(level, reader.get(), item, title, prefix)) return false;
        }
        if (!error.empty()) v_.stopped(title, stop_text(count, error));
        return true;
    }

private:
    static std::string stop_text(uint64_t count, const std::string& error) {
        return "the listing stopped after " + std::to_string(count) + (count == 1 ? " entry: " : " entries: ") + error;
    }

    bool take_entry() {
        if (++b_.entries <= bounds().entries) return true;
        v_.stopped(top_, "the walk stops at " + std::to_string(bounds().entries) + " entries (--pack-entries)");
        return false;
    }

    bool over_bytes() {
        if (!b_.over && b_.total() < bounds().bytes) return false;
        v_.stopped(top_, "the walk stops at " + bytes_text(bounds().bytes) + " decompressed (--pack-bytes)");
        return true;
    }

    // One entry; `reader` is the listing where the entry's bytes are read
    // as it goes (libarchive), null where they are read where they lie.
    bool visit(const std::shared_ptr<pack_level>& level, pack_reader* reader, const pack_item& item,
               const std::string& title, const std::string& prefix) {
        if (item.directory) return true;
        std::string path = shown_path(item.path);
        if (path.empty()) return true;
        walked_entry e;
        e.path = prefix + path;
        e.name = top_ + "/" + e.path;
        e.size = item.size;
        e.mtime = item.mtime;
        e.problem = item.problem;
        e.depth = level->depth();
        std::string leaf = path.substr(path.rfind('/') + 1);
        if (is_mac_metadata(path)) {
            v_.left_out(e, true);
            return true;
        }
        std::optional<entry_kind> kind = item.regular ? kind_by_name(leaf) : std::nullopt;
        if (!kind) {
            v_.left_out(e, false);
            return true;
        }
        e.kind = *kind;
        std::string error;
        if (*kind == entry_kind::folder) {
            if (e.problem.empty() && level->depth() >= bounds().depth) {
                e.problem = too_deep_message();
                e.too_deep = true;
                ++too_deep_;
            }
            std::shared_ptr<pack_level> inner;
            if (e.problem.empty()) {
                std::unique_ptr<entry_stream> first = reader != nullptr ? reader->open_last(error) : nullptr;
                inner = pack_level::open_inner(level, item, std::move(first), error);
                if (inner) b_.inner_bytes += inner->decoded();
                if (!inner) e.problem = "cannot be read as a pack: " + error;
            }
            v_.pack(e);
            if (!v_.more() || over_bytes()) return false;
            if (!inner) return true;
            return this->level(inner, title + "/" + path, e.path + "/") && !over_bytes();
        }
        if (*kind == entry_kind::text && !text_too_) return true;
        std::unique_ptr<art_source> source;
        if (e.problem.empty()) {
            std::unique_ptr<entry_stream> stream = reader != nullptr ? reader->open_last(error) : level->open(item, error);
            if (stream) source = read_pack_entry(std::make_unique<counted_stream>(std::move(stream), b_), e.name);
            else e.problem = error;
        }
        v_.entry(e, std::move(source));
        return v_.more() && !over_bytes();
    }

public:
    std::string top_;
    uint64_t too_deep_ = 0;

    // The packs left shut for their depth, in one line.
    void say_too_deep() {
        if (too_deep_ == 0) return;
        v_.stopped(top_, std::to_string(too_deep_) + (too_deep_ == 1 ? " pack" : " packs") + " inside " +
                             std::to_string(bounds().depth) + " packs " + (too_deep_ == 1 ? "is" : "are") +
                             " not opened (--pack-depth)");
    }

private:
    bool text_too_;
    walk_visitor& v_;
    budget b_;
};

// "pack.zip" and "X.ANS" as "pack.zip/X.ANS"; a folder's title ends in
// a slash already.
std::string under(const std::string& title, const std::string& name) {
    return title.ends_with('/') ? title + name : title + "/" + name;
}

// Folders on disk are gone into this deep.
constexpr int deepest_folder = 8;

// A folder on disk, in the order of its list, its sub-folders in turn and
// each pack in it in one pass of its own; false once the visitor wants no
// more.
bool walk_folder(catalog& folder, bool text_too, const pack_visit& visit, int depth) {
    while (folder.list_more(std::chrono::steady_clock::time_point::max())) {
    }
    const std::vector<catalog_entry>& entries = folder.entries();
    for (size_t i : shown_order(entries)) {
        const catalog_entry& e = entries[i];
        std::string name = under(folder.title(), e.name);
        std::string error;
        if (e.kind == entry_kind::folder) {
            std::string path = folder.host_path(i);
            if (e.pack && !path.empty()) {
                if (!walk_pack(path, text_too, visit, error) && !visit(name, e.name, nullptr, error)) return false;
                continue;
            }
            if (depth >= deepest_folder) continue;
            std::unique_ptr<catalog> inner = folder.open_folder(i, error);
            if (inner ? !walk_folder(*inner, text_too, visit, depth + 1)
                      : !visit(name, e.name, nullptr, "qrbview: " + name + ": " + error))
                return false;
            continue;
        }
        if (e.kind == entry_kind::text && !text_too) continue;
        std::unique_ptr<art_source> source = folder.open_entry(i, error);
        if (!source) error = "qrbview: " + under(folder.title(), error);
        if (!visit(name, e.name, std::move(source), error)) return false;
    }
    if (!folder.problem().empty())
        return visit(folder.title(), "", nullptr, "qrbview: " + folder.title() + ": " + folder.problem());
    return true;
}

class visit_adapter final : public walk_visitor {
public:
    explicit visit_adapter(const pack_visit& f) : f_(f) {}
    void entry(const walked_entry& e, std::unique_ptr<art_source> source) override {
        std::string leaf = e.path.substr(e.path.rfind('/') + 1);
        std::string error = source ? "" : "qrbview: " + e.name + ": " + e.problem;
        more_ = f_(e.name, leaf, std::move(source), error);
    }
    void pack(const walked_entry& e) override {
        if (!e.problem.empty() && !e.too_deep) more_ = f_(e.name, "", nullptr, "qrbview: " + e.name + ": " + e.problem);
    }
    void stopped(const std::string& where, const std::string& why) override {
        more_ = f_(where, "", nullptr, "qrbview: " + where + ": " + why) && more_;
    }
    bool more() const override { return more_; }

private:
    const pack_visit& f_;
    bool more_ = true;
};

}  // namespace

bool walk_pack(const std::string& path, bool text_too, walk_visitor& visit, std::string& error) {
    std::string why;
    std::shared_ptr<pack_level> top = pack_level::open_file(path, why);
    if (!top) {
        error = "qrbview: " + printable_name(path) + ": " + why;
        return false;
    }
    walk w(text_too, visit);
    w.top_ = printable_name(path);
    // A walk a bound ended has said so; one that went through says what
    // it left shut.
    if (w.level(top, w.top_, "")) w.say_too_deep();
    return true;
}

bool walk_pack(const std::string& path, bool text_too, const pack_visit& visit, std::string& error) {
    visit_adapter adapter(visit);
    return walk_pack(path, text_too, adapter, error);
}

bool walk_catalog(const std::string& path, bool text_too, const pack_visit& visit, std::string& error) {
    if (is_pack_file(path)) return walk_pack(path, text_too, visit, error);
    std::unique_ptr<catalog> top = open_catalog(path, error);
    if (!top) return false;
    walk_folder(*top, text_too, visit, 0);
    return true;
}

}  // namespace qrb
