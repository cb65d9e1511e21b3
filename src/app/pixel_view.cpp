#include "app/pixel_view.h"

#include <cstdlib>
#include <string_view>
#include <unistd.h>

#include "export/png.h"
#include "host/pixel_query.h"
#include "host/terminal.h"
#include "host/tmux_query.h"
#include "pixels/kitty.h"
#include "pixels/kitty_painter.h"
#include "pixels/picture.h"
#include "pixels/sixel_painter.h"

namespace qrb::app {

bool pixels_possible(const char* tmux, const char* term) {
    if (tmux != nullptr && *tmux != '\0') return false;
    std::string_view name = term != nullptr ? term : "";
    return !name.starts_with("screen") && !name.starts_with("tmux");
}

void append_in_update(std::string& frame_bytes, const std::string& picture, const std::string& uploads) {
    constexpr std::string_view update_begin = "\x1b[?2026h", update_end = "\x1b[?2026l";
    constexpr std::string_view clear = "\x1b[0m\x1b[2J";
    if (!uploads.empty()) {
        std::string ahead;
        if (frame_bytes.starts_with(update_begin) && frame_bytes.compare(update_begin.size(), clear.size(), clear) == 0) {
            ahead = clear;
            frame_bytes.erase(update_begin.size(), clear.size());
        }
        ahead += uploads;
        frame_bytes.insert(0, ahead);
    }
    if (frame_bytes.ends_with(update_end)) frame_bytes.resize(frame_bytes.size() - update_end.size());
    else frame_bytes += "\x1b[?2026h";
    frame_bytes += picture;
    frame_bytes += update_end;
}

pixel_rows rows_of(const pixel_picture& picture, const pixel_screen& screen) {
    pixel_rows rows;
    rows.area = screen.area_height();
    rows.page = picture.stretched() ? rows.area : rows_in_view(screen, picture.row_height()) * picture.row_height();
    rows.row_top = [face = picture.face_height(), scale = picture.scale(), stretch = picture.stretched()](int r) {
        return pixel_row_top(r, face, scale, stretch);
    };
    return rows;
}

namespace {

// Focus events: tmux (with focus-events on) says when the pane comes
// back into view, after it has drawn it again.
constexpr std::string_view focus_on = "\x1b[?1004h", focus_off = "\x1b[?1004l";

const char* choice_name(pixel_choice c) { return c == pixel_choice::kitty ? "kitty" : "sixel"; }

}  // namespace

bool pixel_view::prepare(const options& opts, std::string& refusal) {
    const bool forced = opts.pixels == pixel_choice::kitty || opts.pixels == pixel_choice::sixel;
    in_tmux_ = inside_tmux();
    passthrough_ = false;
    if (in_tmux_ && opts.pixels != pixel_choice::never) {
        bool asked = ask_tmux(pane_);
        passthrough_ = asked && tmux_passes_pictures(pane_);
        if (!passthrough_) hint_ = asked ? tmux_hint(pane_) : "pictures in tmux: set -g allow-passthrough on";
        if (forced && !passthrough_) {
            refusal = std::string("qrbview: --pixels=") + choice_name(opts.pixels) + " inside tmux: " + hint_ +
                      (asked ? "" : " (tmux did not answer)");
            return false;
        }
    }
    if (forced && inside_screen()) {
        refusal = std::string("qrbview: --pixels=") + choice_name(opts.pixels) +
                  ": GNU screen passes no pictures through; run qrbview outside it";
        return false;
    }
    return true;
}

void pixel_view::start(const options& opts, std::string& typed) {
    opts_ = &opts;
    switch (opts.pixels) {
    case pixel_choice::never: protocol_ = pixel_protocol::text; break;
    case pixel_choice::kitty: protocol_ = pixel_protocol::kitty; break;
    case pixel_choice::sixel: protocol_ = pixel_protocol::sixel; break;
    case pixel_choice::automatic:
        if (!isatty(STDOUT_FILENO)) break;
        if (passthrough_) {
            // The same question, through tmux to the terminal it draws on,
            // once tmux has read the alternate screen's start (before, it
            // would drop what passes through).
            reply_filter tmux_itself;
            ask_terminal(tmux_itself, typed, pixel_query_wait_ms, "\x1b[c");
            std::string through;
            append_passthrough(pixel_query(), through);
            ask_terminal(replies_, typed, pixel_query_wait_ms, through);
        } else if (pixels_possible(std::getenv("TMUX"), std::getenv("TERM"))) {
            ask_terminal(replies_, typed);
        } else {
            break;
        }
        protocol_ = replies_.chosen();
        // The answer may still come, and choose then.
        awaiting_answer_ = !replies_.answers().device_attributes;
        break;
    }
    if (protocol_ == pixel_protocol::text && !awaiting_answer_) passthrough_ = false;
    sync_wanted_ = passthrough_;
    make_painter();
}

void pixel_view::start_as(const options& opts, const pixel_view& asked) {
    opts_ = &opts;
    protocol_ = asked.protocol_;
    replies_ = asked.replies_;
    in_tmux_ = asked.in_tmux_;
    passthrough_ = asked.passthrough_;
    pane_ = asked.pane_;
    hint_ = asked.hint_;
    make_painter();
}

void pixel_view::make_painter() {
    const terminal_answers& a = replies_.answers();
    painter_.reset();
    // Inside tmux no answer is asked for: it would come to whichever pane
    // is active by then.
    if (protocol_ == pixel_protocol::kitty) painter_ = std::make_unique<kitty_painter>(passthrough_ ? 2 : 1);
    if (protocol_ == pixel_protocol::sixel)
        painter_ = std::make_unique<sixel_painter>(a.graphics_width, a.graphics_height, a.registers, passthrough_);
}

void pixel_view::send(std::string bytes, std::string& out) {
    if (passthrough_) {
        through_tmux(bytes, pane_, out);
        return;
    }
    if (protocol_ == pixel_protocol::kitty) qrb::take_uploads(bytes, uploads_);
    out += bytes;
}

bool pixel_view::take_hint(std::string& line) {
    if (hint_.empty()) return false;
    line = std::move(hint_);
    hint_.clear();
    return true;
}

bool pixel_view::take_focus_in() {
    if (!replies_.take_focus_in()) return false;
    sync_wanted_ = passthrough_;
    return true;
}

bool pixel_view::take_ready() {
    if (sync_answers_ < 0 || replies_.device_attributes_replies() < sync_answers_) return false;
    sync_answers_ = -1;
    return true;
}

// Inside tmux, after what makes tmux draw the pane again, a question it
// answers once it has read all before it; the picture waits for the
// answer (take_ready), and then draws all it would have drawn.
bool pixel_view::held_for_tmux(bool& redraw, std::string& out) {
    if (passthrough_ && (sync_wanted_ || sync_answers_ >= 0)) {
        if (sync_wanted_) {
            out += "\x1b[c";
            sync_answers_ = replies_.device_attributes_replies() + 1;
            sync_wanted_ = false;
        }
        owed_redraw_ = owed_redraw_ || redraw;
        return true;
    }
    redraw = redraw || owed_redraw_;
    owed_redraw_ = false;
    return false;
}

void pixel_view::paint_tiles(const std::vector<placed_tile>& tiles, bool redraw, std::string& out) {
    if (!draws_pictures() || held_for_tmux(redraw, out)) return;
    if (!tiles_) {
        const terminal_answers& a = replies_.answers();
        tiles_ = std::make_unique<tile_painter>(protocol_, a.graphics_width, a.graphics_height, a.registers, passthrough_);
    }
    painted_.clear();
    tiles_->show(tiles, screen_, redraw, painted_);
    send(painted_, out);
    update_farewell();
}

void pixel_view::hide_tiles(std::string& out) {
    if (!tiles_) return;
    painted_.clear();
    tiles_->hide(painted_);
    send(painted_, out);
}

void pixel_view::key_seen() {
    if (passthrough_ && painter_) painter_->drawn_over();
}

void pixel_view::leave(std::string& out) {
    if (painter_) send(painter_->farewell(), out);
    if (focus_events_) out += focus_off;
    focus_events_ = false;
    painter_.reset();
    drawn_ = {};
    hidden_ = true;
    update_farewell();
}

void pixel_view::resize(int rows, int cols) {
    screen_.rows = rows;
    screen_.cols = cols;
    // The pane may have moved on the terminal, as tmux laid the panes out again.
    if (passthrough_) {
        sync_wanted_ = true;
        tmux_pane now;
        if (ask_tmux(now)) {
            pane_.top = now.top;
            pane_.left = now.left;
        }
    }
    int w = 0, h = 0;
    const terminal_answers& a = replies_.answers();
    if (cell_pixels(w, h)) {
        screen_.cell_width = w;
        screen_.cell_height = h;
    } else if (a.cell_width > 0 && a.cell_height > 0) {
        screen_.cell_width = a.cell_width;
        screen_.cell_height = a.cell_height;
    }
}

void pixel_view::forget() {
    if (painter_) painter_->forget();
    if (tiles_) tiles_->forget();
    drawn_ = {};
    focus_events_ = false;  // set up again: asked for again at the next paint
    sync_wanted_ = passthrough_;
    update_farewell();
}

bool pixel_view::picture_of(const document& doc, raster_style& style, bool& stretch, std::string& why) {
    png_options asked{opts_->font, opts_->bits, 1};
    png_options how = png_options_for(asked, doc.record, doc.art->look().codepage);
    if (!png_style(*doc.art, doc.ice, how, style, why)) return false;
    style.scale = scale_for(screen_, doc.art->width() * style.bits, opts_->scale);
    stretch = how.stretch;
    return true;
}

void pixel_view::fit(pager& view, const document* doc) {
    raster_style style;
    bool stretch = false;
    std::string why;
    if (!painter_ || failed_ || doc == nullptr || doc->art == nullptr || !picture_of(*doc, style, stretch, why)) {
        if (view.in_pixels()) view.show_in_pixels(0, 0);
        return;
    }
    pixel_picture picture(*doc->art, style, stretch);
    view.show_in_pixels(rows_in_view(screen_, picture.row_height()), columns_in_view(screen_, picture.column_width()),
                        rows_of(picture, screen_));
}

void pixel_view::hide(std::string& out) {
    if (painter_ && !hidden_) {
        painted_.clear();
        painter_->hide(painted_);
        send(painted_, out);
    }
    hidden_ = true;
}

void pixel_view::paint(const pager& view, const document* doc, bool redraw, std::string& out) {
    if (failed_ && painter_) {
        painted_.clear();
        painter_->discard(painted_);
        send(painted_, out);
        painter_.reset();
        update_farewell();
    }
    if (!painter_) return;
    if (passthrough_ && !focus_events_) {
        out += focus_on;
        focus_events_ = true;
    }
    if (held_for_tmux(redraw, out)) return;
    if (!view.in_pixels() || doc == nullptr || doc->art == nullptr || view.showing_info() || view.showing_help()) {
        hide(out);
        return;
    }
    raster_style style;
    bool stretch = false;
    std::string why;
    if (!picture_of(*doc, style, stretch, why)) return;
    source now{doc->art, style.face.bitmap, style.bits, style.scale, stretch, style.ice};
    painted_.clear();
    if (!(now == drawn_)) {
        painter_->discard(painted_);
        drawn_ = now;
    }
    style.blink_hidden = blink_hidden_ && !opts_->no_blink;
    pixel_picture picture(*doc->art, style, stretch);
    pixel_window w =
        window_onto(screen_, picture.width(), picture.height(), picture.column_left(view.left()), view.pixel_top());
    blinking_.clear();
    picture.blinking(w.x, w.y, w.width, w.height, blinking_);
    blinking_in_view_ = !blinking_.empty();
    int settled = !doc->loading ? picture.height() : stretch ? 0 : picture.row_top(std::max(doc->art->rows() - 1, 0));
    painter_->show(picture, screen_, w, settled, redraw, painted_);
    send(painted_, out);
    hidden_ = false;
    update_farewell();
}

void pixel_view::filter(std::string_view bytes, std::string& keys) {
    if (!filtering()) {
        keys.append(bytes);
        return;
    }
    replies_.feed(bytes, keys);
    if (awaiting_answer_ && replies_.answers().device_attributes) {
        awaiting_answer_ = false;
        protocol_ = replies_.chosen();
        if (protocol_ == pixel_protocol::text) {
            passthrough_ = false;
        } else {
            make_painter();
            sync_wanted_ = passthrough_;
            late_choice_ = true;
        }
    }
    kitty_failure failure;
    if (replies_.take_failure(failure) && !failed_) {
        // The terminal knows the protocol but could not draw: text from
        // here on, and the reason on the status line.
        failed_ = true;
        std::string message = failure.message.substr(0, 60);
        for (char& c : message)
            if (c < ' ' || c > '~') c = '?';
        failure_ = "kitty graphics failed (" + message + "): shown in text";
    }
}

bool pixel_view::take_late_choice() {
    bool was = late_choice_;
    late_choice_ = false;
    return was;
}

bool pixel_view::take_failure(std::string& line) {
    if (failure_.empty()) return false;
    line = std::move(failure_);
    failure_.clear();
    return true;
}

void pixel_view::update_farewell(bool always) {
    std::string now;
    if (painter_) send(painter_->farewell(), now);
    if (tiles_) send(tiles_->farewell(), now);
    if (focus_events_) now += focus_off;
    if (now == farewell_ && !always) return;
    farewell_ = now;
    terminal::set_farewell(farewell_);
}

}  // namespace qrb::app
