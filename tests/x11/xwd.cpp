/*
 * Turns a window dump written by xwd into an image of 8-bit RGB pixels. read_xwd loads the header
 * into an array indexed by field, refuses what it cannot decode by returning an image with its
 * error set, then unpacks each pixel through the three colour masks. The size checks come before
 * the first pixel is read, and the loops rely on them to stay within the input.
 */
#include "x11/xwd.h"

#include <bit>
#include <cstdint>
#include <string>

namespace x11 {
namespace {

// The header's fields, in order; each a 32-bit number, most significant
// byte first whatever the byte order of the pixels.
enum field {
    // The order is the file's layout, so entries cannot be moved. The last one, fields, is the
    // count of those read, 20, or 80 bytes; a header may be longer, and header_size says where it
    // ends.
    header_size, file_version, pixmap_format, pixmap_depth, pixmap_width, pixmap_height, xoffset, byte_order,
    bitmap_unit, bitmap_bit_order, bitmap_pad, bits_per_pixel, bytes_per_line, visual_class, red_mask, green_mask,
    blue_mask, bits_per_rgb, colormap_entries, ncolors, fields
};
constexpr uint32_t z_pixmap = 2, true_color = 4, direct_color = 5, colour_entry_size = 12;

image failed(std::string why) {
    image out;
    out.error = std::move(why);
    return out;
}

// A channel of a pixel value, through its mask, scaled to 0-255.
uint8_t channel(uint32_t value, uint32_t mask) {
    // The mask must not be 0, which read_xwd checks, or the division would be by 0. With mask
    // 0xf800 the value 0x8000 gives v = 16 and top = 31, rounded to 132; a 10-bit channel just
    // loses its two low bits.
    int shift = std::countr_zero(mask), width = std::popcount(mask);
    uint32_t v = (value & mask) >> shift, top = (1u << width) - 1;
    return static_cast<uint8_t>(width >= 8 ? v >> (width - 8) : (v * 255 + top / 2) / top);
}

}  // namespace

image read_xwd(std::string_view bytes) {
    auto at = reinterpret_cast<const uint8_t*>(bytes.data());
    if (bytes.size() < fields * 4) return failed("shorter than an XWD header");
    uint32_t h[fields];
    for (int i = 0; i < fields; ++i)
        h[i] = uint32_t{at[i * 4]} << 24 | uint32_t{at[i * 4 + 1]} << 16 | uint32_t{at[i * 4 + 2]} << 8 | at[i * 4 + 3];
    if (h[file_version] != 7) return failed("XWD version " + std::to_string(h[file_version]) + ", not 7");
    if (h[pixmap_format] != z_pixmap) return failed("not a ZPixmap");
    if (h[visual_class] != true_color && h[visual_class] != direct_color)
        return failed("visual class " + std::to_string(h[visual_class]) + " has no colour masks");
    uint32_t bpp = h[bits_per_pixel];
    if (bpp != 16 && bpp != 24 && bpp != 32) return failed(std::to_string(bpp) + " bits a pixel");
    if (h[red_mask] == 0 || h[green_mask] == 0 || h[blue_mask] == 0) return failed("a colour mask is 0");
    uint64_t width = h[pixmap_width], height = h[pixmap_height], line = h[bytes_per_line];
    // This bound also keeps the 64-bit products below from overflowing.
    if (width > 65535 || height > 65535) return failed("larger than any X window");
    // Rows may be padded but not short: 3 pixels of 24 bits need 9 bytes.
    if (line < (width * bpp + 7) / 8) return failed("rows shorter than their pixels");
    // The pixels follow the colour table: a 100-byte header and 256 entries put them at 3172.
    uint64_t start = uint64_t{h[header_size]} + uint64_t{h[ncolors]} * colour_entry_size;
    if (h[header_size] < fields * 4 || start + line * height > bytes.size())
        return failed("cut short: " + std::to_string(bytes.size()) + " bytes");

    image out;
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    out.pixels.resize(width * height);
    uint32_t step = bpp / 8;
    bool lsb_first = h[byte_order] == 0;
    for (uint64_t y = 0; y < height; ++y) {
        const uint8_t* row = at + start + y * line;
        for (uint64_t x = 0; x < width; ++x) {
            const uint8_t* p = row + x * step;
            uint32_t value = 0;
            // Most significant byte first, the bytes 00 12 34 56 give 0x123456; otherwise the
            // first byte is the lowest.
            for (uint32_t b = 0; b < step; ++b) value |= uint32_t{p[lsb_first ? b : step - 1 - b]} << (8 * b);
            out.pixels[y * width + x] = {channel(value, h[red_mask]), channel(value, h[green_mask]),
                                         channel(value, h[blue_mask])};
        }
    }
    return out;
}

}  // namespace x11
