// One named file drawn onto its canvas by the standard interpreter, a piece
// at a time, so that a caller can read keys between the pieces. The SAUCE
// record sets the width and the iCE colours, unless the command line says.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <optional>
#include <string>

#include "ansi/interpreter.h"
#include "canvas/canvas.h"
#include "host/namedfile.h"
#include "pager/pager.h"

namespace qrb::app {

// Cells kept for a canvas at the most: 50 000 rows of up to 160 columns.
inline constexpr long max_canvas_cells = 8'000'000;
inline constexpr int min_bound_width = 160;

class art_loader {
public:
    // row_limit: stop once the art goes past this many rows (0: the bound).
    art_loader(std::unique_ptr<named_file> file, std::optional<bool> ice, int row_limit = 0);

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
    const named_file& file() const { return *file_; }
    // The pager's view of it, kept up to date by step().
    const document& doc() const { return doc_; }

private:
    void start();
    void finish();

    std::unique_ptr<named_file> file_;
    std::optional<bool> ice_choice_;
    int row_limit_;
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
