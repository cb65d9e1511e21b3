#include "app/browser_program.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <unistd.h>

#include "app/art_loader.h"
#include "app/browser_pictures.h"
#include "app/entry_reading.h"
#include "app/pager_program.h"
#include "app/pixel_view.h"
#include "browser/browser.h"
#include "browser/summary.h"
#include "browser/wall.h"
#include "pixels/half_blocks.h"
#include "catalog/art_by_name.h"
#include "catalog/names_catalog.h"
#include "catalog/open_catalog.h"
#include "host/console.h"
#include "host/keydecoder.h"
#include "host/namedfile.h"
#include "host/renderer.h"
#include "host/terminal.h"

namespace qrb::app {
namespace {

using clock = std::chrono::steady_clock;

constexpr auto frame_interval = std::chrono::milliseconds(33);
// How long one round of the loop lists, or reads an entry, before it looks
// at the keys again.
constexpr auto list_slice = std::chrono::milliseconds(8);
constexpr auto read_slice = std::chrono::milliseconds(4);
// The most bytes drawn between two looks at the clock, as in the pager: a
// few bytes of crafted art can take long to draw.
constexpr uint64_t read_piece = 4096;
constexpr auto escape_wait = std::chrono::milliseconds(30);
// How often a source that has nothing for now is tried again.
constexpr int retry_ms = 33;
// Paths below a folder that '/' looks through at the most.
constexpr size_t max_found = 200'000;


// One entry being read, a slice at a time.
struct reading {
    size_t entry = browser::npos;
    std::unique_ptr<art_loader> loader;
    bool waiting = false;  // the source has nothing for now
};

// A folder or pack gone into, and what is kept of it while a folder
// inside it is shown.
struct level {
    std::unique_ptr<catalog> shelf;
    size_t highlighted = browser::npos;
    std::vector<entry_details> details;
    reading header;  // its own FILE_ID.DIZ, above the list
    bool header_looked = false;
};

class session {
public:
    session(std::unique_ptr<catalog> top, const options& opts)
        : opts_(opts), renderer_(pager_colours(opts.colour)), slides_pending_(opts.slideshow_ms > 0) {
        levels_.push_back(level{std::move(top), browser::npos, {}, {}, false});
    }

    // Whether the pixels asked for can be drawn here; else why not.
    bool prepare(std::string& refusal);
    void run();

private:
    catalog& shown() { return *levels_.back().shelf; }
    void enter(const level& l);
    void resize();
    void handle(uint8_t code, uint8_t scan);
    void open_highlighted(bool slides = false);
    void open_folder();
    void open_found(std::string path);
    bool go_into(size_t entry);
    void go_up();
    bool work();
    bool list_some();
    void sum_up();
    bool read_header();
    std::unique_ptr<art_loader> open_description(catalog& c, size_t& entry) const;
    bool read_folder_preview();
    bool read_preview();
    bool read_details();
    bool read_some(reading& r);
    void present();
    // The frame's pictures: the wall's tiles, or the preview pane's.
    void compose_pictures(std::vector<placed_tile>& tiles);
    void wait(bool busy);
    load_options how() const { return load_options_of(opts_); }

