// Writes a file of each format of the art scene that the named-file
// readers take, for comparing them with the reference renderer
// (tools/compare-ansilove). Cells are drawn from a fixed random sequence,
// every code and attribute; the fonts are the PC font of libansilove, so
// that a renderer that keeps to its own font draws the same glyphs.
//
// usage: mkformats DIR
#include <dlfcn.h>

#include <cstdio>
#include <random>
#include <string>

#include "core/format_files.h"
#include "core/sauce_record.h"

namespace {

using namespace fixture;

// The state shared by the generators below. Each draw moves it on, so adding, dropping or
// reordering a draw or a file changes the bytes of what is generated after it.
std::mt19937 rng(1993);

uint8_t any_byte() { return static_cast<uint8_t>(rng() & 0xff); }

// Cells of any code and attribute but for background 8 with blink, which
// the reference renderer draws wrong in Binary Text (its own file shows
// that); plain_codes leaves out the codes below 32.
std::string random_cells(int count, bool plain_codes = false, bool dark_grey = false) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        uint8_t ch = any_byte(), attr = any_byte();
        // Moves codes 0 to 31 up to 64 to 95 (5 becomes 69) instead of drawing again, so a cell
        // takes two draws either way. The .idf files ask for this, since in that format a code of
        // 1 with attribute 0 opens a run.
        if (plain_codes && ch < 32) ch = static_cast<uint8_t>(ch + 64);
        // Clears the high nibble only when it is exactly 8: 0x8f becomes 0x0f, while 0x9f stays.
        if (!dark_grey && (attr >> 4) == 8) attr &= 0x0f;
        out += static_cast<char>(ch);
        out += static_cast<char>(attr);
    }
    return out;
}

// XBin runs of every kind, 64 cells at the most each, filling `count`.
std::string random_runs(int count) {
    std::string out;
    while (count > 0) {
        // The length is 1 to 64, cut to the cells still wanted, so the last run ends exactly at
        // the count asked for.
        int n = std::min(count, static_cast<int>(rng() % 64) + 1);
        int kind = static_cast<int>(rng() % 4);
        // The kind goes in the top two bits and the length less one in the low six: kind 2 with 10
        // cells gives 0x89. A length over 64 would spill into the kind.
        out += static_cast<char>(kind << 6 | (n - 1));
        char ch = static_cast<char>(any_byte()), attr = static_cast<char>(any_byte());
        // After the lead byte come 2n bytes for kind 0 (n pairs), 1 + n for kinds 1 and 2 (the
        // shared byte, then the n that vary) and 2 for kind 3 (one pair repeated).
        switch (kind) {
        case 0: out += random_cells(n); break;
        case 1:
            out += ch;
            for (int i = 0; i < n; ++i) out += static_cast<char>(any_byte());
            break;
        case 2:
            out += attr;
            for (int i = 0; i < n; ++i) out += static_cast<char>(any_byte());
            break;
        default: out += {ch, attr}; break;
        }
        count -= n;
    }
    return out;
}

// Gives one character per cell, about half of them bare and the rest behind a colour command.
std::string tundra_body(int cells) {
    std::string out;
    for (int i = 0; i < cells; ++i) {
        uint8_t ch = any_byte();
        // Codes 0 to 6 become 32 to 38, because a bare byte of 1, 2, 4 or 6 would be read as a
        // command and throw off the cell count.
        if (ch <= 6) ch = static_cast<uint8_t>(ch + 32);
        switch (rng() % 6) {
        case 0: out += tnd_glyph(2, static_cast<char>(ch), rng() & 0xffffff); break;
        case 1: out += tnd_glyph(4, static_cast<char>(ch), rng() & 0xffffff); break;
        case 2: out += tnd_glyph(6, static_cast<char>(ch), rng() & 0xffffff, rng() & 0xffffff); break;
        default: out += static_cast<char>(ch); break;
        }
    }
    return out;
}

std::string pcboard_text(int lines) {
    const char* hex = "0123456789ABCDEF";
    std::string out;
    for (int l = 0; l < lines; ++l) {
        for (int i = 0; i < 70; ++i) {
            // Before about one character in five, a colour code of two hex digits, which takes no
            // column: the line still shows 70 characters.
            if (rng() % 5 == 0) out += std::string("@X") + hex[rng() % 16] + hex[rng() % 16];
            char ch = static_cast<char>(33 + rng() % 94);
            // The draw covers 33 to 126, so it can give '@'; that is replaced lest it open a code
            // by chance.
            out += ch == '@' ? '#' : ch;
        }
        out += "\r\n";
    }
    return out;
}

// Declared ahead because write_wrong calls it before its definition.
bool write(const std::string& dir, const std::string& name, const std::string& bytes);

