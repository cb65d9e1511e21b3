// What the menu keeps to for any directory and any keys: the file list
// holds the first 200 names found, in byte order; the highlight stays on one
// of the ten list rows and on a listed name, and once the list has scrolled
// it shows no empty row; while it waits for a key the screen shows the title
// picture with the list over it and nothing else, the position on the
// screen; and Enter opens the highlighted name. Each check gives an empty
// string when it holds, else what went wrong.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/names_checks.h"
#include "fuzz/screen_checks.h"
#include "host/shortnames.h"
#include "menu/dirsearch.h"
#include "menu/filelist.h"
#include "menu/filemenu.h"
#include "menu/matrix.h"
#include "screen/keyboard.h"
#include "screen/textscreen.h"
#include "viewer/artfile.h"

namespace qrb::fuzzing {

inline constexpr uint8_t list_attr = 0x07;       // light grey on black
inline constexpr uint8_t highlight_attr = 0x4C;  // light red on red

// The directory search as the host makes it, without the disk: every name
// in the order given, under its short name.
class listed_names : public dirsearch {
public:
    explicit listed_names(const std::vector<std::string_view>& names) {
        shortnames table;
        for (std::string_view name : names) table.reserve(name);
        for (std::string_view name : names) {
            std::string short_name = table.shorten(name);
            if (!short_name.empty()) served_.push_back(short_name);
        }
    }

    int16_t findfirst(const char*, int16_t, _find_t* found) override {
        next_ = 0;
        return serve(found);
    }
    int16_t findnext(_find_t* found) override { return serve(found); }

    const std::vector<std::string>& served() const { return served_; }

private:
    int16_t serve(_find_t* found) {
        if (next_ == served_.size()) return 1;
        const std::string& name = served_[next_++];
        std::memset(found->name, 0, sizeof found->name);
        std::memcpy(found->name, name.data(), std::min(name.size(), sizeof found->name - 1));
        return 0;
    }

