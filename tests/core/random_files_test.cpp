// Seeded random art files, heavy in control sequences, fed to the viewer in
// random chunks: whatever the bytes, the position stays on the screen, no
// cell blinks, and the chunking never changes the picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>

#include "core/viewer_fixture.h"

namespace qrb {
namespace {

using testing::viewer_at;

// Builds files from pieces drawn at random: control sequences, ESC with one byte after it, and
// runs of text. Each draw advances the one engine, so a seed fixes the files only if the draws
// between them are the same too.
class art_generator {
public:
    explicit art_generator(unsigned seed) : rng_(seed) {}

    std::string file() {
        std::string out;
        // A minimum, not the exact size: the piece that reaches it is kept whole. With 500 drawn,
        // a longest sequence begun at byte 499 ends the file at 532.
        const size_t size = between(500, 4000);
        while (out.size() < size) append_piece(out);
        return out;
    }

    size_t between(size_t low, size_t high) { return std::uniform_int_distribution<size_t>(low, high)(rng_); }

private:
    static constexpr std::string_view finals = "ABCDHJfmsu";
    static constexpr std::string_view parameter_bytes = "0123456789;;;0123";

    // Both ends of between() can be drawn, hence the - 1; an empty view would wrap it round, so
    // from must hold at least one byte.
    char pick(std::string_view from) { return from[between(0, from.size() - 1)]; }
    char any_byte() { return static_cast<char>(between(0, 255)); }
    bool chance(int percent) { return between(1, 100) <= static_cast<size_t>(percent); }

    // The second chance is taken only when the first fails: 45% sequences, 10% of the other 55%
    // (5.5%) ESC pairs, and text for the remaining 49.5%.
    void append_piece(std::string& out) {
        if (chance(45))
            append_sequence(out);
        else if (chance(10))
            out += {'\033', any_byte()};
        else
            append_text(out);
    }

    // ESC [, a few parameter bytes, now and then a stray byte, and mostly
    // a final letter; without one the sequence runs on into what follows.
    void append_sequence(std::string& out) {
        out += "\033[";
        // The count is drawn once, before the loop: up to 6 bytes, or in one case of twenty up to
        // 30.
        for (size_t n = between(0, chance(5) ? 30 : 6); n > 0; --n) out += chance(90) ? pick(parameter_bytes) : any_byte();
        if (chance(90)) out += pick(finals);
    }

    void append_text(std::string& out) {
        for (size_t n = between(1, 12); n > 0; --n) {
            // The length 7 is given because the list holds a NUL, at which a plain literal would
            // end after "\r\n".
            if (chance(15))
                out += pick(std::string_view("\r\n\0\032\t\b\a", 7));
            else if (chance(20))
                out += any_byte();
            else
                out += static_cast<char>(between(32, 126));
        }
    }

    std::mt19937 rng_;
};

::testing::AssertionResult stays_in_bounds(const viewer_at& v) {
    const auto [row, col] = v.at();
    if (row < 1 || row > screen_rows || col < 1 || col > screen_cols)
        return ::testing::AssertionFailure() << "position " << row << "," << col;
    if (v.screen.cursor_row() != row || v.screen.cursor_col() != col)
        return ::testing::AssertionFailure() << "cursor off the full-screen window";
    if (v.screen.attribute() & 0x80) return ::testing::AssertionFailure() << "current attribute blinks";
    for (int r = 1; r <= screen_rows; ++r)
        for (int c = 1; c <= screen_cols; ++c)
            if (v.screen.attr_at(r, c) & 0x80)
                return ::testing::AssertionFailure() << "cell " << r << "," << c << " blinks";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult same_result(const viewer_at& got, const viewer_at& want) {
    if (got.screen.cells() != want.screen.cells()) return ::testing::AssertionFailure() << "cells differ";
    if (got.at() != want.at()) return ::testing::AssertionFailure() << "position differs";
    if (got.screen.attribute() != want.screen.attribute()) return ::testing::AssertionFailure() << "colours differ";
    // Equal cells can still hide a difference in what the parser has stored, which would show only
    // with later input.
    if (!std::equal(got.state.parameters(), got.state.parameters() + 20, want.state.parameters()))
        return ::testing::AssertionFailure() << "parameter buffer differs";
    return ::testing::AssertionSuccess();
}

void check_file(art_generator& gen, const std::string& file) {
    viewer_at whole;
    whole.feed(file);
    ASSERT_TRUE(stays_in_bounds(whole));

    viewer_at chunked;
    for (size_t at = 0; at < file.size();) {
        // Chunk lengths come from the generator that makes the files, so they also shape every
        // later file of the seed.
        const size_t length = std::min(gen.between(1, 97), file.size() - at);
        chunked.feed(std::string_view(file).substr(at, length));
        at += length;
        // Checked after each chunk, so that a bad position is caught even if later bytes would
        // correct it.
        ASSERT_TRUE(stays_in_bounds(chunked)) << "after byte " << at;
    }
    EXPECT_TRUE(same_result(chunked, whole));
}

TEST(RandomArtFiles, PositionAndColoursStayInRangeAndChunkingChangesNothing) {
    for (unsigned seed : {1u, 7u, 42u, 1989u, 65535u}) {
        art_generator gen(seed);
        for (int i = 0; i < 60; ++i) {
            SCOPED_TRACE(::testing::Message() << "seed " << seed << ", file " << i);
            check_file(gen, gen.file());
            // A failed ASSERT in check_file returns from that function only; without this the loop
            // would go on to the next file.
            if (HasFatalFailure()) return;
        }
    }
}

}  // namespace
}  // namespace qrb