    const options& opts_;
    std::vector<level> levels_;
    browser browser_;
    bool listing_ = true;
    reading preview_;
    reading details_;
    // The highlighted folder, for the preview pane: its listing, and its
    // own FILE_ID.DIZ once read.
    struct folder_look {
        size_t entry = browser::npos;
        std::unique_ptr<catalog> shelf;
        reading diz;
        bool diz_looked = false;
    } folder_;
    std::vector<size_t> lying_;  // the entries in the order they lie in the pack or folder
    size_t details_from_ = 0;    // entries of lying_ before this have their details
    renderer renderer_;
    keydecoder keys_;
    pixel_view pixels_;  // what the terminal said it draws, for the pager, the preview and the wall
    wall wall_;
    bool wall_on_ = false;  // the wall of thumbnails shows instead of the list
    browser_pictures pictures_;
    bool cleared_ = true;   // the next frame clears the terminal
    std::vector<placed_tile> tiles_;
    std::string picture_out_;
    std::string uploads_;  // the pictures' kitty uploads, which go ahead of the update
    std::string typed_;
    clock::time_point held_at_{};
    frame frame_;
    std::string out_;
    user_terminal& port_ = the_user_terminal();
    bool dirty_ = true;     // a key changed what is shown: present it now
    bool changed_ = false;  // reading changed what is shown: present it at the next frame
    bool quit_ = false;
    bool slides_pending_ = false;  // --slideshow: the slideshow starts once the list is whole
    clock::time_point last_present_{};
    clock::time_point escape_at_{};
};

bool session::prepare(std::string& refusal) { return pixels_.prepare(opts_, refusal); }

void session::run() {
    port_.setup();
    // The terminal is asked once whether it draws pictures, for every
    // entry the pager shows; keys typed meanwhile are kept.
    std::string typed;
    pixels_.start(opts_, typed);
    for (char c : typed) keys_.feed(static_cast<uint8_t>(c));
    resize();
    enter(levels_.back());
    while (!quit_) {
        terminal_events events = port_.take_events();
        if (events.resized || events.resumed) resize();
        uint8_t code = 0, scan = 0;
        while (!quit_ && keys_.pop_key(code, scan)) handle(code, scan);
        if (quit_) break;
        // --slideshow on a folder or a pack: once it is listed, from its
        // first entry.
        if (slides_pending_ && !listing_) {
            slides_pending_ = false;
            open_highlighted(true);
            continue;
        }
        bool busy = work();
        if (dirty_ || (changed_ && clock::now() - last_present_ >= frame_interval)) present();
        wait(busy);
    }
    terminal::restore();
}

// The list of a level, from the entries listed so far, with the details
// read before and the highlight where it was.
void session::enter(const level& l) {
    catalog& c = *l.shelf;
    browser_.show(c.title(), c.entries());
    if (l.header.loader && l.header.loader->done())
        browser_.set_header(&l.header.loader->doc(), summary_text(summary_of(c.entries(), c.tally())));
    listing_ = true;
    browser_.listed(listing_, c.problem());
    for (size_t i = 0; i < l.details.size(); ++i)
        if (l.details[i].known) browser_.set_details(i, l.details[i]);
    if (l.highlighted != browser::npos) browser_.highlight(l.highlighted);
    preview_ = reading{};
    details_ = reading{};
    folder_ = folder_look{};
    lying_.clear();
    details_from_ = 0;
    pictures_.clear();
    dirty_ = true;
}

void session::resize() {
    int rows = 24, cols = 80;
    port_.size(rows, cols);
    browser_.resize(rows, cols);
    wall_.resize(rows, cols);
    pixels_.resize(rows, cols);
    pictures_.set_room(pixels_.draws_pictures(), pixels_.screen(), wall::tile_cols, wall::tile_rows);
    renderer_.invalidate();
    cleared_ = true;
    dirty_ = true;
}

void session::handle(uint8_t code, uint8_t scan) {
    dirty_ = true;
    switch (wall_on_ ? wall_.key(browser_, code, scan) : browser_.key(code, scan)) {
    case browser_command::quit: quit_ = true; break;
    case browser_command::open: open_highlighted(); break;
    case browser_command::open_folder: open_folder(); break;
    case browser_command::up: go_up(); break;
    case browser_command::find_below: browser_.paths_below(shown().paths_below(max_found)); break;
    case browser_command::open_found: open_found(browser_.found_path()); break;
    case browser_command::wall: wall_on_ = !wall_on_; break;
    case browser_command::slideshow: open_highlighted(true); break;
    case browser_command::none: break;
    }
}

// The highlighted entry in the pager, where n and p go through the
// entries that are not folders, in the order of the list; back in the
// list, the last one shown is highlighted. A slideshow goes through them
// by itself, from the highlighted one.
void session::open_highlighted(bool slides) {
    std::vector<size_t> files;
    size_t first = 0;
    const std::vector<catalog_entry>& entries = shown().entries();
    for (size_t entry : browser_.order()) {
        if (entries[entry].kind == entry_kind::folder) continue;
        if (entry == browser_.highlighted()) first = files.size();
        files.push_back(entry);
    }
    if (files.empty()) return;
    catalog& c = shown();
    file_opener open = [&](size_t index, std::string& error) { return c.open_entry(files[index], error); };
    // The list's pictures come off the terminal under the pager.
    std::string off;
    pixels_.hide_tiles(off);
    if (!off.empty()) port_.write(off);
    options shown_as = opts_;
    shown_as.slideshow_ms = slides ? (opts_.slideshow_ms > 0 ? opts_.slideshow_ms : default_slideshow_ms) : 0;
    size_t last = page_through(files.size(), first, open, shown_as, keys_, pixels_);
    // The pager has said why pictures are not drawn; once is enough.
    std::string said;
    pixels_.take_hint(said);
    pixels_.renew_farewell();
    browser_.highlight(files[last]);
    resize();
}

void session::open_folder() { go_into(browser_.highlighted()); }

// Into a folder of the one shown; false, said on the status line, when it
// cannot be opened.
bool session::go_into(size_t entry) {
    std::string error;
    std::unique_ptr<catalog> inside = shown().open_folder(entry, error);
    if (!inside) {
        browser_.say(shown().entries()[entry].name + ": " + error);
        return false;
    }
    levels_.back().highlighted = entry;
    levels_.back().details = browser_.all_details();
    levels_.push_back(level{std::move(inside), browser::npos, {}, {}, false});
    enter(levels_.back());
    return true;
}

// An entry a find found below this folder: the folders on its path gone
// into, each listed whole, and the entry highlighted. The path is a copy:
// the browser's own goes with the list it was found in.
void session::open_found(std::string path) {
    size_t from = 0;
    for (size_t slash; (slash = path.find('/', from)) != std::string::npos; from = slash + 1) {
        std::string part = path.substr(from, slash - from);
        while (shown().list_more(clock::time_point::max())) {
        }
        const std::vector<catalog_entry>& entries = shown().entries();
        size_t at = browser::npos;
        for (size_t i = 0; i < entries.size() && at == browser::npos; ++i)
            if (entries[i].kind == entry_kind::folder && entries[i].name == part) at = i;
        if (at == browser::npos || !go_into(at)) return;
    }
    while (shown().list_more(clock::time_point::max())) {
    }
    listing_ = false;
    browser_.listed(false, shown().problem());
    sum_up();
    const std::vector<catalog_entry>& entries = shown().entries();
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].name == path.substr(from)) browser_.highlight(i);
}

