// Scripted keys and in-memory art files for driving the menu and the viewer
// without a terminal. Each key read takes a snapshot of the screen, so a
// test can look at what was shown while the program waited for that key.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "screen/keyboard.h"
#include "screen/textscreen.h"
#include "viewer/artfile.h"

namespace qrb::testing {

struct shown_screen {
    std::array<uint8_t, cell_bytes> cells;
    int cursor_row, cursor_col;

    uint8_t char_at(int row, int col) const { return cells[2 * (80 * (row - 1) + col - 1)]; }
    uint8_t attr_at(int row, int col) const { return cells[2 * (80 * (row - 1) + col - 1) + 1]; }
    std::string text(int row, int col, int length) const {
        std::string out;
        for (int c = col; c < col + length; ++c) out += static_cast<char>(char_at(row, c));
        return out;
    }
};

class scripted_keys : public keyboard {
public:
    scripted_keys(const textscreen& screen, std::vector<uint8_t> keys)
        : screen_(screen), keys_(std::move(keys)) {}

    // After the script, Esc, so that a menu loop always ends.
    uint8_t getch() override {
        shown.push_back({screen_.cells(), screen_.cursor_row(), screen_.cursor_col()});
        return next_ < keys_.size() ? keys_[next_++] : key_esc;
    }

    std::vector<shown_screen> shown;  // one per key read

private:
    const textscreen& screen_;
    std::vector<uint8_t> keys_;
    size_t next_ = 0;
};

class memory_files : public artfiles {
public:
    void add(const std::string& name, std::string bytes) { files_[name] = std::move(bytes); }

    std::unique_ptr<artfile> open(const char* name) override {
        opened.emplace_back(name);
        auto it = files_.find(name);
        if (it == files_.end()) return nullptr;
        return std::make_unique<memory_file>(it->second);
    }

    std::vector<std::string> opened;

private:
    class memory_file : public artfile {
    public:
        explicit memory_file(const std::string& bytes) : bytes_(bytes) {}
        std::span<const uint8_t> read() override {
            if (done_) return {};
            done_ = true;
            return {reinterpret_cast<const uint8_t*>(bytes_.data()), bytes_.size()};
        }

    private:
        const std::string& bytes_;
        bool done_ = false;
    };

    std::map<std::string, std::string> files_;
};

}  // namespace qrb::testing
