// The pager: a window of terminal rows onto a tall canvas, moved with the
// keys of less, with a status line at the bottom. It composes frames of
// cells and does no I/O; the host feeds it keys and the terminal's size.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "canvas/canvas.h"
#include "sauce/sauce.h"
#include "screen/frame.h"

namespace qrb {

// One named file as the pager shows it.
struct document {
    std::string name;  // as named on the command line
    const canvas* art = nullptr;
    const sauce* record = nullptr;  // null when the file has none
    bool ice = false;               // the blink bit gives bright backgrounds
    bool loading = false;           // more of the file is still to be read
    bool terminal = false;          // drawn in the terminal dialect, not the DOS one
};

enum class pager_command : uint8_t { none, quit, next_file, previous_file };

class pager {
public:
    // The terminal's size; the picture gets every row but the last.
    void resize(int rows, int cols);
    // Shows a document from its top left; index and count say which of
    // how many files it is.
    void open(const document& doc, int index, int count);
    // The document's canvas may have grown.
    void update(const document& doc) { doc_ = &doc; clamp(); }

    // A key: a plain code, or 0 with the scan code of an extended key.
    pager_command key(uint8_t code, uint8_t scan = 0);

    void compose(frame& out) const;
    // While the file plays at modem speed: the whole terminal shows the
    // rows a terminal of its size would show, the last ones the art has
    // reached (down to the cursor's row), and no status line. The first of
    // them, then the frame.
    int playing_top(int cursor_row) const;
    void compose_playing(frame& out, int top) const;
    // Rows the picture moved up (down when negative) since the last call,
    // for the terminal to scroll them; 0 when it did not move, or moved
    // sideways.
    int take_scroll();

    int top() const { return top_; }
    int left() const { return left_; }
    int page_rows() const { return rows_ > 1 ? rows_ - 1 : 1; }
    bool showing_info() const { return info_; }

private:
    int picture_rows() const { return doc_ && doc_->art ? doc_->art->rows() : 0; }
    int picture_cols() const { return doc_ && doc_->art ? doc_->art->width() : 0; }
    const std::vector<char32_t>* others() const {
        return doc_ && doc_->art && !doc_->art->others().empty() ? &doc_->art->others() : nullptr;
    }
    void scroll_to(int top);
    void pan_to(int left);
    void clamp();
    void compose_status(frame& out) const;
    void compose_info(frame& out) const;

    const document* doc_ = nullptr;
    int index_ = 0, count_ = 1;
    int rows_ = 25, cols_ = 80;
    int top_ = 0, left_ = 0;
    int scrolled_ = 0;          // since take_scroll
    bool sideways_ = false;     // panned since take_scroll
    bool info_ = false;         // the SAUCE box is up
};

}  // namespace qrb
