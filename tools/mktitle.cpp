// Builds the title picture's 4000 bytes from two readable grids:
//   title.txt   25 lines of 80 code page 437 glyphs, in UTF-8
//   title.attr  25 lines of 80 attribute letters, after a legend
// A legend line "X = hh" makes the letter X stand for attribute hh (hex);
// the hex digits 0-9 and a-f stand for that colour on black unless a legend
// line says otherwise. Lines starting with '#' are comments.
//
// usage: mktitle title.txt title.attr out.cpp
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "screen/cp437.h"

namespace {

constexpr int rows = 25, cols = 80;

[[noreturn]] void fail(const std::string& what) {
    std::cerr << "mktitle: " << what << '\n';
    std::exit(1);
}

std::vector<std::string> read_lines(const char* path) {
    std::ifstream in(path);
    if (!in) fail(std::string("cannot read ") + path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<unsigned char> glyph_grid(const char* path) {
    std::vector<unsigned char> chars;
    std::vector<std::string> lines = read_lines(path);
    if (lines.size() != rows) fail("title.txt must have 25 lines");
    for (int r = 0; r < rows; ++r) {
        std::string where = "line " + std::to_string(r + 1) + " of title.txt";
        std::optional<std::vector<uint8_t>> codes = qrb::codes_from_utf8(lines[r]);
        if (!codes) fail(where + ": not code page 437 glyphs in UTF-8");
        if (codes->size() != cols) fail(where + " has " + std::to_string(codes->size()) + " glyphs, not 80");
        chars.insert(chars.end(), codes->begin(), codes->end());
    }
    return chars;
}

std::vector<unsigned char> attribute_grid(const char* path) {
    std::map<char, int> legend;
    for (int d = 0; d < 16; ++d) legend["0123456789abcdef"[d]] = d;
    std::vector<unsigned char> attrs;
    for (const std::string& line : read_lines(path)) {
        if (line.empty() || line[0] == '#') continue;
        if (line.size() != cols && line.find('=') != std::string::npos) {
            std::istringstream in(line.substr(line.find('=') + 1));
            int value = 0;
            in >> std::hex >> value;
            legend[line[0]] = value;
            continue;
        }
        if (line.size() != cols) fail("title.attr: grid lines must have 80 letters");
        for (char c : line) {
            auto it = legend.find(c);
            if (it == legend.end()) fail(std::string("title.attr: letter not in the legend: ") + c);
            attrs.push_back(static_cast<unsigned char>(it->second));
        }
    }
    if (attrs.size() != rows * cols) fail("title.attr must have 25 grid lines");
    return attrs;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) fail("usage: mktitle title.txt title.attr out.cpp");
    std::vector<unsigned char> chars = glyph_grid(argv[1]);
    std::vector<unsigned char> attrs = attribute_grid(argv[2]);
    std::ofstream out(argv[3]);
    out << "// Made by mktitle from title.txt and title.attr; edit those instead.\n"
        << "#include \"menu/matrix.h\"\n\nnamespace qrb {\n\nconst uint8_t MATRIX[4000] = {\n";
    for (int cell = 0; cell < rows * cols; ++cell) {
        out << static_cast<int>(chars[cell]) << ',' << static_cast<int>(attrs[cell]) << ',';
        if (cell % 8 == 7) out << '\n';
    }
    out << "};\n\n}  // namespace qrb\n";
    return out ? 0 : 1;
}
