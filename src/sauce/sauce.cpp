#include "sauce/sauce.h"

#include <cstring>

namespace qrb {
namespace {

uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// A text field without its padding: editors pad with spaces, some with
// zero bytes, and a zero ends the field for the ones that write C strings.
std::string field(const uint8_t* p, size_t size) {
    size_t n = 0;
    while (n < size && p[n] != 0) ++n;
    while (n > 0 && p[n - 1] == ' ') --n;
    return std::string(reinterpret_cast<const char*>(p), n);
}

// Offsets inside the 128-byte record.
enum : size_t {
    at_id = 0, at_version = 5, at_title = 7, at_author = 42, at_group = 62, at_date = 82, at_file_size = 90,
    at_data_type = 94, at_file_type = 95, at_tinfo = 96, at_comments = 104, at_flags = 105, at_font = 106,
};

constexpr std::string_view character_types[] = {"ASCII", "ANSi", "ANSiMation", "RIP script", "PCBoard",
                                                 "Avatar", "HTML", "Source", "TundraDraw"};
constexpr std::string_view bitmap_types[] = {"GIF", "PCX", "LBM/IFF", "TGA", "FLI", "FLC", "BMP", "GL",
                                              "DL", "WPG", "PNG", "JPG", "MPG", "AVI"};
constexpr std::string_view vector_types[] = {"DXF", "DWG", "WPG", "3DS"};
constexpr std::string_view audio_types[] = {"MOD", "669", "STM", "S3M", "MTM", "FAR", "ULT", "AMF", "DMF",
                                             "OKT", "ROL", "CMF", "MID", "SADT", "VOC", "WAV", "SMP8",
                                             "SMP8S", "SMP16", "SMP16S", "PATCH8", "PATCH16", "XM", "HSC",
                                             "IT"};
constexpr std::string_view archive_types[] = {"ZIP", "ARJ", "LZH", "ARC", "TAR", "ZOO", "RAR", "UC2",
                                               "PAK", "SQZ"};

template <size_t N>
std::string_view name_in(const std::string_view (&names)[N], uint8_t index) {
    return index < N ? names[index] : std::string_view("unknown");
}

}  // namespace

bool sauce::has_flags() const {
    return data_type == static_cast<uint8_t>(sauce_datatype::character) ||
           data_type == static_cast<uint8_t>(sauce_datatype::binarytext);
}

// Binary text keeps its width, in pairs of columns, in the file type.
int sauce::width() const {
    if (data_type == static_cast<uint8_t>(sauce_datatype::binarytext)) return 2 * file_type;
    if (data_type == static_cast<uint8_t>(sauce_datatype::character) ||
        data_type == static_cast<uint8_t>(sauce_datatype::xbin))
        return tinfo[0];
    return 0;
}

int sauce::height() const {
    if (data_type == static_cast<uint8_t>(sauce_datatype::character) ||
        data_type == static_cast<uint8_t>(sauce_datatype::xbin))
        return tinfo[1];
    return 0;
}

int sauce::letter_spacing() const {
    if (!has_flags()) return 0;
    switch ((flags >> 1) & 3) {
    case 1: return 8;
    case 2: return 9;
    case 3: return 1;
    default: return 0;
    }
}

std::string_view sauce::data_type_name() const {
    constexpr std::string_view names[] = {"None", "Character", "Bitmap", "Vector", "Audio",
                                          "BinaryText", "XBin", "Archive", "Executable"};
    return name_in(names, data_type);
}

std::string_view sauce::file_type_name() const {
    switch (static_cast<sauce_datatype>(data_type)) {
    case sauce_datatype::character: return name_in(character_types, file_type);
    case sauce_datatype::bitmap: return name_in(bitmap_types, file_type);
    case sauce_datatype::vector: return name_in(vector_types, file_type);
    case sauce_datatype::audio: return name_in(audio_types, file_type);
    case sauce_datatype::archive: return name_in(archive_types, file_type);
    case sauce_datatype::binarytext: return "BinaryText";
    case sauce_datatype::xbin: return "XBin";
    case sauce_datatype::executable: return "Executable";
    case sauce_datatype::none: return "None";
    }
    return "unknown";
}

std::optional<sauce> read_sauce(std::span<const uint8_t> tail, uint64_t file_size) {
    if (tail.size() < sauce_record_size || tail.size() > file_size) return std::nullopt;
    const uint8_t* rec = tail.data() + tail.size() - sauce_record_size;
    if (std::memcmp(rec + at_id, "SAUCE", 5) != 0) return std::nullopt;

    sauce s;
    s.title = field(rec + at_title, 35);
    s.author = field(rec + at_author, 20);
    s.group = field(rec + at_group, 20);
    s.date = field(rec + at_date, 8);
    s.file_size = le32(rec + at_file_size);
    s.data_type = rec[at_data_type];
    s.file_type = rec[at_file_type];
    for (int i = 0; i < 4; ++i) s.tinfo[i] = le16(rec + at_tinfo + 2 * i);
    s.flags = rec[at_flags];
    s.font = field(rec + at_font, 22);

    // The comment block, when the count meets one.
    size_t before = tail.size() - sauce_record_size;  // bytes of the tail before the record
    size_t count = rec[at_comments];
    size_t block = count > 0 ? 5 + count * sauce_comment_size : 0;
    if (block > 0 && block <= before && std::memcmp(rec - block, "COMNT", 5) == 0) {
        for (size_t i = 0; i < count; ++i) s.comments.push_back(field(rec - block + 5 + i * sauce_comment_size, 64));
        before -= block;
    }
    if (before > 0 && tail[before - 1] == 0x1A) --before;
    s.art_size = file_size - (tail.size() - before);
    return s;
}

}  // namespace qrb
