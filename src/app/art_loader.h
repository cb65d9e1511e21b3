// One named file drawn onto its canvas by the reader of its format, a
// piece at a time, so that a caller can read keys between the pieces. The
// format is found from the SAUCE record, the file's first bytes or its
// name, unless the command line names it; the record also sets the width,
// the iCE colours and the code page, unless the command line says.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "formats/formats.h"
#include "host/namedfile.h"
#include "pager/pager.h"

namespace qrb::app {

// Cells kept for a canvas at the most: 50 000 rows of up to 160 columns.
inline constexpr long max_canvas_cells = 8'000'000;
inline constexpr int min_bound_width = 160;

// How the command line asks for a file to be read.
struct load_options {
    std::optional<bool> ice;              // --ice, --no-ice
    int row_limit = 0;                    // stop past this many rows (0: the bound)
    const art_format* format = nullptr;   // --format; null to find it
    int codepage = 0;                     // --codepage; 0 for the record's
};

class art_loader {
public:
    art_loader(std::unique_ptr<named_file> file, const load_options& how);
    art_loader(std::unique_ptr<named_file> file, std::optional<bool> ice, int row_limit = 0)
        : art_loader(std::move(file), load_options{ice, row_limit, nullptr, 0}) {}

    enum class progress { more, waiting, done };
    // Reads and draws the next piece, of at most `limit` bytes: more to
    // come, nothing to read yet (wait for fd()), or done. What a piece
    // read holds past the limit waits for the next step.
    progress step(uint64_t limit = UINT64_MAX);
    // Bytes drawn so far.
    uint64_t fed() const { return fed_; }
    bool done() const { return done_; }
    int fd() const { return file_->fd(); }

    const canvas& art() const { return *art_; }
    int cursor_row() const { return reader_ ? reader_->cursor_row() : 0; }
    bool ice() const;
    // The format it is read as; null while its first bytes are too few to
    // tell.
    const art_format* format() const { return format_; }
    const named_file& file() const { return *file_; }
    // The pager's view of it, kept up to date by step().
    const document& doc() const { return doc_; }

private:
    void start(const art_format* format);
    void begin(const art_format* format);
    void finish();
    void update_doc();

    std::unique_ptr<named_file> file_;
    load_options how_;
    std::unique_ptr<canvas> art_;
    reader_setup setup_;
    const art_format* format_ = nullptr;
    std::unique_ptr<art_reader> reader_;
    document doc_;
    bool done_ = false;
    std::span<const uint8_t> pending_;  // read but not drawn yet
    uint64_t fed_ = 0;
    // The first bytes, while they are too few to tell the format.
    std::vector<uint8_t> head_;
    // Standard input as read, for drawing it again once its record is
    // known; given up past kept_limit.
    std::string kept_;
    bool kept_whole_ = true;
    static constexpr size_t kept_limit = 64u << 20;
};

}  // namespace qrb::app
