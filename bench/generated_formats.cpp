/*
 * Builds an art file in a chosen format from seeded random cells and gives it out as bytes or as a
 * file on disk. generated_format fills one head, one block and one tail; bytes, size and write
 * then repeat the block as often as blocks_in says, so all three agree on the length. The heights
 * in the XBin and iCE Draw heads come from that same count, so these methods need the size that
 * generated_format was given, or the height no longer fits the cells.
 */
#include "generated_formats.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "core/format_files.h"
#include "generated_art.h"

namespace qrb::bench {
namespace {

using namespace fixture;

// Each call of generated_format starts its own generator from this, so a file does not depend on
// which formats were made before it.
constexpr uint32_t seed = 1993;

void put_cell(std::string& out, dice& d, bool plain_codes = false) {
    uint8_t ch = d.byte();
    // iCE Draw marks a run with a code of 1, so a plain cell must not begin with one: code 1
    // becomes 65 here.
    if (plain_codes && ch < 32) ch = static_cast<uint8_t>(ch + 64);
    out += static_cast<char>(ch);
    out += static_cast<char>(d.byte());
}

std::string binary_cells(dice& d, int cells, bool plain_codes = false) {
    std::string out;
    for (int i = 0; i < cells; ++i) put_cell(out, d, plain_codes);
    return out;
}

// XBin runs of all four kinds, up to 64 cells each.
std::string xbin_runs(dice& d, int cells) {
    std::string out;
    while (cells > 0) {
        // A run has 1 to 64 cells, cut to the cells left, so the block ends at exactly the count
        // asked for.
        int n = std::min(cells, d.roll(64) + 1), kind = d.roll(4);
        // The kind goes in the top two bits and the length less one in the low six: kind 2 with 10
        // cells gives 128 + 9 = 137.
        out += static_cast<char>(kind << 6 | (n - 1));
        if (kind == 0) out += binary_cells(d, n);
        // One byte is shared by the whole run and n bytes follow, one for each cell.
        if (kind == 1 || kind == 2) {
            out += static_cast<char>(d.byte());
            for (int i = 0; i < n; ++i) out += static_cast<char>(d.byte());
        }
        // A braced list is evaluated left to right, which fixes the order of the two draws.
        if (kind == 3) out += {static_cast<char>(d.byte()), static_cast<char>(d.byte())};
        cells -= n;
    }
    return out;
}

// Cells with now and then a run of one cell repeated.
std::string idf_cells(dice& d, int cells) {
    std::string out;
    while (cells > 0) {
        if (d.roll(20) == 0) {
            // 2 to 41 cells; the cut to what is left can bring a last run down to 1.
            int n = std::min(cells, 2 + d.roll(40));
            out += idf_run(n, static_cast<char>(32 + d.roll(224)), d.byte());
            cells -= n;
        } else {
            put_cell(out, d, true);
            --cells;
        }
    }
    return out;
}

// Glyphs, a third of them with a colour command, 80 to a row.
std::string tundra_block(dice& d, int width, int block_rows) {
    std::string out;
    for (int row = 0; row < block_rows; ++row) {
        for (int col = 0; col < width; ++col) {
            // Codes from 32 up, because Tundra reads 1, 2, 4 and 6 as commands.
            char ch = static_cast<char>(32 + d.roll(224));
            auto rgb = [&] { return static_cast<uint32_t>(d.byte()) << 16 | d.byte() << 8 | d.byte(); };
            switch (d.roll(9)) {
            case 0: out += tnd_glyph(2, ch, rgb()); break;
            case 1: out += tnd_glyph(4, ch, rgb()); break;
            case 2: out += tnd_glyph(6, ch, rgb(), rgb()); break;
            default: out += ch; break;
            }
        }
    }
    return out;
}

// Each row has width - 1 glyphs, since a full row may wrap by itself and the CR LF would then
// leave an empty one. The @X codes take bytes but no column.
std::string pcboard_block(dice& d, int width, int block_rows) {
    const char* hex = "0123456789ABCDEF";
    std::string out;
    for (int row = 0; row < block_rows; ++row) {
        for (int col = 0; col < width - 1; ++col) {
            if (d.roll(6) == 0) out += std::string("@X") + hex[d.roll(16)] + hex[d.roll(16)];
            out += static_cast<char>(d.roll(2) == 0 ? 176 + d.roll(4) : 'A' + d.roll(26));
        }
        out += "\r\n";
    }
    return out;
}

// ^V^A colour changes and ^Y repeats among glyphs.
std::string avatar_block(dice& d, int width, int block_rows) {
    std::string out;
    for (int row = 0; row < block_rows; ++row) {
        // No step in the loop's head: a repeat moves col on by its length, a single glyph by 1.
        for (int col = 0; col < width - 1;) {
            int kind = d.roll(8);
            if (kind == 0) out += {'\x16', '\x01', static_cast<char>(d.byte() & 0x7f)};
            if (kind == 1) {
                // The repeat stops at the same last column as single glyphs do: at width 80 and
                // col 75, a draw of 11 is cut to 4.
                int n = std::min(width - 1 - col, 2 + d.roll(10));
                out += {'\x19', static_cast<char>(176 + d.roll(4)), static_cast<char>(n)};
                col += n;
                continue;
            }
            out += static_cast<char>(d.roll(2) == 0 ? 219 + d.roll(4) : 'a' + d.roll(26));
            ++col;
        }
        out += "\r\n";
    }
    return out;
}

std::string to_string(const std::vector<uint8_t>& v) { return {v.begin(), v.end()}; }

// The block's count that fits in `size` beside head and tail; at least one.
size_t blocks_in(size_t size, const format_file& f) {
    // The test against fixed keeps the unsigned subtraction from wrapping when head and tail alone
    // exceed the size. The division rounds down and needs a block that is not empty: 1024 bytes of
    // Binary Text in blocks of 320 give 3 blocks, 960 bytes.
    size_t fixed = f.head.size() + f.tail.size();
    return std::max<size_t>(1, size > fixed ? (size - fixed) / f.block.size() : 0);
}

// The rows of the header: the file's, up to the 16 bits it has.
int header_rows(size_t size, const format_file& f) {
    // Head, block and tail must have their final lengths before this is called, as the count of
    // blocks depends on all three.
    return static_cast<int>(std::min<size_t>(65535, blocks_in(size, f) * f.block_rows));
}

}  // namespace

const char* const reader_formats[8] = {"bin", "xbin", "adf", "idf", "tundra", "pcboard", "avatar", "ansi"};

bool format_file::write(const std::string& path, size_t size) const {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file) return false;
    // An empty head or tail counts as written, because 0 bytes asked for and 0 written are equal.
    auto put = [&](const std::string& part) { return std::fwrite(part.data(), 1, part.size(), file.get()) == part.size(); };
    bool ok = put(head);
    for (size_t i = 0, blocks = blocks_in(size, *this); ok && i < blocks; ++i) ok = put(block);
    // The flush brings out errors of bytes still in the buffer, which fwrite had already counted
    // as written.
    return ok && put(tail) && std::fflush(file.get()) == 0;
}