void session::go_up() {
    if (levels_.size() == 1) {
        browser_.say("this is the top; q leaves");
        return;
    }
    levels_.pop_back();
    enter(levels_.back());
}

// The work of one round, in this order: the listing, the preview of the
// highlighted entry, the details of the rows in view and then of the
// rest. True while there is more to do at once.
bool session::work() {
    if (listing_) {
        list_some();
        return true;  // the details are next, if not more of the listing
    }
    if (read_header()) return true;
    if (wall_on_) {
        // The tiles in view first, then those a page on either side.
        std::vector<size_t> wanted;
        for (const wall::tile_place& t : wall_.in_view(browser_))
            if (browser_.entries()[t.entry].kind != entry_kind::folder) wanted.push_back(t.entry);
        if (pictures_.read_thumbnails(shown(), wanted, opts_, clock::now() + read_slice)) {
            changed_ = true;
            return true;
        }
        return read_details();
    }
    if (read_folder_preview() || read_preview()) return true;
    return read_details();
}

bool session::list_some() {
    catalog& c = shown();
    size_t before = c.entries().size();
    listing_ = c.list_more(clock::now() + list_slice);
    browser_.listed(listing_, c.problem());
    if (c.entries().size() != before || !listing_) {
        changed_ = true;
        sum_up();
    }
    return listing_;
}

// The header above the list: the description once read, and the line
// that sums up what is listed so far.
void session::sum_up() {
    catalog& c = shown();
    const reading& header = levels_.back().header;
    browser_.set_header(header.loader && header.loader->done() ? &header.loader->doc() : nullptr,
                        summary_text(summary_of(c.entries(), c.tally())) + (listing_ ? " ..." : ""));
}

