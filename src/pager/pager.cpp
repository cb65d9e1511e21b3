#include "pager/pager.h"

#include <algorithm>
#include <string_view>

#include "sauce/fields.h"
#include "screen/cp437.h"
#include "screen/keyboard.h"

namespace qrb {
namespace {

constexpr uint8_t status_attr = 0x70;  // black on light grey
constexpr uint8_t info_attr = 0x1f;    // white on blue
constexpr uint8_t info_label_attr = 0x1e;

// Writes code page 437 text into a row of the frame from col, cut at the
// frame's edge; returns the column after it.
int put_text(frame& f, int row, int col, std::string_view codes, uint8_t attr) {
    for (char ch : codes) {
        if (col >= f.cols) break;
        if (col >= 0) f.at(row, col) = {static_cast<uint8_t>(ch), attr, 0, {}, {}};
        ++col;
    }
    return col;
}

std::string number(int n) { return std::to_string(n); }

}  // namespace

void pager::resize(int rows, int cols) {
    rows_ = std::max(rows, 1);
    cols_ = std::max(cols, 1);
    clamp();
    scrolled_ = 0;
    sideways_ = true;  // the whole frame is new
}

void pager::open(const document& doc, int index, int count) {
    doc_ = &doc;
    index_ = index;
    count_ = count;
    top_ = left_ = 0;
    info_ = false;
    scrolled_ = 0;
    sideways_ = true;
}

void pager::clamp() {
    int last_top = std::max(picture_rows() - page_rows(), 0);
    int last_left = std::max(picture_cols() - cols_, 0);
    top_ = std::clamp(top_, 0, last_top);
    left_ = std::clamp(left_, 0, last_left);
}

void pager::scroll_to(int top) {
    int before = top_;
    top_ = top;
    clamp();
    scrolled_ += top_ - before;
}

void pager::pan_to(int left) {
    int before = left_;
    left_ = left;
    clamp();
    if (left_ != before) sideways_ = true;
}

pager_command pager::key(uint8_t code, uint8_t scan) {
    if (info_) {
        // Any key takes the box away; the keys that leave still leave.
        info_ = false;
        sideways_ = true;
        if (code == 'q' || code == 'Q' || code == key_esc) return pager_command::quit;
        return pager_command::none;
    }
    int page = page_rows();
    int pan = std::max(cols_ / 2, 1);
    if (code == key_extended) {
        switch (scan) {
        case scan_up: scroll_to(top_ - 1); break;
        case scan_down: scroll_to(top_ + 1); break;
        case scan_pgup: scroll_to(top_ - page); break;
        case scan_pgdn: scroll_to(top_ + page); break;
        case scan_home: scroll_to(0); break;
        case scan_end: scroll_to(picture_rows()); break;
        case scan_left: pan_to(left_ - pan); break;
        case scan_right: pan_to(left_ + pan); break;
        default: break;
        }
        return pager_command::none;
    }
    switch (code) {
    case 'k': case 'y': scroll_to(top_ - 1); break;
    case 'j': case 'e': case key_enter: scroll_to(top_ + 1); break;
    case 'b': case 'w': scroll_to(top_ - page); break;
    case ' ': case 'f': case 'z': scroll_to(top_ + page); break;
    case 'u': scroll_to(top_ - page / 2); break;
    case 'd': scroll_to(top_ + page / 2); break;
    case 'g': case '<': scroll_to(0); break;
    case 'G': case '>': scroll_to(picture_rows()); break;
    case 'h': pan_to(left_ - pan); break;
    case 'l': pan_to(left_ + pan); break;
    case 'n': return pager_command::next_file;
    case 'p': case 'N': return pager_command::previous_file;
    case 'i':
        info_ = true;
        sideways_ = true;
        break;
    case 'q': case 'Q': case key_esc: return pager_command::quit;
    default: break;
    }
    return pager_command::none;
}

int pager::take_scroll() {
    int moved = sideways_ || info_ ? 0 : scrolled_;
    scrolled_ = 0;
    sideways_ = false;
    return moved;
}

void pager::compose(frame& out) const {
    if (out.rows != rows_ || out.cols != cols_) out.resize(rows_, cols_);
    out.cursor_visible = false;
    out.cursor_row = out.cursor_col = 1;
    out.ice = doc_ != nullptr && doc_->ice;
    out.others = others();
    int picture = rows_ > 1 ? rows_ - 1 : 0;
    int width = picture_cols();
    for (int r = 0; r < picture; ++r) {
        cell* dest = &out.at(r, 0);
        int source_row = top_ + r;
        int shown = 0;
        if (doc_ && doc_->art && source_row < doc_->art->rows()) {
            shown = std::clamp(width - left_, 0, cols_);
            const cell* source = doc_->art->row(source_row) + left_;
            std::copy(source, source + shown, dest);
        }
        std::fill(dest + shown, dest + cols_, cell{});
    }
    compose_status(out);
    if (info_) compose_info(out);
}

int pager::playing_top(int cursor_row) const {
    int lowest = std::max(picture_rows(), cursor_row + 1);
    return std::max(lowest - rows_, 0);
}

void pager::compose_playing(frame& out, int top) const {
    if (out.rows != rows_ || out.cols != cols_) out.resize(rows_, cols_);
    out.cursor_visible = false;
    out.ice = doc_ != nullptr && doc_->ice;
    out.others = others();
    int width = picture_cols();
    for (int r = 0; r < rows_; ++r) {
        cell* dest = &out.at(r, 0);
        int shown = 0;
        if (doc_ && doc_->art && top + r < doc_->art->rows()) {
            shown = std::clamp(width, 0, cols_);
            const cell* source = doc_->art->row(top + r);
            std::copy(source, source + shown, dest);
        }
        std::fill(dest + shown, dest + cols_, cell{});
    }
}

// "NAME  TITLE by AUTHOR of GROUP       1-24/167  1/3"
void pager::compose_status(frame& out) const {
    int row = rows_ - 1;
    std::fill(&out.at(row, 0), &out.at(row, 0) + cols_, cell{' ', status_attr, 0, {}, {}});
    if (doc_ == nullptr) return;
    std::string left = " " + cp437_from_utf8_lossy(doc_->name);
    if (const sauce* s = doc_->record) {
        if (!s->title.empty()) left += "  " + s->title;
        if (!s->author.empty()) left += " by " + s->author;
        if (!s->group.empty()) left += (s->author.empty() ? " by " : " / ") + s->group;
    }
    int total = picture_rows();
    int last = std::min(top_ + page_rows(), total);
    std::string right = total == 0 ? "empty" : number(total == 0 ? 0 : top_ + 1) + "-" + number(last) + "/" + number(total);
    if (doc_->loading) right += "+";
    if (doc_->art && doc_->art->truncated()) right += " (cut at " + number(doc_->art->max_rows()) + " rows)";
    if (left_ > 0 || picture_cols() > cols_)
        right += "  col " + number(left_ + 1) + "-" + number(std::min(left_ + cols_, picture_cols()));
    if (count_ > 1) right += "  " + number(index_ + 1) + "/" + number(count_);
    right += " ";
    int right_at = std::max(cols_ - static_cast<int>(right.size()), 0);
    put_text(out, row, 0, left.substr(0, static_cast<size_t>(std::max(right_at - 1, 0))), status_attr);
    put_text(out, row, right_at, right, status_attr);
}

// Every SAUCE field in a box over the picture.
void pager::compose_info(frame& out) const {
    std::vector<std::pair<std::string, std::string>> lines;
    const sauce* s = doc_ ? doc_->record : nullptr;
    if (s == nullptr) {
        lines.emplace_back("", "No SAUCE record.");
    } else {
        for (const sauce_field& field : sauce_fields(*s)) lines.emplace_back(field.label, field.value);
    }
    if (doc_ != nullptr) lines.emplace_back("Dialect", doc_->terminal ? "terminal" : "DOS");
    const int label_width = 9;
    int inner = 0;
    for (const auto& [label, value] : lines)
        inner = std::max(inner, (label.empty() ? 0 : label_width) + static_cast<int>(value.size()));
    inner = std::min(inner + 2, std::max(cols_ - 2, 1));
    int height = std::min(static_cast<int>(lines.size()), std::max(rows_ - 3, 1));
    int col0 = std::max((cols_ - inner - 2) / 2, 0);
    int row0 = std::max((rows_ - 1 - height - 2) / 2, 0);
    auto box_row = [&](int r, char left, char fill, char right) {
        if (r >= rows_ - 1) return;
        put_text(out, r, col0, std::string(1, left) + std::string(static_cast<size_t>(inner), fill) + right, info_attr);
    };
    box_row(row0, '\xc9', '\xcd', '\xbb');
    for (int i = 0; i < height; ++i) {
        int r = row0 + 1 + i;
        box_row(r, '\xba', ' ', '\xba');
        if (r >= rows_ - 1) continue;
        int col = col0 + 2;
        int end = col0 + 1 + inner;
        const auto& [label, value] = lines[static_cast<size_t>(i)];
        std::string shown_label = label.empty() ? "" : (label + ":").append(static_cast<size_t>(label_width - 1 - static_cast<int>(label.size())), ' ');
        std::string text = shown_label + value;
        text.resize(static_cast<size_t>(std::max(std::min(static_cast<int>(text.size()), end - col), 0)));
        int after = put_text(out, r, col, text.substr(0, shown_label.size()), info_label_attr);
        put_text(out, r, after, text.substr(std::min(text.size(), shown_label.size())), info_attr);
    }
    box_row(row0 + 1 + height, '\xc8', '\xcd', '\xbc');
}

}  // namespace qrb