    std::vector<std::string> served_;
    size_t next_ = 0;
};

inline std::string_view entry(const filetable& table, int index) {
    const char* name = table.files[index];
    return {name, strnlen(name, name_field)};
}

inline std::string table_problem(const filetable& table, const std::vector<std::string>& served) {
    size_t kept = std::min<size_t>(served.size(), max_files);
    if (table.amtfiles != static_cast<int16_t>(kept))
        return std::to_string(table.amtfiles) + " names listed of " + std::to_string(served.size());
    std::vector<name_key> listed, found;
    for (int i = 0; i < table.amtfiles; ++i) {
        if (entry(table, i).size() == name_field) return "name " + std::to_string(i) + " has no end";
        listed.push_back(key_of(entry(table, i), false));
        if (i > 0 && listed[i - 1] > listed[i])
            return "names " + std::to_string(i - 1) + " and " + std::to_string(i) + " out of order";
    }
    for (size_t i = 0; i < kept; ++i) found.push_back(key_of(served[i], false));
    std::sort(found.begin(), found.end());
    if (listed != found) return "the list is not the first names found";
    return {};
}

// The highlight and the first name shown, against the table.
inline std::string state_problem(const menustate& state, const filetable& table) {
    const char* problem = nullptr;
    if (state.pos < 0 || state.pos >= list_rows)
        problem = "highlight off the list";
    else if (state.startfile < 0 || state.startfile + state.pos >= table.amtfiles)
        problem = "highlight on no name";
    else if (state.startfile > 0 && state.startfile + list_rows > table.amtfiles)
        problem = "empty rows after a scroll";
    if (problem == nullptr) return {};
    return std::string(problem) + " (highlight " + std::to_string(state.pos) + ", first name " +
           std::to_string(state.startfile) + ", " + std::to_string(table.amtfiles) + " names)";
}

// The title picture, and over it the ten list rows of twelve columns: the
// names from the first one shown, the highlighted one in its colours as far
// as its characters go, blanks past the end of the table.
inline std::array<uint8_t, cell_bytes> menu_screen(const menustate& state, const filetable& table) {
    std::array<uint8_t, cell_bytes> cells;
    std::memcpy(cells.data(), MATRIX, cells.size());
    for (int i = 0; i < list_rows; ++i) {
        int index = state.startfile + i;
        std::string_view name = index < table.amtfiles ? entry(table, index) : std::string_view();
        for (int col = 0; col < name_field - 1; ++col) {
            size_t at = 2 * static_cast<size_t>(screen_cols * (first_list_row + i - 1) + list_col - 1 + col);
            bool in_name = static_cast<size_t>(col) < name.size();
            cells[at] = in_name ? static_cast<uint8_t>(name[col]) : ' ';
            cells[at + 1] = in_name && i == state.pos ? highlight_attr : list_attr;
        }
    }
    return cells;
}

// Whether the screen is menu_screen(), without making it: the title
// picture between the list rows is compared where it lies.
inline bool shows_menu(const textscreen& screen, const menustate& state, const filetable& table) {
    const uint8_t* cells = screen.cells().data();
    constexpr size_t row_bytes = 2 * screen_cols;
    size_t at = 0;  // the first cell of the picture not yet compared
    for (int i = 0; i < list_rows; ++i) {
        size_t list_at = row_bytes * static_cast<size_t>(first_list_row - 1 + i) + 2 * (list_col - 1);
        if (!same_bytes(cells + at, MATRIX + at, list_at - at)) return false;
        int index = state.startfile + i;
        std::string_view name = index < table.amtfiles ? entry(table, index) : std::string_view();
        for (size_t col = 0; col < name_field - 1; ++col) {
            bool in_name = col < name.size();
            if (cells[list_at + 2 * col] != (in_name ? static_cast<uint8_t>(name[col]) : ' ')) return false;
            if (cells[list_at + 2 * col + 1] != (in_name && i == state.pos ? highlight_attr : list_attr)) return false;
        }
        at = list_at + 2 * (name_field - 1);
    }
    return same_bytes(cells + at, MATRIX + at, cell_bytes - at);
}

inline std::string screen_problem(const textscreen& screen, const std::array<uint8_t, cell_bytes>& expected) {
    const std::array<uint8_t, cell_bytes>& cells = screen.cells();
    if (int cell = first_different_cell(cells, expected); cell >= 0)
        return "cell " + place_of_cell(cell) + " holds " + std::to_string(cells[2 * cell]) + "/" +
               std::to_string(cells[2 * cell + 1]) + " for " + std::to_string(expected[2 * cell]) + "/" +
               std::to_string(expected[2 * cell + 1]);
    if (!on_screen(screen.cursor_row(), screen.cursor_col()))
        return "cursor off the screen at " + place(screen.cursor_row(), screen.cursor_col());
    return {};
}

// Any name opens the same small picture, which writes over the title and
// the list in other colours on the cleared screen; the file names opened
// are kept.
class one_picture : public artfiles {
public:
    std::unique_ptr<artfile> open(const char* name) override {
        opened.emplace_back(name);
        return std::make_unique<picture>();
    }

    std::vector<std::string> opened;

private:
    class picture : public artfile {
    public:
        std::span<const uint8_t> read() override {
            static constexpr char bytes[] = "\x1b[1;33;44mpicture\x1b[15;30H over the list \x1b[25;76Hend";
            if (done_) return {};
            done_ = true;
            return {reinterpret_cast<const uint8_t*>(bytes), sizeof bytes - 1};
        }

    private:
        bool done_ = false;
    };
};

// Keys from a script, each script byte one key (its low three bits: 0-3
// Down, 4-5 Up, 6 Enter, 7 the next script byte as it is) given 1 to 4 times
// (its top two bits), then Esc for good. At every wait the keyboard looks
// at the menu: after an Enter the picture is shown instead, and the name
// opened must be the one that was highlighted. The first problem ends the
// script.
class menu_keys : public keyboard {
public:
    menu_keys(std::span<const uint8_t> script, const filetable& table, const textscreen& screen, one_picture& files)
        : script_(script), table_(table), screen_(screen), files_(files) {}