// A folder's own FILE_ID.DIZ, to be read; null where it has none that
// can be, `entry` its index where it has.
std::unique_ptr<art_loader> session::open_description(catalog& c, size_t& entry) const {
    const std::vector<catalog_entry>& entries = c.entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!is_file_id(entries[i]) || !entries[i].problem.empty()) continue;
        std::string error;
        std::unique_ptr<art_source> source = c.open_entry(i, error);
        if (!source) continue;
        entry = i;
        return std::make_unique<art_loader>(std::move(source), how());
    }
    return nullptr;
}

// The folder's own FILE_ID.DIZ, read once the listing is whole, drawn
// above the list at any width.
bool session::read_header() {
    level& l = levels_.back();
    if (!l.header_looked) {
        l.header_looked = true;
        l.header.loader = open_description(shown(), l.header.entry);
    }
    if (!l.header.loader || l.header.loader->done()) return false;
    bool more = read_some(l.header);
    if (l.header.loader->done()) {
        sum_up();
        if (!browser_.details(l.header.entry).known) browser_.set_details(l.header.entry, details_of(*l.header.loader));
        changed_ = true;
    }
    return more;
}

// A highlighted folder or pack in the preview pane: its own FILE_ID.DIZ,
// or the names in it, as far as it is listed.
bool session::read_folder_preview() {
    size_t entry = browser_.highlighted();
    const std::vector<catalog_entry>& entries = shown().entries();
    bool wanted = browser_.has_preview() && entry != browser::npos && entries[entry].kind == entry_kind::folder;
    if (!wanted) {
        if (folder_.shelf) changed_ = true;
        folder_ = folder_look{};
        return false;
    }
    if (folder_.entry != entry) {
        folder_ = folder_look{};
        folder_.entry = entry;
        std::string error;
        folder_.shelf = shown().open_folder(entry, error);
        changed_ = true;
    }
    if (!folder_.shelf) return false;
    catalog& inside = *folder_.shelf;
    size_t before = inside.entries().size();
    bool more = inside.list_more(clock::now() + list_slice);
    if (inside.entries().size() != before) changed_ = true;
    if (more) return true;
    if (!folder_.diz_looked) {
        folder_.diz_looked = true;
        folder_.diz.loader = open_description(inside, folder_.diz.entry);
    }
    if (!folder_.diz.loader || folder_.diz.loader->done()) return false;
    changed_ = true;
    return read_some(folder_.diz);
}

// The preview follows the highlight: another entry is opened afresh. Once
// read, it gives the entry's details too.
bool session::read_preview() {
    size_t entry = browser_.highlighted();
    const std::vector<catalog_entry>& entries = shown().entries();
    bool wanted = browser_.has_preview() && entry != browser::npos && entries[entry].kind != entry_kind::folder &&
                  entries[entry].problem.empty();
    if (!wanted) {
        if (preview_.loader) changed_ = true;
        preview_ = reading{};
        return false;
    }
    if (preview_.entry != entry) {
        preview_ = reading{};
        preview_.entry = entry;
        std::string error;
        std::unique_ptr<art_source> source = shown().open_entry(entry, error);
        changed_ = true;
        if (!source) {
            entry_details d;
            d.known = true;
            d.problem = error;
            browser_.set_details(entry, d);
            return false;
        }
        preview_.loader = std::make_unique<art_loader>(std::move(source), how());
    }
    if (!preview_.loader || preview_.loader->done()) return false;
    bool more = read_some(preview_);
    if (preview_.loader->done() && !browser_.details(entry).known) browser_.set_details(entry, details_of(*preview_.loader));
    return more;
}