// Files where the reference renderer is known to go wrong, one case each.
bool write_wrong(const std::string& dir, const std::string& vga) {
    sauce_fields ice;
    ice.data_type = 5;
    ice.file_type = 80;  // 160 columns
    ice.tinfo[0] = ice.tinfo[1] = 0;
    ice.flags = 1;
    // A copy of the record above, so the fields not set again carry over; the flags must be
    // cleared here.
    sauce_fields narrow = ice;
    narrow.file_type = 20;  // 40 columns
    narrow.flags = 0;
    sauce_fields commented = ice;
    commented.flags = 0;
    commented.comments = {"a comment line", "and another"};
    return write(dir, "wrong-ice.bin", random_cells(160 * 5) + sauce_bytes(ice)) &&
           write(dir, "wrong-width.bin", random_cells(40 * 5) + sauce_bytes(narrow)) &&
           write(dir, "wrong-comments.bin", random_cells(160 * 4 + 60) + sauce_bytes(commented)) &&
           write(dir, "wrong-part-row.bin", random_cells(160 * 2 + 50)) &&
           write(dir, "wrong-blink.xb", xbin_header(80, 5, 16, 2) + vga + random_cells(80 * 5)) &&
           write(dir, "wrong-narrow.idf", idf_header(0, 0, 39, 9) + random_cells(40 * 10, true) + vga + odd_palette_63()) &&
           write(dir, "wrong-last-row.tnd", tnd_header() + tundra_body(80 * 2) + tnd_position(3, 0) + "last row") &&
           write(dir, "wrong-lower-case.pcb", "@X1fblue @x4eyellow on red\r\n") &&
           write(dir, "wrong-position.pcb", "@X07left@POS:40@middle\r\n") &&
           write(dir, "wrong-lone-at.pcb", "mail me @ home\r\n") &&
           write(dir, "wrong-code-after-colour.tnd", tnd_header() + tnd_glyph(2, '\x04', 0xffffff) + "after");
}

bool write(const std::string& dir, const std::string& name, const std::string& bytes) {
    std::string path = dir + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The close comes first in the test so that it happens even after a short write, and its own
    // failure counts, since buffered bytes may only reach the disk then.
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: mkformats DIR\n", stderr);
        return 2;
    }
    void* lib = dlopen("libansilove.so.1", RTLD_NOW);
    const void* font = lib != nullptr ? dlsym(lib, "font_pc_80x25") : nullptr;
    if (font == nullptr) {
        std::fputs("mkformats: needs libansilove (apt-get install libansilove1)\n", stderr);
        return 1;
    }
    // The length is given outright, 4096 bytes for 256 glyphs of 16 rows, because glyph data holds
    // zero bytes that would end a C string.
    std::string vga(static_cast<const char*>(font), 256 * 16);
    std::string dir = argv[1];
    sauce_fields binary_record;
    binary_record.data_type = 5;
    binary_record.file_type = 40;  // 80 columns
    binary_record.tinfo[0] = 0;
    binary_record.tinfo[1] = 0;
    sauce_fields tundra_record;
    tundra_record.data_type = 1;
    tundra_record.file_type = 8;
    // The chain stops at the first write that fails, leaving later files unwritten. Cell counts
    // must match the headers: picture.idf has 800 random cells, a run of 200 and 1000 more, which
    // is the 80 by 25 its header gives.
    bool ok = write(dir, "random.bin", random_cells(160 * 30)) &&
              write(dir, "wrong-dark-grey.bin", random_cells(160 * 10, false, true)) &&
              write(dir, "width80.bin", random_cells(80 * 25) + sauce_bytes(binary_record)) &&
              write(dir, "plain.xb", xbin_header(80, 25, 16, 1 | 2 | 8) + odd_palette_63() + vga + random_cells(80 * 25)) &&
              write(dir, "runs.xb", xbin_header(100, 30, 16, 2 | 4 | 8) + vga + random_runs(100 * 30)) &&
              write(dir, "palette.adf", adf(odd_palette_63(), vga, random_cells(80 * 25))) &&
              write(dir, "standard.adf", adf(pc_palette_63(), vga, random_cells(80 * 25))) &&
              write(dir, "picture.idf", idf_header(0, 0, 79, 24) + random_cells(80 * 10, true) + idf_run(200, 'x', 0x4e) +
                                            random_cells(80 * 12 + 40, true) + vga + odd_palette_63()) &&
              write(dir, "colours.tnd", tnd_header() + tundra_body(80 * 20) + tnd_position(22, 3) + tundra_body(200) +
                                            tnd_position(24, 79) + "X") &&
              write(dir, "recorded.tnd", tnd_header() + tundra_body(80 * 3) + sauce_bytes(tundra_record)) &&
              write(dir, "colours.pcb", "@X07@CLS@" + pcboard_text(25)) &&
              write_wrong(dir, vga);
    if (!ok) {
        std::perror("mkformats");
        return 1;
    }
    return 0;
}
