#include "app/art_loader.h"

#include <algorithm>

#include "ansi/dialect.h"

namespace qrb::app {
namespace {

// The width the record gives to character art, as the scene's renderers
// take it.
std::optional<int> record_width(const std::optional<sauce>& record) {
    if (!record || record->data_type != static_cast<uint8_t>(sauce_datatype::character) || record->file_type > 2)
        return std::nullopt;
    int width = record->width();
    return width > 0 ? std::optional(std::min(width, canvas::max_width)) : std::nullopt;
}

int width_of(const std::optional<sauce>& record) { return record_width(record).value_or(80); }

int row_bound(int width, int row_limit) {
    int bound = static_cast<int>(max_canvas_cells / std::max(width, min_bound_width));
    return row_limit > 0 ? std::min(row_limit, bound) : bound;
}

}  // namespace

dialect dialect_for(dialect_choice choice, bool has_record, std::span<const uint8_t> first_part) {
    switch (choice) {
    case dialect_choice::dos: return dialect::dos;
    case dialect_choice::terminal: return dialect::terminal;
    case dialect_choice::automatic: break;
    }
    return !has_record && made_for_terminal(first_part) ? dialect::terminal : dialect::dos;
}

const char* dialect_name(dialect d) { return d == dialect::terminal ? "terminal" : "dos"; }

art_loader::art_loader(std::unique_ptr<named_file> file, std::optional<bool> ice, int row_limit,
                       dialect_choice dialect)
    : file_(std::move(file)), ice_choice_(ice), row_limit_(row_limit), dialect_choice_(dialect) {
    start();
}

// DOS art, asked for or with a record to say so, is drawn from the first
// byte; otherwise the first part is read before anything is drawn.
void art_loader::start() {
    pending_ = {};
    fed_ = 0;
    first_part_.clear();
    const bool has_record = file_->record().has_value();
    looking_ahead_ = dialect_choice_ == dialect_choice::terminal ||
                     (dialect_choice_ == dialect_choice::automatic && !has_record);
    begin(dialect::dos, width_of(file_->record()));
}

void art_loader::begin(dialect how, int width) {
    const auto& record = file_->record();
    dialect_ = how;
    art_ = std::make_unique<canvas>(width, row_bound(width, row_limit_));
    bool ice = ice_choice_.value_or(record && record->ice());
    interpreter_ = std::make_unique<ansi_interpreter>(*art_, ice, how);
    done_ = false;
    doc_.name = file_->name();
    doc_.art = art_.get();
    doc_.record = record ? &*record : nullptr;
    doc_.ice = this->ice();
    doc_.terminal = how == dialect::terminal;
    doc_.loading = true;
}

// The record's width; without one, 80, or in the terminal dialect the
// longest line where that is wider.
int art_loader::width_for(dialect how, std::span<const uint8_t> first_part) const {
    std::optional<int> width = record_width(file_->record());
    if (width) return *width;
    return how == dialect::terminal ? terminal_width(first_part, 80) : 80;
}

bool art_loader::ice() const { return ice_choice_.value_or(interpreter_->ice()); }

// The next piece of the file; standard input's is kept as well.
named_file::status art_loader::read(std::span<const uint8_t>& bytes) {
    named_file::status status = file_->read(bytes);
    if (status == named_file::status::data && file_->is_stdin() && kept_whole_) {
        if (kept_.size() + bytes.size() <= kept_limit) kept_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        else kept_whole_ = false;
    }
    return status;
}

// Reads up to dialect_lookahead bytes, or what a slow source has so far,
// then starts the drawing in the dialect they show.
art_loader::progress art_loader::look_ahead() {
    while (first_part_.size() < dialect_lookahead) {
        std::span<const uint8_t> bytes;
        named_file::status status = read(bytes);
        if (status == named_file::status::again) {
            if (first_part_.empty()) return progress::waiting;
            break;
        }
        if (status == named_file::status::end) break;
        first_part_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    looking_ahead_ = false;
    std::span<const uint8_t> first(reinterpret_cast<const uint8_t*>(first_part_.data()), first_part_.size());
    dialect how = dialect_for(dialect_choice_, file_->record().has_value(), first);
    if (how != dialect_ || width_for(how, first) != art_->width()) begin(how, width_for(how, first));
    pending_ = first;
    return progress::more;
}

art_loader::progress art_loader::step(uint64_t limit) {
    if (done_) return progress::done;
    if (limit == 0) return progress::more;
    if (looking_ahead_ && look_ahead() == progress::waiting) return progress::waiting;
    if (pending_.empty()) {
        std::span<const uint8_t> bytes;
        switch (read(bytes)) {
        case named_file::status::again: return progress::waiting;
        case named_file::status::end: finish(); return progress::done;
        case named_file::status::data: break;
        }
        pending_ = bytes;
    }
    std::span<const uint8_t> bytes = pending_.first(static_cast<size_t>(std::min<uint64_t>(limit, pending_.size())));
    pending_ = pending_.subspan(bytes.size());
    fed_ += bytes.size();
    interpreter_->feed(bytes);
    doc_.ice = ice();
    // A Ctrl-Z ends the art; past the bound there is nothing more to keep.
    if (interpreter_->ended() || art_->truncated()) finish();
    return done_ ? progress::done : progress::more;
}

// Standard input's record is known only now: when it asks for another
// width or dialect, or the art ran on into it without a Ctrl-Z, the
// picture is drawn again from what was kept.
void art_loader::finish() {
    done_ = true;
    doc_.loading = false;
    const auto& record = file_->record();
    doc_.record = record ? &*record : nullptr;
    if (!file_->is_stdin() || !record || !kept_whole_) return;
    bool ran_into_record = !interpreter_->ended() && record->art_size < kept_.size();
    size_t art_size = static_cast<size_t>(std::min<uint64_t>(record->art_size, kept_.size()));
    std::span<const uint8_t> first(reinterpret_cast<const uint8_t*>(kept_.data()), std::min(art_size, dialect_lookahead));
    dialect how = dialect_for(dialect_choice_, true, first);
    int width = width_for(how, first);
    if (how == dialect_ && width == art_->width() && !ran_into_record && !(record->ice() && !ice_choice_)) return;
    std::string bytes = std::move(kept_);
    bytes.resize(art_size);
    begin(how, width);
    interpreter_->feed({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    done_ = true;
    doc_.loading = false;
    doc_.ice = ice();
}

}  // namespace qrb::app