size_t format_file::size(size_t size) const {
    return head.size() + blocks_in(size, *this) * block.size() + tail.size();
}

std::vector<uint8_t> format_file::bytes(size_t size) const {
    std::vector<uint8_t> out(head.begin(), head.end());
    size_t blocks = blocks_in(size, *this);
    // The parameter hides the method of the same name, hence this->.
    out.reserve(this->size(size));
    for (size_t i = 0; i < blocks; ++i) out.insert(out.end(), block.begin(), block.end());
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

format_file generated_format(const std::string& format, size_t size) {
    dice d(seed);
    const std::string font = numbered_font(16, 256);
    format_file f;
    f.format = format;
    // One block is the least a file gets, and 50 rows of 80 two-byte cells are 8000 bytes, far
    // more than a request for 1 KB.
    f.block_rows = size < (size_t{1} << 20) ? 1 : 50;  // a small file, a few rows
    const int block_rows = f.block_rows;
    if (format == "bin") {
        f.name = "GENERATED.BIN";
        f.width = 160;  // no record: the width of Binary Text without one
        f.block = binary_cells(d, f.width * block_rows);
    } else if (format == "xbin") {
        f.name = "GENERATED.XB";
        f.block = xbin_runs(d, f.width * block_rows);
        f.head = xbin_header(f.width, 0, 16, 2 | 4) + font;  // its height needs the head's size
        // Only the 11 bytes of the header are replaced; the font behind them stays, and so does
        // the length that header_rows counted with.
        f.head.replace(0, 11, xbin_header(f.width, header_rows(size, f), 16, 2 | 4));
    } else if (format == "adf") {
        f.name = "GENERATED.ADF";
        f.head = adf(pc_palette_63(), font, "");
        f.block = binary_cells(d, f.width * block_rows);
    } else if (format == "idf") {
        f.name = "GENERATED.IDF";
        f.block = idf_cells(d, f.width * block_rows);
        // Set before header_rows is called below, which takes the tail's size off the space for
        // blocks.
        f.tail = font + pc_palette_63();
        f.head = idf_header(0, 0, f.width - 1, 0);  // its bounds need the head's size
        // The bounds are inclusive, so the last row is one less than the count: 0 to 49 for 50
        // rows.
        f.head = idf_header(0, 0, f.width - 1, header_rows(size, f) - 1);
    } else if (format == "tundra") {
        f.name = "GENERATED.TND";
        f.head = tnd_header();
        f.block = tundra_block(d, f.width, block_rows);
    } else if (format == "pcboard") {
        f.name = "GENERATED.PCB";
        f.head = "@X07@CLS@";
        f.block = pcboard_block(d, f.width, block_rows);
    } else if (format == "avatar") {
        f.name = "GENERATED.AVT";
        f.block = avatar_block(d, f.width, block_rows);
    } else {
        // Any name not matched above ends here, not just "ansi".
        f.name = "GENERATED.ANS";
        f.block = to_string(art_like_stream(seed, static_cast<size_t>(block_rows) * 180));
    }
    return f;
}

}  // namespace qrb::bench
