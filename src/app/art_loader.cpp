#include "app/art_loader.h"

#include <algorithm>

namespace qrb::app {
namespace {

// The width the record gives to character art, as the scene's renderers
// take it; 80 otherwise.
int width_of(const std::optional<sauce>& record) {
    if (!record || record->data_type != static_cast<uint8_t>(sauce_datatype::character) || record->file_type > 2)
        return 80;
    int width = record->width();
    return width > 0 ? std::min(width, canvas::max_width) : 80;
}

int row_bound(int width, int row_limit) {
    int bound = static_cast<int>(max_canvas_cells / std::max(width, min_bound_width));
    return row_limit > 0 ? std::min(row_limit, bound) : bound;
}

}  // namespace

art_loader::art_loader(std::unique_ptr<named_file> file, std::optional<bool> ice, int row_limit)
    : file_(std::move(file)), ice_choice_(ice), row_limit_(row_limit) {
    start();
}

void art_loader::start() {
    pending_ = {};
    fed_ = 0;
    const auto& record = file_->record();
    int width = width_of(record);
    art_ = std::make_unique<canvas>(width, row_bound(width, row_limit_));
    bool ice = ice_choice_.value_or(record && record->ice());
    interpreter_ = std::make_unique<ansi_interpreter>(*art_, ice);
    done_ = false;
    doc_.name = file_->name();
    doc_.art = art_.get();
    doc_.record = record ? &*record : nullptr;
    doc_.ice = this->ice();
    doc_.loading = true;
}

bool art_loader::ice() const { return ice_choice_.value_or(interpreter_->ice()); }

art_loader::progress art_loader::step(uint64_t limit) {
    if (done_) return progress::done;
    if (limit == 0) return progress::more;
    if (pending_.empty()) {
        std::span<const uint8_t> bytes;
        switch (file_->read(bytes)) {
        case named_file::status::again: return progress::waiting;
        case named_file::status::end: finish(); return progress::done;
        case named_file::status::data: break;
        }
        if (file_->is_stdin() && kept_whole_) {
            if (kept_.size() + bytes.size() <= kept_limit) kept_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            else kept_whole_ = false;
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
// width, or the art ran on into it without a Ctrl-Z, the picture is drawn
// again from what was kept.
void art_loader::finish() {
    done_ = true;
    doc_.loading = false;
    const auto& record = file_->record();
    doc_.record = record ? &*record : nullptr;
    if (!file_->is_stdin() || !record || !kept_whole_) return;
    bool ran_into_record = !interpreter_->ended() && record->art_size < kept_.size();
    if (width_of(record) == art_->width() && !ran_into_record && !(record->ice() && !ice_choice_)) return;
    std::string bytes = std::move(kept_);
    bytes.resize(static_cast<size_t>(std::min<uint64_t>(record->art_size, bytes.size())));
    start();
    interpreter_->feed({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    done_ = true;
    doc_.loading = false;
    doc_.ice = ice();
}

}  // namespace qrb::app
