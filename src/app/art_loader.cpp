#include "app/art_loader.h"

#include <algorithm>

namespace qrb::app {

art_loader::art_loader(std::unique_ptr<named_file> file, const load_options& how)
    : file_(std::move(file)), how_(how) {
    start(how_.format);
}

// A fresh canvas; the reader comes once the format is known, at once when
// the command line or the record names it.
void art_loader::start(const art_format* format) {
    pending_ = {};
    fed_ = 0;
    head_.clear();
    const auto& record = file_->record();
    setup_ = reader_setup{record ? &*record : nullptr, how_.ice, how_.codepage, max_canvas_cells, min_bound_width,
                          how_.row_limit};
    art_ = std::make_unique<canvas>(80, setup_.row_bound(80));
    reader_.reset();
    format_ = nullptr;
    done_ = false;
    doc_.name = file_->name();
    doc_.art = art_.get();
    doc_.record = setup_.record;
    doc_.loading = true;
    doc_.format = nullptr;
    doc_.problem.clear();
    if (format == nullptr && setup_.record != nullptr && setup_.record->data_type != 0)
        format = detect_format(setup_.record, {}, file_->name(), false);
    if (format != nullptr) begin(format);
    update_doc();
}

void art_loader::begin(const art_format* format) {
    format_ = format;
    reader_ = format->make(*art_, setup_);
    doc_.format = format->title;
}

bool art_loader::ice() const {
    if (reader_) return reader_->ice();
    return how_.ice.value_or(setup_.record != nullptr && setup_.record->ice());
}

void art_loader::update_doc() {
    doc_.ice = ice();
    if (reader_) doc_.problem = reader_->problem();
}

art_loader::progress art_loader::step(uint64_t limit) {
    if (done_) return progress::done;
    if (limit == 0) return progress::more;
    if (pending_.empty()) {
        std::span<const uint8_t> bytes;
        switch (file_->read(bytes)) {
        case named_file::status::again: return progress::waiting;
        case named_file::status::end:
            if (!reader_) {
                begin(detect_format(setup_.record, head_, file_->name(), true));
                pending_ = head_;
                if (!pending_.empty()) return progress::more;
            }
            finish();
            return progress::done;
        case named_file::status::data: break;
        }
        if (file_->is_stdin() && kept_whole_) {
            if (kept_.size() + bytes.size() <= kept_limit) kept_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            else kept_whole_ = false;
        }
        if (!reader_) {
            // Too few bytes yet to tell a header from text: gathered until
            // they are enough.
            head_.insert(head_.end(), bytes.begin(), bytes.end());
            const art_format* format = detect_format(setup_.record, head_, file_->name(), false);
            if (format == nullptr) return progress::more;
            begin(format);
            bytes = head_;
        }
        pending_ = bytes;
    }
    std::span<const uint8_t> bytes = pending_.first(static_cast<size_t>(std::min<uint64_t>(limit, pending_.size())));
    pending_ = pending_.subspan(bytes.size());
    fed_ += bytes.size();
    reader_->feed(bytes);
    update_doc();
    // The picture has ended; past the bound there is nothing more to keep.
    if (reader_->ended() || art_->truncated()) finish();
    return done_ ? progress::done : progress::more;
}

// Standard input's record is known only now: when it asks for another
// width or format, or the art ran on into it without a Ctrl-Z, the picture
// is drawn again from what was kept.
void art_loader::finish() {
    done_ = true;
    doc_.loading = false;
    reader_->finish();
    update_doc();
    const auto& record = file_->record();
    doc_.record = record ? &*record : nullptr;
    if (!file_->is_stdin() || !record || !kept_whole_ || setup_.record != nullptr) return;
    std::span<const uint8_t> all(reinterpret_cast<const uint8_t*>(kept_.data()), kept_.size());
    const art_format* format = how_.format != nullptr ? how_.format : detect_format(&*record, all, file_->name(), true);
    if (format == &ansi_format() && format_ == format) {
        bool ran_into_record = !reader_->ended() && record->art_size < kept_.size();
        bool same_width = (record->data_type == static_cast<uint8_t>(sauce_datatype::character) &&
                                   record->file_type <= 2 && record->width() > 0
                               ? std::min(record->width(), canvas::max_width)
                               : 80) == art_->width();
        if (same_width && !ran_into_record && !(record->ice() && !how_.ice)) return;
    }
    std::string bytes = std::move(kept_);
    bytes.resize(static_cast<size_t>(std::min<uint64_t>(record->art_size, bytes.size())));
    start(format);
    reader_->feed({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    reader_->finish();
    done_ = true;
    doc_.loading = false;
    update_doc();
}

}  // namespace qrb::app