    void watch(const filemenu& menu) { menu_ = &menu; }

    uint8_t getch() override {
        if (problem_.empty()) problem_ = look();
        uint8_t key = problem_.empty() ? next_key() : key_esc;
        if (reader_ == reader::menu && key == key_enter) {
            const menustate& state = menu_->state();
            highlighted_ = std::string(entry(table_, state.startfile + state.pos));
            reader_ = reader::picture;
        } else if (reader_ == reader::menu && key == key_extended) {
            reader_ = reader::scan_code;
        } else {
            reader_ = reader::menu;
        }
        ++waits_;
        return key;
    }

    const std::string& problem() const { return problem_; }

private:
    // Who reads the next key: the menu, the menu after the 0 of an extended
    // key, or the viewer showing the picture.
    enum class reader { menu, scan_code, picture };

    std::string look() const {
        std::string problem;
        if (reader_ == reader::picture) {
            if (files_.opened.empty() || files_.opened.back() != highlighted_)
                problem = "Enter on \"" + highlighted_ + "\" opened \"" +
                          (files_.opened.empty() ? "" : files_.opened.back()) + "\"";
            else if (!on_screen(screen_.cursor_row(), screen_.cursor_col()))
                problem = "cursor off the screen at " + place(screen_.cursor_row(), screen_.cursor_col());
        } else {
            const menustate& state = menu_->state();
            problem = state_problem(state, table_);
            if (problem.empty() && !shows_menu(screen_, state, table_))
                problem = screen_problem(screen_, menu_screen(state, table_));
            if (problem.empty() && !on_screen(screen_.cursor_row(), screen_.cursor_col()))
                problem = "cursor off the screen at " + place(screen_.cursor_row(), screen_.cursor_col());
        }
        return problem.empty() ? problem : problem + " at wait " + std::to_string(waits_);
    }

    uint8_t next_key() {
        if (repeats_ == 0) {
            if (at_ == script_.size()) return key_esc;
            uint8_t step = script_[at_++];
            repeats_ = 1 + (step >> 6);
            switch (step & 7) {
            case 4:
            case 5:
                keys_ = {key_extended, scan_up};
                break;
            case 6:
                keys_ = {key_enter};
                break;
            case 7:
                keys_ = {at_ < script_.size() ? script_[at_++] : key_esc};
                break;
            default:
                keys_ = {key_extended, scan_down};
                break;
            }
            in_key_ = 0;
        }
        uint8_t key = keys_[in_key_++];
        if (in_key_ == keys_.size()) {
            in_key_ = 0;
            --repeats_;
        }
        return key;
    }

    std::span<const uint8_t> script_;
    size_t at_ = 0;
    std::vector<uint8_t> keys_;  // the key being repeated
    size_t in_key_ = 0;
    int repeats_ = 0;

    const filetable& table_;
    const textscreen& screen_;
    one_picture& files_;
    const filemenu* menu_ = nullptr;
    reader reader_ = reader::menu;
    std::string highlighted_;
    int waits_ = 0;
    std::string problem_;
};

// The first byte's low six bits are the length of the key script that
// follows it (up to 252 keys, enough to reach the end of a full list and
// back; more would only slow each input down); the rest is a directory
// listing, NUL-separated as for the short names.
inline std::string check_menu(std::span<const uint8_t> input) {
    if (input.empty()) return {};
    std::span<const uint8_t> script = input.subspan(1, std::min<size_t>(input[0] & 63, input.size() - 1));
    listed_names search(names_in(input.subspan(1 + script.size())));

    filetable table;
    bool any = buildfiles(table, search, "*.qrb");
    if (any != !search.served().empty()) return any ? "a list from no names" : "no list from names";
    std::string problem = table_problem(table, search.served());
    if (!problem.empty() || !any) return problem;  // the program ends when there is no file

    textscreen screen;
    one_picture files;
    menu_keys keys(script, table, screen, files);
    filemenu menu(table, screen, keys, files);
    keys.watch(menu);
    menu.run();
    return keys.problem();
}

}  // namespace qrb::fuzzing
