// Builds SAUCE records byte for byte, for tests that need a file with one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fixture {

struct sauce_fields {
    std::string title, author, group, date = "20261222";
    uint8_t data_type = 1, file_type = 1;
    uint16_t tinfo[4] = {80, 25, 0, 0};
    uint8_t flags = 0;
    std::string font = "IBM VGA";
    std::vector<std::string> comments;
    int comment_count = -1;  // the count written; -1 for comments.size()
    bool eof_mark = true;    // a Ctrl-Z before the comments and record
};

// The bytes that follow the art: Ctrl-Z, the comment block, the record.
inline std::string sauce_bytes(const sauce_fields& f) {
    auto padded = [](std::string text, size_t size, char pad = ' ') {
        text.resize(size, pad);
        return text;
    };
    std::string out;
    if (f.eof_mark) out += '\x1a';
    if (!f.comments.empty()) {
        out += "COMNT";
        for (const std::string& line : f.comments) out += padded(line, 64);
    }
    std::string rec = "SAUCE00";
    rec += padded(f.title, 35) + padded(f.author, 20) + padded(f.group, 20) + padded(f.date, 8);
    rec += std::string(4, '\0');  // file size: unused by readers
    rec += static_cast<char>(f.data_type);
    rec += static_cast<char>(f.file_type);
    for (uint16_t v : f.tinfo) {
        rec += static_cast<char>(v & 0xff);
        rec += static_cast<char>(v >> 8);
    }
    int count = f.comment_count >= 0 ? f.comment_count : static_cast<int>(f.comments.size());
    rec += static_cast<char>(count);
    rec += static_cast<char>(f.flags);
    rec += padded(f.font, 22, '\0');
    return out + rec;
}

}  // namespace fixture
