// One named file drawn onto its canvas by the standard interpreter, a piece
// at a time, so that a caller can read keys between the pieces. The SAUCE
// record sets the width and the iCE colours, unless the command line says.
// The dialect is the command line's, or told from the file's first part
// (dialect_lookahead bytes, or what a pipe has at first); so is the width
// in the terminal dialect.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <optional>
#include <string>

#include "ansi/interpreter.h"
#include "app/options.h"
#include "canvas/canvas.h"
#include "host/namedfile.h"
#include "pager/pager.h"

namespace qrb::app {

// Cells kept for a canvas at the most: 50 000 rows of up to 160 columns.
inline constexpr long max_canvas_cells = 8'000'000;
inline constexpr int min_bound_width = 160;

// The dialect a file is drawn in: the one asked for, or for automatic the
// terminal dialect where a file without a record shows plain evidence of
// it in its first part (made_for_terminal), DOS otherwise.
dialect dialect_for(dialect_choice choice, bool has_record, std::span<const uint8_t> first_part);
const char* dialect_name(dialect d);  // as --dialect names it: "dos" or "terminal"

class art_loader {
public:
    // row_limit: stop once the art goes past this many rows (0: the bound).
    art_loader(std::unique_ptr<named_file> file, std::optional<bool> ice, int row_limit = 0,
               dialect_choice dialect = dialect_choice::automatic);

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
    int cursor_row() const { return interpreter_->row(); }
    bool ice() const;
    // The dialect drawn in; DOS while the first part is still awaited.
    dialect drawn_as() const { return dialect_; }
    const named_file& file() const { return *file_; }
    // The pager's view of it, kept up to date by step().
    const document& doc() const { return doc_; }

private:
    void start();
    void begin(dialect how, int width);
    int width_for(dialect how, std::span<const uint8_t> first_part) const;
    named_file::status read(std::span<const uint8_t>& bytes);
    progress look_ahead();
    void finish();

    std::unique_ptr<named_file> file_;
    std::optional<bool> ice_choice_;
    int row_limit_;
    dialect_choice dialect_choice_;
    dialect dialect_ = dialect::dos;
    // The first part, gathered before the dialect is known, then drawn.
    bool looking_ahead_ = false;
    std::string first_part_;
    std::unique_ptr<canvas> art_;
    std::unique_ptr<ansi_interpreter> interpreter_;
    document doc_;
    bool done_ = false;
    std::span<const uint8_t> pending_;  // read but not drawn yet
    uint64_t fed_ = 0;
    // Standard input as read, for drawing it again once its record is
    // known; given up past kept_limit.
    std::string kept_;
    bool kept_whole_ = true;
    static constexpr size_t kept_limit = 64u << 20;
};

}  // namespace qrb::app
