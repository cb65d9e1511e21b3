#include "app/art_loader.h"

#include <algorithm>

#include "ansi/dialect.h"
#include "app/glyph_report.h"

namespace qrb::app {
namespace {

// The width the record gives to character art, as the scene's renderers
// take it.
std::optional<int> record_width(const std::optional<sauce>& record) {
    if (!record || record->data_type != static_cast<uint8_t>(sauce_datatype::character) || record->file_type > 2)
        return std::nullopt;
    int width = record->width();
    return width > 0 ? std::optional(std::min(width, canvas::max_text_width)) : std::nullopt;
}

std::span<const uint8_t> bytes_of(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

}  // namespace

load_options load_options_of(const options& opts, int row_limit) {
    return {opts.ice, row_limit, opts.format, opts.codepage, opts.dialect, opts.charset, opts.columns};
}

namespace {

charset charset_for(const load_options& how, bool has_record, std::span<const uint8_t> first_part) {
    switch (how.charset) {
    case charset_choice::utf8: return charset::utf8;
    case charset_choice::codepage: return charset::codepage;
    case charset_choice::automatic: break;
    }
    return has_record || how.codepage != 0 ? charset::codepage : charset_shown(first_part);
}

dialect dialect_for(dialect_choice choice, bool has_record, std::span<const uint8_t> first_part, charset chars) {
    switch (choice) {
    case dialect_choice::dos: return dialect::dos;
    case dialect_choice::terminal: return dialect::terminal;
    case dialect_choice::automatic: break;
    }
    return !has_record && made_for_terminal(first_part, chars) ? dialect::terminal : dialect::dos;
}

}  // namespace

text_reading reading_for(const load_options& how, bool has_record, std::span<const uint8_t> first_part) {
    charset chars = charset_for(how, has_record, first_part);
    return {dialect_for(how.dialect, has_record, first_part, chars), chars};
}

dialect dialect_for(dialect_choice choice, bool has_record, std::span<const uint8_t> first_part) {
    load_options how;
    how.dialect = choice;
    return reading_for(how, has_record, first_part).how;
}

const char* dialect_name(dialect d) { return d == dialect::terminal ? "terminal" : "dos"; }

std::string charset_name(charset c, int codepage) {
    return c == charset::utf8 ? "utf-8" : "cp" + std::to_string(codepage);
}

art_loader::art_loader(std::unique_ptr<art_source> file, const load_options& how)
    : file_(std::move(file)), how_(how) {
    awaiting_facts_ = file_->facts_pending();
    start();
}

// The reader starts at once where the command line names the format and
// it needs no look at the art (text whose charset and dialect are given
// or settled by a record). Otherwise the first part is read before
// anything is drawn: a record may name the format, but a generic one
// waits for the first bytes, whose header may say otherwise.
void art_loader::start() {
    pending_ = {};
    fed_ = 0;
    first_part_.clear();
    done_ = false;
    const auto& record = file_->record();
    setup_ = reader_setup{record ? &*record : nullptr, how_.ice, how_.codepage, max_canvas_cells, min_bound_width,
                          how_.row_limit};
    art_ = std::make_unique<canvas>(80, setup_.row_bound(80));
    reader_.reset();
    format_ = nullptr;
    reading_ = {};
    doc_.name = file_->name();
    doc_.art = art_.get();
    doc_.record = setup_.record;
    doc_.format = nullptr;
    doc_.problem.clear();
    doc_.terminal = false;
    doc_.text = false;
    doc_.utf8 = false;
    doc_.loading = true;
    doc_.record_later = file_->record_at_end() && !record;
    doc_.picture_glyphs = &picture_glyph_lines;
    skipped_ = 0;
    const art_format* format = how_.format;
    looking_ahead_ = reads_ahead(format);
    if (!looking_ahead_) begin(format, {});
    update_doc();
}

// The first part is needed to find the format, for text to tell its
// charset, and for ANSI its dialect and the terminal dialect's width.
bool art_loader::reads_ahead(const art_format* format) const {
    if (format == nullptr) return true;
    if (!format->text) return false;
    bool record = file_->record().has_value();
    if (how_.charset == charset_choice::automatic && !record && how_.codepage == 0) return true;
    if (format != &ansi_format()) return false;
    return how_.dialect == dialect_choice::terminal || (how_.dialect == dialect_choice::automatic && !record);
}

// The reader of the format, on a canvas of its own; text in the charset,
// and ANSI in the dialect and width, the first part shows.
void art_loader::begin(const art_format* format, std::span<const uint8_t> first_part) {
    format_ = format;
    reading_ = {};
    bool record = file_->record().has_value();
    if (format->text) reading_.chars = charset_for(how_, record, first_part);
    if (format == &ansi_format()) reading_.how = dialect_for(how_.dialect, record, first_part, reading_.chars);
    setup_.text_charset = reading_.chars;
    setup_.ansi_dialect = reading_.how;
    setup_.ansi_width = format == &ansi_format() ? width_for(reading_, first_part) : 0;
    setup_.columns = how_.columns;
    art_ = std::make_unique<canvas>(80, setup_.row_bound(80));
    reader_ = format->make(*art_, setup_);
    doc_.art = art_.get();
    doc_.format = format->title;
    doc_.terminal = reading_.how == dialect::terminal;
    doc_.text = format->text;
    doc_.utf8 = reading_.chars == charset::utf8;
}

// The record's width; without one, 80, or in the terminal dialect the
// longest line where that is wider.
int art_loader::width_for(const text_reading& reading, std::span<const uint8_t> first_part) const {
    std::optional<int> width = record_width(file_->record());
    if (width) return *width;
    return reading.how == dialect::terminal ? terminal_width(first_part, 80, reading.chars) : 80;
}

bool art_loader::ice() const {
    if (reader_) return reader_->ice();
    return how_.ice.value_or(setup_.record != nullptr && setup_.record->ice());
}

void art_loader::update_doc() {
    doc_.ice = ice();
    if (reader_) doc_.problem = reader_->problem();
    if (doc_.problem.empty() && !file_->problem().empty()) doc_.problem = file_->problem();
}

// The next piece of the file; standard input's is kept as well.
art_source::status art_loader::read(std::span<const uint8_t>& bytes) {
    art_source::status status = file_->read(bytes);
    // Past the Ctrl-Z nothing is art: only its record is still wanted.
    bool art_ended = reader_ && reader_->ended();
    if (status == art_source::status::data && file_->record_at_end() && kept_whole_ && !art_ended) {
        if (kept_.size() + bytes.size() <= kept_limit) {
            // Room for all of it at once: grown by doubling, the copies
            // left behind would be more or less as the pieces happen to
            // come (and under AddressSanitizer all of them wait in its
            // quarantine). Only what is written takes memory.
            if (kept_.capacity() < kept_limit) kept_.reserve(kept_limit);
            kept_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        } else {
            // Too long to be drawn again: what was kept goes now.
            kept_whole_ = false;
            std::string().swap(kept_);
        }
    }
    return status;
}

// Reads until the format is known and, for ANSI art whose dialect is to be
// told, up to dialect_lookahead bytes or what a slow source has so far;
// then starts the reader on them.
art_loader::progress art_loader::look_ahead() {
    bool at_end = false;
    const art_format* format = nullptr;
    while (first_part_.size() < dialect_lookahead) {
        std::span<const uint8_t> bytes;
        art_source::status status = read(bytes);
        if (status == art_source::status::end) {
            at_end = true;
            break;
        }
        if (status == art_source::status::again) {
            if (first_part_.empty() || format == nullptr) return progress::waiting;
            break;
        }
        first_part_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        format = how_.format != nullptr ? how_.format
                                        : detect_format(setup_.record, bytes_of(first_part_), file_->name(), false);
        if (format != nullptr && !reads_ahead(format)) break;
    }
    if (format == nullptr || at_end)
        format = how_.format != nullptr ? how_.format : detect_format(setup_.record, bytes_of(first_part_), file_->name(), true);
    looking_ahead_ = false;
    begin(format, bytes_of(first_part_));
    pending_ = bytes_of(first_part_);
    return progress::more;
}

art_loader::progress art_loader::step(uint64_t limit) {
    if (done_) return progress::done;
    if (limit == 0) return progress::more;
    // An entry of a pack read through first: laid out only once its record
    // and size are known, as a file's are.
    if (awaiting_facts_) {
        if (file_->facts_pending()) return progress::waiting;
        awaiting_facts_ = false;
        start();
    }
    if (looking_ahead_ && look_ahead() == progress::waiting) return progress::waiting;
    if (pending_.empty()) {
        std::span<const uint8_t> bytes;
        switch (read(bytes)) {
        case art_source::status::again: return progress::waiting;
        case art_source::status::end: finish(); return progress::done;
        case art_source::status::data: break;
        }
        pending_ = bytes;
    }
    if (reader_->ended()) {
        // Past the Ctrl-Z of standard input, read on (up to kept_limit) for
        // the record at its end; none of it is art.
        skipped_ += pending_.size();
        pending_ = {};
        if (skipped_ > kept_limit) finish();
        return done_ ? progress::done : progress::more;
    }
    std::span<const uint8_t> bytes = pending_.first(static_cast<size_t>(std::min<uint64_t>(limit, pending_.size())));
    pending_ = pending_.subspan(bytes.size());
    fed_ += bytes.size();
    reader_->feed(bytes);
    update_doc();
    // The picture has ended, but the file is read on while its record is
    // still to come; past the bound there is nothing more to keep.
    bool record_to_come = file_->record_at_end() && !file_->record();
    if ((reader_->ended() && !record_to_come) || art_->truncated()) finish();
    return done_ ? progress::done : progress::more;
}

// Standard input's record is known only now: when it asks for another
// format, width or dialect, or the art ran on into it without a Ctrl-Z,
// the picture is drawn again from what was kept.
void art_loader::finish() {
    done_ = true;
    doc_.loading = false;
    doc_.record_later = false;
    reader_->finish();
    update_doc();
    const auto& record = file_->record();
    doc_.record = record ? &*record : nullptr;
    if (!file_->record_at_end() || !record || !kept_whole_ || setup_.record != nullptr) return;
    size_t art_size = static_cast<size_t>(std::min<uint64_t>(record->art_size, kept_.size()));
    std::span<const uint8_t> first = bytes_of(kept_).first(std::min(art_size, dialect_lookahead));
    const art_format* format = how_.format != nullptr ? how_.format : detect_format(&*record, first, file_->name(), true);
    if (format == &ansi_format() && format_ == format) {
        bool ran_into_record = !reader_->ended() && record->art_size < kept_.size();
        text_reading how = reading_for(how_, true, first);
        if (how == reading_ && width_for(how, first) == art_->width() && !ran_into_record &&
            !(record->ice() && !how_.ice))
            return;
    }
    std::string bytes = std::move(kept_);
    bytes.resize(art_size);
    setup_.record = &*record;
    begin(format, bytes_of(bytes).first(std::min(bytes.size(), dialect_lookahead)));
    doc_.record = setup_.record;
    reader_->feed(bytes_of(bytes));
    reader_->finish();
    update_doc();
}

}  // namespace qrb::app
