// Large files of each of the scene's formats, made from a seeded generator
// so that every run reads the same bytes: a head (the format's header), one
// block of 80 by 50 cells (160 for Binary Text; a row in a small file)
// over and over, and a tail (iCE Draw's font and palette). The header's height, where it has one,
// is that of the whole file, up to the most it can say.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qrb::bench {

struct format_file {
    std::string format;  // as --format names it
    std::string name;    // a file name with the format's extension
    std::string head, block, tail;
    int width = 80;      // columns of the picture
    int block_rows = 50;  // rows of a block: 50, or 1 in a file under 1 MiB

    // The bytes of the file about `size` long: the blocks that fit, at
    // least one (a file with a font is never as small as 1 KB).
    std::vector<uint8_t> bytes(size_t size) const;
    // How long those bytes are.
    size_t size(size_t size) const;
    // The same written to a file, a block at a time; false when it failed.
    bool write(const std::string& path, size_t size) const;
};

// The file of a format named as --format names it (and "ansi": art-like
// rows of shading glyphs and colour changes), about `size` bytes long.
format_file generated_format(const std::string& format, size_t size);

// Every format with a reader, ANSI last.
extern const char* const reader_formats[8];

}  // namespace qrb::bench
