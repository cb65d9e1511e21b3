#include "app/pager_program.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "app/art_loader.h"
#include "app/pixel_view.h"
#include "catalog/art_by_name.h"
#include "host/console.h"
#include "host/keydecoder.h"
#include "host/renderer.h"
#include "host/terminal.h"
#include "pacing/pacer.h"
#include "pager/held_files.h"
#include "pager/pager.h"
#include "pager/slideshow.h"

namespace qrb::app {
namespace {

using clock = std::chrono::steady_clock;

constexpr auto frame_interval = std::chrono::milliseconds(33);
// How long one round of the loop reads a file before it looks at the keys.
constexpr auto read_slice = std::chrono::milliseconds(8);
// The most bytes drawn between two looks at the clock: a few bytes of
// crafted art can take long to draw, and the keys are not to wait for a
// whole piece of the file.
constexpr uint64_t read_piece = 4096;
constexpr auto escape_wait = std::chrono::milliseconds(30);

class session {
public:
    session(file_opener open, std::vector<bool> reopenable, const options& opts, keydecoder* keys = nullptr,
            terminal_port& port = the_user_terminal())
        : open_(std::move(open)), files_(std::move(reopenable)), opts_(opts),
          renderer_(pager_colours(opts.colour)), keys_(keys != nullptr ? *keys : own_keys_), port_(port) {
        pager_.set_no_blink(opts.no_blink);
    }

    // Whether the pixels asked for can be drawn here; else why not.
    bool prepare(std::string& refusal) { return pixels_.prepare(opts_, refusal); }
    void run();
    // The pixels as another asked the terminal for them, and their end.
    void start_pixels_as(const pixel_view& asked) { pixels_.start_as(opts_, asked); }
    void leave_pixels() {
        std::string out;
        pixels_.leave(out);
        if (!out.empty()) port_.write(out);
    }
    // The pager on a terminal set up already, from file `first` until q or
    // Esc; the file shown last.
    size_t run_from(size_t first);

private:
    void show(size_t index);
    const document& current_doc() const;
    void resize();
    void handle(uint8_t code, uint8_t scan);
    void read_some();
    void play();
    void present();
    void wait();
    void fit();
    void take_input(std::string_view bytes);
    void slide();
    // The next frame clears the terminal and draws it all.
    void clear_screen() {
        renderer_.invalidate();
        cleared_ = true;
    }