// The details of the first entry in view that has none, else of the
// next in the order the entries lie in the pack or folder, so that a pack
// is read once through; a pack read from its start (libarchive's kinds)
// only in that order.
bool session::read_details() {
    if (details_.loader == nullptr) {
        size_t next = browser::npos;
        if (shown().reads_in_any_order())
            for (size_t entry : browser_.in_view())
                if (!browser_.details(entry).known) {
                    next = entry;
                    break;
                }
        const std::vector<catalog_entry>& entries = shown().entries();
        if (lying_.size() != entries.size()) {
            lying_.resize(entries.size());
            std::iota(lying_.begin(), lying_.end(), size_t{0});
            std::stable_sort(lying_.begin(), lying_.end(),
                             [&](size_t a, size_t b) { return entries[a].order < entries[b].order; });
            details_from_ = 0;
        }
        while (next == browser::npos && details_from_ < lying_.size()) {
            if (!browser_.details(lying_[details_from_]).known) next = lying_[details_from_];
            else ++details_from_;
        }
        if (next == browser::npos) return false;
        details_.entry = next;
        std::string error;
        std::unique_ptr<art_source> source = shown().open_entry(next, error);
        if (!source) {
            entry_details d;
            d.known = true;
            d.problem = error;
            browser_.set_details(next, d);
            changed_ = true;
            return true;
        }
        details_.loader = std::make_unique<art_loader>(std::move(source), how());
    }
    bool more = read_some(details_);
    if (details_.loader->done()) {
        if (!browser_.details(details_.entry).known) browser_.set_details(details_.entry, details_of(*details_.loader));
        details_ = reading{};
        changed_ = true;
        return true;
    }
    return more;
}

// A slice of an entry; false when its source has nothing for now.
bool session::read_some(reading& r) {
    auto until = clock::now() + read_slice;
    art_loader::progress p = art_loader::progress::more;
    while (p == art_loader::progress::more && clock::now() < until) p = r.loader->step(read_piece);
    r.waiting = p == art_loader::progress::waiting;
    if (&r != &details_) changed_ = true;
    return p != art_loader::progress::waiting;
}

void session::present() {
    tiles_.clear();
    compose_pictures(tiles_);
    out_.clear();
    bool redraw = cleared_;
    cleared_ = false;
    renderer_.render(frame_, out_);
    // The pictures inside the frame's synchronized update, as the pager's.
    picture_out_.clear();
    pixels_.paint_tiles(tiles_, redraw, picture_out_);
    uploads_.clear();
    pixels_.take_uploads(uploads_);
    if (!picture_out_.empty() || !uploads_.empty()) {
        append_in_update(out_, picture_out_, uploads_);
        renderer_.cursor_moved();
    }
    if (!out_.empty()) port_.write(out_);
    last_present_ = clock::now();
    dirty_ = changed_ = false;
}

// The wall, its tiles in pixels or as half blocks; or the list, its
// preview pane in pixels, or as half blocks where the art is wider than
// the pane, else in the cells as the pager draws them.
void session::compose_pictures(std::vector<placed_tile>& tiles) {
    const bool pixels = pixels_.draws_pictures();
    if (wall_on_) {
        compose_wall(wall_, browser_, pictures_, pixels, frame_, tiles);
        return;
    }
    const document* preview = preview_.loader ? &preview_.loader->doc() : nullptr;
    size_t previewed = preview_.entry;
    // A highlighted folder: its own description, or the names in it.
    const std::vector<catalog_entry>* folder = nullptr;
    if (folder_.shelf) {
        if (folder_.diz.loader) preview = &folder_.diz.loader->doc(), previewed = folder_.entry;
        else folder = &folder_.shelf->entries();
    }
    browser_.settle();
    browser_.compose(frame_, preview, folder);
    if (preview == nullptr || preview->art == nullptr || !browser_.has_preview()) return;
    const int left = browser_.preview_col(), cols = browser_.preview_width(), rows = browser_.preview_rows();
    const bool wider = preview->art->width() > cols;
    if (!pixels && !wider) return;
    uint64_t key = 0;
    rgb_picture* picture = pictures_.preview(previewed, *preview, opts_, cols, rows, key);
    if (picture == nullptr) return;
    // The pane is the picture's: its cells blank under pixels.
    for (int r = 0; r < rows; ++r)
        std::fill(&frame_.at(r, left), &frame_.at(r, left) + cols, cell{});
    if (pixels) {
        const int room = pictures_.width_of(cols), at = std::max((room - picture->width()) / 2, 0);
        tiles.push_back({key, 1, left + 1 + at / std::max(pixels_.screen().cell_width, 1), picture});
    } else {
        draw_half_blocks(*picture, 0, 0, cols, rows, frame_, 0, left + std::max((cols - picture->width()) / 2, 0));
    }
}

