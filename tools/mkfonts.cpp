// Writes the font tables of the installed libansilove into a C++ source of
// the build folder, so that the program draws with them without loading
// the library (and libgd's image libraries behind it) at run time. Every
// data symbol of the library named font_* whose size is a whole number of
// 256 glyphs becomes one table: its name without "font_", its glyph height
// (the size over 256), and its bytes, in the order of the names. The symbols are found in the
// library's dynamic symbol table and read through dlopen.
//
// usage: mkfonts LIBRARY out.cpp
#include <dlfcn.h>
#include <elf.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr size_t glyph_count = 256;
constexpr size_t max_height = 32;

[[noreturn]] void fail(const std::string& what) {
    std::cerr << "mkfonts: " << what << '\n';
    std::exit(1);
}

struct table {
    std::string symbol;
    size_t size;
};

std::vector<char> read_file(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail(std::string("cannot read ") + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

template <class T>
const T* at(const std::vector<char>& file, uint64_t offset, uint64_t count = 1) {
    if (offset > file.size() || count > (file.size() - offset) / sizeof(T)) fail("the library's ELF is cut short");
    return reinterpret_cast<const T*>(file.data() + offset);
}

// The defined data symbols named font_*, from the section of the dynamic
// symbols and its string table.
template <class Ehdr, class Shdr, class Sym>
std::vector<table> font_symbols(const std::vector<char>& file) {
    const Ehdr* header = at<Ehdr>(file, 0);
    const Shdr* sections = at<Shdr>(file, header->e_shoff, header->e_shnum);
    std::vector<table> found;
    for (size_t s = 0; s < header->e_shnum; ++s) {
        if (sections[s].sh_type != SHT_DYNSYM || sections[s].sh_link >= header->e_shnum) continue;
        const Shdr& strings = sections[sections[s].sh_link];
        size_t count = sections[s].sh_size / sizeof(Sym);
        const Sym* symbols = at<Sym>(file, sections[s].sh_offset, count);
        const char* names = at<char>(file, strings.sh_offset, strings.sh_size);
        for (size_t i = 0; i < count; ++i) {
            const Sym& sym = symbols[i];
            if ((sym.st_info & 0xf) != STT_OBJECT || sym.st_shndx == SHN_UNDEF || sym.st_name >= strings.sh_size)
                continue;
            std::string name(names + sym.st_name, strnlen(names + sym.st_name, strings.sh_size - sym.st_name));
            if (name.rfind("font_", 0) != 0) continue;
            if (sym.st_size == 0 || sym.st_size % glyph_count != 0 || sym.st_size / glyph_count > max_height) continue;
            found.push_back({name, static_cast<size_t>(sym.st_size)});
        }
    }
    return found;
}

std::vector<table> font_symbols(const std::vector<char>& file) {
    if (file.size() < EI_NIDENT || std::memcmp(file.data(), ELFMAG, SELFMAG) != 0) fail("the library is not ELF");
    if (file[EI_CLASS] == ELFCLASS64) return font_symbols<Elf64_Ehdr, Elf64_Shdr, Elf64_Sym>(file);
    if (file[EI_CLASS] == ELFCLASS32) return font_symbols<Elf32_Ehdr, Elf32_Shdr, Elf32_Sym>(file);
    fail("the library is neither 32- nor 64-bit ELF");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) fail("usage: mkfonts LIBRARY out.cpp");
    std::vector<table> tables = font_symbols(read_file(argv[1]));
    if (tables.empty()) fail(std::string(argv[1]) + " has no font tables");
    std::sort(tables.begin(), tables.end(), [](const table& a, const table& b) { return a.symbol < b.symbol; });
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) fail(std::string("cannot load ") + argv[1] + ": " + dlerror());

    std::string out =
        "// Made by mkfonts from the font tables of libansilove, at build time;\n"
        "// not kept with the sources.\n"
        "#include \"raster/library_fonts.h\"\n\n"
        "namespace qrb {\nnamespace {\n\n";
    std::string list;
    for (const table& t : tables) {
        auto bytes = static_cast<const unsigned char*>(dlsym(library, t.symbol.c_str()));
        if (bytes == nullptr) fail("cannot find " + t.symbol + " in " + argv[1]);
        std::string name = t.symbol.substr(5);
        out += "const unsigned char " + name + "[" + std::to_string(t.size) + "] = {";
        for (size_t i = 0; i < t.size; ++i) {
            if (i % 16 == 0) out += "\n   ";
            char hex[8];
            std::snprintf(hex, sizeof hex, " 0x%02x,", bytes[i]);
            out += hex;
        }
        out += "\n};\n\n";
        list += "    {\"" + name + "\", {" + std::to_string(t.size / glyph_count) + ", " + std::to_string(glyph_count) +
                ", " + name + "}},\n";
    }
    out += "const named_font fonts[] = {\n" + list + "};\n\n}  // namespace\n\n";
    out += "std::span<const named_font> library_fonts() { return fonts; }\n\n}  // namespace qrb\n";

    std::ofstream file(argv[2], std::ios::binary);
    file << out;
    if (!file.flush()) fail(std::string("cannot write ") + argv[2]);
    return 0;
}
