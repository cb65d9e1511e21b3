// The pager's picture in pixels: which protocol (the options, the
// environment and, for auto, the terminal's answers), the picture --png
// draws of the document shown, at the scale that fits, and its window put
// on the terminal at each present. The pager itself keeps the place, the
// keys and the status line.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/options.h"
#include "pager/pager.h"
#include "pixels/painter.h"
#include "pixels/tile_painter.h"
#include "pixels/picture.h"
#include "pixels/terminal_replies.h"
#include "pixels/tmux_passthrough.h"
#include "pixels/viewport.h"

namespace qrb::app {

// Whether auto may ask the terminal as it is: not under tmux or screen,
// which pass neither the query nor the pictures through as they are
// (tmux does, through its passthrough, when asked to).
bool pixels_possible(const char* tmux, const char* term);

// The pager's rows of a picture on a screen: the area, a page (the area
// for a stretched picture, whose rows differ in height; else the whole
// rows in it) and where each row starts.
pixel_rows rows_of(const pixel_picture& picture, const pixel_screen& screen);

// How long each phase of the blink lasts: a VGA toggles blinking text
// every 16 frames of its vertical sync, 70.087 Hz in its text modes
// (28.322 MHz, 900 dots a line, 449 lines a frame): 228.3 ms shown,
// 228.3 ms hidden.
inline constexpr std::chrono::microseconds vga_blink_phase{228'290};

// A frame's bytes with the picture's put inside its synchronized update
// (CSI ?2026h ... l), so that the text and the picture change together,
// and kitty uploads ahead of the update (after the frame's clear, which
// would take an image not yet placed with it): kitty 0.26 loses an upload
// inside an update whose bytes reach it in pieces (a busy machine, a slow
// link), and an upload shows nothing until it is placed.
void append_in_update(std::string& frame_bytes, const std::string& picture, const std::string& uploads = {});

class pixel_view {
public:
    // Before terminal::setup: inside tmux, tmux is asked whether it passes
    // pictures through and where the pane is. False, with the line to
    // print in `refusal`, when --pixels asks for a protocol that cannot
    // get through (tmux without passthrough, GNU screen).
    bool prepare(const options& opts, std::string& refusal);
    // After terminal::setup: decides the protocol, asking the terminal
    // when the choice is auto (through tmux, inside it). Keys typed
    // meanwhile are appended to typed.
    void start(const options& opts, std::string& typed);
    // The same choice as `asked` made, without asking again: for a pager
    // shown many times in one run (from the browser).
    void start_as(const options& opts, const pixel_view& asked);
    // Deletes what is on the terminal of ours and draws no more: the
    // pager gives the terminal back to text (the browser's list).
    void leave(std::string& out);
    pixel_protocol protocol() const { return protocol_; }

    // The terminal's size; the cell size in pixels is read again, and
    // inside tmux the pane's place.
    void resize(int rows, int cols);
    // A key came: inside tmux, which may have drawn over the picture
    // meanwhile, the next paint puts all of it there again.
    void key_seen();
    // Inside tmux, the pane has come back into view (a focus event): the
    // screen is to be drawn again, the picture with it.
    bool take_focus_in();
    // Inside tmux, the answer that lets the picture go has come: the
    // frame is to be presented again.
    bool take_ready();
    // Why pictures are not drawn where they could be (tmux without
    // passthrough), for the status line, once.
    bool take_hint(std::string& line);
    // The terminal was set up again (after a stop): nothing of ours is on it.
    void forget();

    // Before the pager composes: the art's rows and columns in view, from
    // the document's picture; back to cells where it cannot be drawn.
    void fit(pager& view, const document* doc);
    // After the text of the frame: the picture's bytes, or its removal
    // while a box covers it. With redraw the terminal was cleared.
    void paint(const pager& view, const document* doc, bool redraw, std::string& out);
    // The picture comes off the terminal.
    void hide(std::string& out);

    // Small pictures at cells of their own (the browser's preview pane and
    // wall), in place of those shown before; with redraw the terminal was
    // cleared. False when pictures are not drawn (text).
    bool draws_pictures() const { return protocol_ != pixel_protocol::text; }
    const pixel_screen& screen() const { return screen_; }
    void paint_tiles(const std::vector<placed_tile>& tiles, bool redraw, std::string& out);
    // Every tile off the terminal (the pager over the list).
    void hide_tiles(std::string& out);
    // The farewell set again, after a pager of its own had set its own.
    void renew_farewell() {
        farewell_.clear();
        update_farewell(true);
    }

    // Whether the picture last painted has blinking text in view that is
    // to blink (not --no-blink), and the phase to paint next.
    bool blinking() const { return painter_ && blinking_in_view_ && !hidden_ && !opts_->no_blink; }
    void set_blink_hidden(bool hidden) { blink_hidden_ = hidden; }
    bool blink_hidden() const { return blink_hidden_; }

    // Bytes from the keyboard: the terminal's replies to our commands are
    // taken out, the rest appended to keys. A kitty error turns the pixels
    // off; the line for the status line is then in failure.
    void filter(std::string_view bytes, std::string& keys);
    bool holding() const { return filtering() && replies_.holding(); }
    void flush(std::string& keys) { replies_.flush(keys); }
    bool take_failure(std::string& line);
    // The terminal's answer came after the start-up wait (a slow link, a
    // busy machine) and chose pixels: the pager is to fit the picture and
    // draw the screen again. Once.
    bool take_late_choice();
    // The kitty uploads of the last paint, taken out of its bytes to go
    // ahead of the frame's synchronized update (append_in_update).
    void take_uploads(std::string& into) {
        into += uploads_;
        uploads_.clear();
    }

private:
    bool filtering() const { return protocol_ == pixel_protocol::kitty || passthrough_ || awaiting_answer_; }
    // The painter's bytes on their way: through tmux when inside it.
    void send(std::string bytes, std::string& out);
    // The picture of the document, as --png would draw it at the scale
    // that fits; false when it cannot be drawn.
    bool picture_of(const document& doc, raster_style& style, bool& stretch, std::string& why);
    void update_farewell(bool always = false);
    bool held_for_tmux(bool& redraw, std::string& out);
    void make_painter();

    const options* opts_ = nullptr;
    pixel_protocol protocol_ = pixel_protocol::text;
    reply_filter replies_;
    std::unique_ptr<pixel_painter> painter_;
    std::unique_ptr<tile_painter> tiles_;
    pixel_screen screen_;
    std::string failure_;
    bool failed_ = false;
    // What the uploads were drawn from; another means they are stale.
    struct source {
        const canvas* art = nullptr;
        const unsigned char* font = nullptr;
        int bits = 0, scale = 0;
        bool stretch = false, ice = false;
        friend bool operator==(const source&, const source&) = default;
    } drawn_{};
    bool hidden_ = true;
    std::string farewell_;
    bool in_tmux_ = false, passthrough_ = false;  // inside tmux; its passthrough carries the pictures
    tmux_pane pane_;
    bool focus_events_ = false;  // asked for, inside tmux
    // Inside tmux, pictures sent while tmux is yet to draw the pane again
    // (after the alternate screen, a resize, the pane back in view) are
    // dropped: first a Device Attributes question, which tmux answers once
    // it has read what came before, and the picture after the answer.
    bool sync_wanted_ = false;
    int sync_answers_ = -1;  // the replies that mean the answer has come; -1 when none is awaited
    bool owed_redraw_ = false;  // the paint put off was to draw all of it
    std::string hint_;
    bool awaiting_answer_ = false;  // asked, and the answer is yet to come
    bool blink_hidden_ = false;     // the phase of the blink to paint
    bool blinking_in_view_ = false;
    std::vector<pixel_rect> blinking_;
    bool late_choice_ = false;
    std::string painted_;  // a paint's bytes before they are sent
    std::string uploads_;  // kitty uploads, to go ahead of the frame
};

}  // namespace qrb::app