// For keys; while there is work, only a look; a lone ESC is Esc once
// nothing more has come for a moment.
void session::wait(bool busy) {
    int timeout = -1;
    if (busy) timeout = 0;
    if (changed_) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(last_present_ + frame_interval - clock::now());
        timeout = busy ? 0 : static_cast<int>(std::max<long>(left.count(), 1));
    }
    // A source with nothing for now wakes the wait when it has.
    const reading& header = levels_.back().header;
    const reading* waiting = header.waiting      ? &header
                             : details_.waiting   ? &details_
                             : preview_.waiting   ? &preview_
                             : folder_.diz.waiting ? &folder_.diz
                                                   : nullptr;
    port_.wake_for(waiting != nullptr && waiting->loader ? waiting->loader->fd() : -1);
    if (timeout < 0 && waiting != nullptr && waiting->loader && waiting->loader->fd() < 0) timeout = retry_ms;
    if (timeout < 0 && preview_.waiting && details_.waiting) timeout = retry_ms;
    if (keys_.waiting()) {
        auto left = escape_at_ + escape_wait - clock::now();
        int ms = static_cast<int>(std::max<long>(std::chrono::duration_cast<std::chrono::milliseconds>(left).count(), 0));
        timeout = timeout < 0 ? ms : std::min(timeout, ms);
    }
    uint8_t bytes[256];
    size_t room = std::min(sizeof bytes, static_cast<size_t>(keys_.room()));
    if (pixels_.holding()) {
        auto left = held_at_ + escape_wait - clock::now();
        int ms = static_cast<int>(std::max<long>(std::chrono::duration_cast<std::chrono::milliseconds>(left).count(), 0));
        timeout = timeout < 0 ? ms : std::min(timeout, ms);
    }
    int n = port_.wait_for_input(bytes, room, timeout);
    // The terminal's replies (inside tmux, its answer that lets pictures
    // go) are taken out; the rest are keys.
    typed_.clear();
    bool was_holding = pixels_.holding();
    pixels_.filter(std::string_view(reinterpret_cast<const char*>(bytes), static_cast<size_t>(std::max(n, 0))), typed_);
    if (pixels_.holding() && (!was_holding || n > 0)) held_at_ = clock::now();
    if (n <= 0 && pixels_.holding() && clock::now() - held_at_ >= escape_wait) pixels_.flush(typed_);
    bool was_waiting = keys_.waiting();
    for (char c : typed_) keys_.feed(static_cast<uint8_t>(c));
    if (keys_.waiting() && (!was_waiting || !typed_.empty())) escape_at_ = clock::now();
    if (n <= 0 && keys_.waiting() && clock::now() - escape_at_ >= escape_wait) keys_.timeout();
    if (pixels_.take_ready()) dirty_ = true;
    // The terminal's answer came late and chose pictures: the pane and the
    // wall are made again for them.
    if (pixels_.take_late_choice()) resize();
}

}  // namespace

bool for_browser(const std::vector<std::string>& names) {
    return std::any_of(names.begin(), names.end(),
                       [](const std::string& name) { return name != "-" && is_named_catalog(name); });
}

int run_browser(const options& opts) {
    // Every name is looked at first, so that the ones that cannot be shown
    // are named before the screen is taken.
    int status = 0;
    std::vector<std::string> names;
    for (const std::string& name : opts.files) {
        std::string error;
        if (name == "-") {
            std::fputs("qrbview: standard input cannot be listed with folders and packs; name the file\n", stderr);
            status = 1;
            continue;
        }
        if (!is_named_catalog(name) && !check_art(name, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            status = 1;
            continue;
        }
        names.push_back(name);
    }
    std::unique_ptr<catalog> top;
    if (names.size() == 1) {
        std::string error;
        top = open_catalog(names.front(), error);
        if (!top) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    } else {
        top = std::make_unique<names_catalog>(std::move(names));
    }
    if (!terminal::keys_from_terminal_device()) {
        std::fputs("qrbview: no terminal to read keys from\n", stderr);
        return 1;
    }
    session s(std::move(top), opts);
    if (std::string refusal; !s.prepare(refusal)) {
        std::fprintf(stderr, "%s\n", refusal.c_str());
        return 1;
    }
    s.run();
    return status;
}

}  // namespace qrb::app