    file_opener open_;
    held_files<art_loader> files_;
    const options& opts_;
    size_t current_ = 0;
    art_loader* loader_ = nullptr;  // the file shown, null when it could not be opened
    document failed_;               // shown instead, its name saying why
    canvas empty_{80, 1};
    pager pager_;
    renderer renderer_;
    keydecoder own_keys_;
    keydecoder& keys_;  // own_keys_, or the browser's, so that keys typed ahead are kept for it
    pixel_view pixels_;
    std::string typed_;  // keys from the terminal, its replies taken out
    std::string typed_ahead_;  // keys typed while the terminal was asked
    frame frame_;
    std::string out_;
    std::string picture_out_;  // the picture's part of a present
    std::string uploads_;      // its kitty uploads, which go ahead of the update
    terminal_port& port_;
    bool dirty_ = true;   // the frame must be presented
    bool cleared_ = true;  // the next frame clears the terminal
    bool quit_ = false;
    bool data_waiting_ = false;  // the file has nothing to read for now
    bool playing_ = false;       // the file is being played at modem speed
    pacer pacer_{0, clock::time_point{}};
    clock::time_point played_tick_{};
    int playing_top_ = 0;  // the first row shown while playing
    clock::time_point last_present_{};
    clock::time_point escape_at_{};  // when the decoder began to wait after ESC
    clock::time_point held_at_{};    // when a reply, or what may be one, began to arrive
    clock::time_point next_blink_{};  // when the blink's phase changes next
    // The slideshow, while it goes on; its picture has begun to be shown
    // once it is whole.
    std::optional<slideshow> slides_;
    bool slide_begun_ = false;
};

// Named files on a terminal of their own: it is asked, once, whether it
// draws pictures.
void session::run() {
    port_.setup();
    pixels_.start(opts_, typed_ahead_);
    run_from(0);
    port_.restore();
}

size_t session::run_from(size_t first) {
    if (opts_.slideshow_ms > 0) {
        slides_.emplace(std::chrono::milliseconds(opts_.slideshow_ms));
        pager_.set_mode("slideshow");
    }
    resize();
    show(first);
    if (std::string hint; pixels_.take_hint(hint)) pager_.say(hint);
    while (!quit_) {
        terminal_events events = port_.take_events();
        if (events.resumed) pixels_.forget();
        if (events.resized || events.resumed) resize();
        // Back in view inside tmux: tmux has drawn the pane again, without
        // the picture.
        if (pixels_.take_focus_in()) {
            clear_screen();
            dirty_ = true;
        }
        if (pixels_.take_ready()) dirty_ = true;
        uint8_t code = 0, scan = 0;
        while (!quit_ && keys_.pop_key(code, scan)) handle(code, scan);
        if (quit_) break;
        if (playing_) play();
        else read_some();
        if (slides_) slide();
        // Keys typed while the terminal was asked wait until the file has
        // been read for a moment, so that they move the picture as they
        // would have once it was shown.
        if (!typed_ahead_.empty()) {
            take_input(typed_ahead_);
            typed_ahead_.clear();
            continue;
        }
        // The blink's phases, from the first frame that has blinking text.
        if (!pixels_.blinking()) {
            next_blink_ = port_.now() + vga_blink_phase;
        } else if (port_.now() >= next_blink_) {
            pixels_.set_blink_hidden(!pixels_.blink_hidden());
            next_blink_ = port_.now() + vga_blink_phase;
            dirty_ = true;
        }
        // Played in pixels, the picture goes at most once a frame.
        bool held = playing_ && pager_.in_pixels() && port_.now() - last_present_ < frame_interval;
        if (dirty_ && !held) present();
        wait();
    }
    return current_;
}

const document& session::current_doc() const { return loader_ ? loader_->doc() : failed_; }

// A file is opened from its name each time it is shown, and read from its
// start; standard input is kept as it was read.
void session::show(size_t index) {
    current_ = index;
    loader_ = files_.show(index);
    if (loader_ == nullptr) {
        std::string error;
        std::unique_ptr<art_source> file = open_(index, error);
        if (file) {
            loader_ = files_.hold(std::make_unique<art_loader>(std::move(file), load_options_of(opts_)));
        } else {
            // Gone since the start: the status line says why.
            constexpr std::string_view program = "qrbview: ";
            if (error.starts_with(program)) error.erase(0, program.size());
            failed_ = document{error, &empty_, nullptr, false, false};
        }
    }
    pager_.open(current_doc(), static_cast<int>(index), static_cast<int>(files_.size()));
    fit();
    data_waiting_ = false;
    dirty_ = true;
    playing_ = opts_.baud > 0 && loader_ != nullptr && !loader_->done();
    playing_top_ = 0;
    pacer_ = pacer(opts_.baud, port_.now());
    slide_begun_ = false;
}

void session::resize() {
    int rows = 24, cols = 80;
    port_.size(rows, cols);
    pager_.resize(rows, cols);
    pixels_.resize(rows, cols);
    fit();
    clear_screen();
    dirty_ = true;
    slide_begun_ = false;  // the page has another size: the picture's while again
}

// The art's rows and columns in view, in pixels or in cells; going from
// one to the other the whole screen is drawn again.
void session::fit() {
    bool before = pager_.in_pixels();
    pixels_.fit(pager_, loader_ ? &loader_->doc() : nullptr);
    if (pager_.in_pixels() != before) clear_screen();
}

// Bytes from the keyboard: the terminal's replies out, the keys decoded.
void session::take_input(std::string_view bytes) {
    typed_.clear();
    bool was_holding = pixels_.holding();
    pixels_.filter(bytes, typed_);
    if (pixels_.holding() && (!was_holding || !bytes.empty())) held_at_ = port_.now();
    if (pixels_.take_late_choice()) {
        fit();
        clear_screen();
        dirty_ = true;
    }
    std::string line;
    if (pixels_.take_failure(line)) {
        fit();
        pager_.say(line);
        dirty_ = true;
    }
    bool was_waiting = keys_.waiting();
    for (char c : typed_) keys_.feed(static_cast<uint8_t>(c));
    if (keys_.waiting() && (!was_waiting || !typed_.empty())) escape_at_ = port_.now();
}

void session::handle(uint8_t code, uint8_t scan) {
    dirty_ = true;
    pixels_.key_seen();
    if (slides_) {
        // Any key stops the slideshow, and does nothing else; q and Esc
        // leave as well.
        slides_.reset();
        pager_.set_mode("");
        if (code == 'q' || code == 'Q' || code == key_esc) quit_ = true;
        return;
    }
    if (playing_) {
        // While playing: Space or Enter for the rest at once, q or Esc to
        // leave; other keys wait for the pager.
        if (code == ' ' || code == key_enter) playing_ = false;
        if (code == 'q' || code == 'Q' || code == key_esc) quit_ = true;
        return;
    }
    switch (pager_.key(code, scan)) {
    case pager_command::quit: quit_ = true; break;
    case pager_command::next_file:
        if (current_ + 1 < files_.size()) show(current_ + 1);
        break;
    case pager_command::previous_file:
        if (current_ > 0) show(current_ - 1);
        break;
    case pager_command::none: break;
    }
}

// A slice of the file at a time, so that keys are looked at between; the
// picture is shown as it grows, a frame at a time.
void session::read_some() {
    art_loader* loader = loader_;
    if (loader == nullptr || loader->done()) return;
    auto until = port_.now() + read_slice;
    art_loader::progress p = art_loader::progress::more;
    while (p == art_loader::progress::more && port_.now() < until) p = loader->step(read_piece);
    data_waiting_ = p == art_loader::progress::waiting;
    pager_.update(loader->doc());
    if (p == art_loader::progress::done) fit();  // the record, read at the end, may choose the font
    if (p == art_loader::progress::done || port_.now() - last_present_ >= frame_interval) dirty_ = true;
}

// Once the picture is whole (and played), its while at the top, its
// scroll and its while at the end go by the clock; then the next file, and
// after the last the first again.
void session::slide() {
    auto now = port_.now();
    if (!slide_begun_) {
        if (playing_ || (loader_ != nullptr && !loader_->done())) return;
        int rows = loader_ != nullptr ? loader_->art().rows() : 0;
        slides_->begin(now, pager_.top(), rows, pager_.page_rows());
        slide_begun_ = true;
    }
    if (slides_->over(now)) {
        show(current_ + 1 < files_.size() ? current_ + 1 : 0);
        return;
    }
    int top = slides_->top_at(now);
    if (top != pager_.top()) {
        pager_.scroll_to_row(top);
        dirty_ = true;
    }
}

// At each tick, what has arrived since the one before, and one frame.
void session::play() {
    art_loader* loader = loader_;
    auto now = pacer_.last_tick(port_.now());
    if (now == played_tick_ && !loader->done()) return;  // this tick is shown already
    played_tick_ = now;
    art_loader::progress p = art_loader::progress::more;
    for (uint64_t allowed = pacer_.allowance(now); allowed > 0 && p == art_loader::progress::more;
         allowed = pacer_.allowance(now)) {
        uint64_t before = loader->fed();
        p = loader->step(allowed);
        pacer_.take(loader->fed() - before);
    }
    data_waiting_ = p == art_loader::progress::waiting;
    pager_.update(loader->doc());
    if (loader->done()) {
        playing_ = false;
        fit();
        // In pixels the place stays with the art's last rows.
        pager_.follow(loader->cursor_row());
    }
    dirty_ = true;
}

void session::present() {
    int moved = 0;
    // Played in pixels: the pager's frame, its place following the art
    // down, and the picture as it is so far.
    const bool played_in_text = playing_ && !pager_.in_pixels();
    if (playing_ && !played_in_text) pager_.follow(loader_->cursor_row());
    if (played_in_text) {
        // The art scrolls the screen as it goes down: the terminal does it.
        int top = pager_.playing_top(loader_->cursor_row());
        moved = top - playing_top_;
        playing_top_ = top;
        pager_.compose_playing(frame_, top);
        pager_.take_scroll();
    } else {
        pager_.compose(frame_);
        moved = pager_.take_scroll();
    }
    if (moved != 0) renderer_.scroll(1, played_in_text ? frame_.rows : frame_.rows - 1, moved);
    out_.clear();
    // A terminal cleared for this frame has lost the picture too.
    bool redraw = cleared_;
    renderer_.render(frame_, out_);
    // The picture goes inside the frame's synchronized update, so that the
    // status line and the picture change together.
    std::string& picture = picture_out_;
    picture.clear();
    if (played_in_text) pixels_.hide(picture);
    else pixels_.paint(pager_, &current_doc(), redraw, picture);
    uploads_.clear();
    pixels_.take_uploads(uploads_);
    if (!picture.empty() || !uploads_.empty()) {
        append_in_update(out_, picture, uploads_);
        renderer_.cursor_moved();
    }
    cleared_ = false;
    if (!out_.empty()) port_.write(out_);
    last_present_ = port_.now();
    dirty_ = false;
}

// For keys, and while the file is read, for its next bytes or the next
// frame; a lone ESC is Esc once nothing more has come for a moment.
void session::wait() {
    art_loader* loader = loader_;
    bool loading = loader != nullptr && !loader->done();
    // Milliseconds until then, rounded up: a wait never ends before the
    // moment it waits for.
    auto until = [this](clock::time_point t) {
        auto left = t - port_.now();
        return left <= clock::duration::zero() ? 0
                                               : static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
    };
    auto at_most = [](int timeout, int ms) { return timeout < 0 ? ms : std::min(timeout, ms); };
    int timeout = -1;
    if (loading && !data_waiting_) timeout = 0;
    if (loading && data_waiting_) timeout = std::max(until(last_present_ + frame_interval), 1);
    if (playing_) timeout = until(pacer_.next_tick(port_.now()));
    if (pixels_.blinking()) timeout = at_most(timeout, std::max(until(next_blink_), 1));
    if (keys_.waiting()) timeout = at_most(timeout, until(escape_at_ + escape_wait));
    if (slides_ && slide_begun_) timeout = at_most(timeout, until(slides_->next_change(port_.now())));
    port_.wake_for(loading && data_waiting_ ? loader->fd() : -1);
    uint8_t bytes[256];
    size_t room = std::min(sizeof bytes, static_cast<size_t>(keys_.room()));
    if (pixels_.holding()) timeout = at_most(timeout, until(held_at_ + escape_wait));
    int n = port_.wait_for_input(bytes, room, timeout);
    take_input(std::string_view(reinterpret_cast<const char*>(bytes), static_cast<size_t>(std::max(n, 0))));
    if (n <= 0 && pixels_.holding() && port_.now() - held_at_ >= escape_wait) {
        // Nothing more came: what looked like the start of a reply was typed.
        typed_.clear();
        pixels_.flush(typed_);
        bool was_waiting = keys_.waiting();
        for (char c : typed_) keys_.feed(static_cast<uint8_t>(c));
        if (keys_.waiting() && !was_waiting) escape_at_ = port_.now();
        return;
    }
    if (n <= 0 && keys_.waiting() && port_.now() - escape_at_ >= escape_wait) keys_.timeout();
}

}  // namespace

colourmode pager_colours(colour_choice choice) {
    switch (choice) {
    case colour_choice::truecolor: return colourmode::truecolor;
    case colour_choice::cube256: return colourmode::cube256;
    case colour_choice::ansi16: return colourmode::ansi16;
    case colour_choice::automatic:
    case colour_choice::never: break;  // art needs its colours on a terminal
    }
    return pick_colourmode(std::getenv("TERM"), std::getenv("COLORTERM"));
}

int run_pager(const options& opts) {
    // Every file is looked at first, so that the ones that cannot be shown
    // are named before the screen is taken; each is closed again at once,
    // and opened when it is shown.
    int status = 0;
    std::vector<std::string> names;
    std::vector<bool> reopenable;
    for (const std::string& name : opts.files) {
        std::string error;
        if (name == "-" && isatty(STDIN_FILENO)) {
            // The keys would be read as art, and the art as keys.
            std::fputs("qrbview: standard input is the terminal; pipe the art in, or name the file\n", stderr);
            status = 1;
            continue;
        }
        if (!check_art(name, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            status = 1;
            continue;
        }
        names.push_back(name);
        reopenable.push_back(name != "-");
    }
    if (names.empty()) return status;
    if (!terminal::keys_from_terminal_device()) {
        std::fputs("qrbview: no terminal to read keys from\n", stderr);
        return 1;
    }
    session s([&names](size_t index, std::string& error) -> std::unique_ptr<art_source> {
        return open_art(names[index], error);
    }, std::move(reopenable), opts);
    if (std::string refusal; !s.prepare(refusal)) {
        std::fprintf(stderr, "%s\n", refusal.c_str());
        return 1;
    }
    s.run();
    return status;
}

void page_on(terminal_port& port, size_t count, const file_opener& open, const options& opts) {
    session s(open, std::vector<bool>(count, true), opts, nullptr, port);
    s.run();
}

size_t page_through(size_t count, size_t first, const file_opener& open, const options& opts, keydecoder& keys,
                    const pixel_view& pixels) {
    session s(open, std::vector<bool>(count, true), opts, &keys);
    s.start_pixels_as(pixels);
    size_t last = s.run_from(first);
    s.leave_pixels();
    return last;
}

}  // namespace qrb::app
