// SAUCE, the record that art editors append to a file: 128 bytes at the
// very end that start with "SAUCE00", optionally after a comment block of
// "COMNT" and 64-byte lines, usually after a Ctrl-Z that ends the art for
// a DOS TYPE command. It tells who made the picture and how wide it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qrb {

inline constexpr size_t sauce_record_size = 128;
inline constexpr size_t sauce_comment_size = 64;
inline constexpr size_t sauce_max_comments = 255;
// The most a record and its comments can take from the end of a file,
// with the Ctrl-Z before them.
inline constexpr size_t sauce_tail_size = 1 + 5 + sauce_max_comments * sauce_comment_size + sauce_record_size;

// The data types that SAUCE gives names to.
enum class sauce_datatype : uint8_t {
    none = 0, character = 1, bitmap = 2, vector = 3, audio = 4, binarytext = 5, xbin = 6, archive = 7,
    executable = 8,
};

struct sauce {
    // Text fields as stored, in code page 437, without the spaces or zero
    // bytes that pad them.
    std::string title, author, group;
    std::string date;  // CCYYMMDD as stored
    uint32_t file_size = 0;
    uint8_t data_type = 0;
    uint8_t file_type = 0;
    uint16_t tinfo[4] = {};
    uint8_t flags = 0;
    std::string font;  // TInfoS: the font name for character data
    std::vector<std::string> comments;
    // Where the art ends: the record, the comment block and a Ctrl-Z right
    // before them are not art.
    uint64_t art_size = 0;

    // For character and binary text data (else 0): the width in columns
    // and the height in rows the record gives.
    int width() const;
    int height() const;
    // TFlags of character and binary text data: bit 0, the blink bit gives
    // a bright background instead (iCE colours).
    bool ice() const { return has_flags() && (flags & 1) != 0; }
    // Letter spacing: 0 not given, 8 or 9 pixels; 1 for the reserved value.
    int letter_spacing() const;
    // Aspect ratio: 0 not given, 1 stretched as on a CRT, 2 square pixels,
    // 3 the reserved value.
    int aspect() const { return has_flags() ? (flags >> 3) & 3 : 0; }
    bool has_flags() const;

    std::string_view data_type_name() const;
    std::string_view file_type_name() const;
};

// Reads the record from the last bytes of a file: tail holds the file's
// final tail.size() bytes (all of it when shorter than sauce_tail_size),
// file_size the whole length. Empty when there is no record. A comment
// count that does not meet a "COMNT" block leaves the comments out and
// keeps the rest of the record.
std::optional<sauce> read_sauce(std::span<const uint8_t> tail, uint64_t file_size);

}  // namespace qrb
