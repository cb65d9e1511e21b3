// What the short-name table promises for any directory listing: every name
// gets a short name that fits the menu's table, a name that fits already is
// its own, and an alias keeps to eight characters before its dot and clashes,
// in no case, with any other short name handed out. Each check gives an empty
// string when it holds, else what went wrong.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/shortnames.h"

namespace qrb::fuzzing {

// Names are separated by NUL, the one byte no host file name holds. Empty
// and repeated names are left out: a directory holds each name once. The
// names are views into the input. Repeats are found by sorting on a hash of
// each name, with no string compared unless two hashes are the same: the
// checks stay clear of the allocations and comparisons that would cost more
// than the code under test.
inline std::vector<std::string_view> names_in(std::span<const uint8_t> input) {
    std::vector<std::string_view> names;
    const char* text = reinterpret_cast<const char*>(input.data());
    for (size_t at = 0, end; at < input.size(); at = end + 1) {
        end = at;
        while (end < input.size() && input[end] != 0) ++end;
        if (end > at) names.emplace_back(text + at, end - at);
    }
    auto hash = [](std::string_view name) {
        uint64_t h = 0xcbf29ce484222325u;  // FNV-1a
        for (char c : name) h = (h ^ static_cast<uint8_t>(c)) * 0x100000001b3u;
        return h;
    };
    std::vector<std::pair<uint64_t, size_t>> order;  // hash, place in the input
    order.reserve(names.size());
    for (size_t i = 0; i < names.size(); ++i) order.emplace_back(hash(names[i]), i);
    std::sort(order.begin(), order.end());
    auto same = [](std::string_view a, std::string_view b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i]) return false;
        return true;
    };
    std::vector<bool> repeated(names.size());
    for (size_t i = 0; i < order.size(); ++i)
        for (size_t j = i; j-- > 0 && order[j].first == order[i].first;)
            if (same(names[order[j].second], names[order[i].second])) {
                repeated[order[i].second] = true;  // the later one, as the sort keeps places in order
                break;
            }
    size_t kept = 0;
    for (size_t i = 0; i < names.size(); ++i)
        if (!repeated[i]) names[kept++] = names[i];
    names.resize(kept);
    return names;
}

// A short name as two numbers that sort as its bytes do, upper-cased when
// asked; a short name has at most 12 characters.
using name_key = std::pair<uint64_t, uint64_t>;

inline name_key key_of(std::string_view short_name, bool upper_case) {
    uint8_t bytes[16] = {};
    for (size_t i = 0; i < short_name.size() && i < sizeof bytes; ++i) {
        auto c = static_cast<unsigned char>(short_name[i]);
        bytes[i] = static_cast<uint8_t>(upper_case ? std::toupper(c) : c);
    }
    name_key key{0, 0};
    for (int i = 0; i < 8; ++i) {
        key.first = key.first << 8 | bytes[i];
        key.second = key.second << 8 | bytes[8 + i];
    }
    return key;
}

inline std::string name_of(name_key key) {
    std::string name;
    for (uint64_t part : {key.first, key.second})
        for (int shift = 56; shift >= 0; shift -= 8)
            if (char c = static_cast<char>(part >> shift & 0xFF); c != 0) name += c;
    return name;
}

inline std::string short_name_problem(std::string_view name, const std::string& short_name) {
    if (!fits_short_name(short_name)) return "\"" + short_name + "\" does not fit the table";
    if (fits_short_name(name)) return short_name == name ? "" : "\"" + std::string(name) + "\" was changed";
    size_t dot = short_name.find('.');
    if (dot == std::string::npos || dot > 8) return "alias \"" + short_name + "\" is not 8.3";
    return {};
}

inline std::string check_names(std::span<const uint8_t> input) {
    std::vector<std::string_view> names = names_in(input);
    shortnames table;
    for (std::string_view name : names) table.reserve(name);

    struct handed_out {
        name_key key;
        bool alias;
        bool operator<(const handed_out& other) const { return key < other.key; }
    };
    std::vector<handed_out> short_names;  // every short name, upper-cased
    short_names.reserve(names.size());
    for (std::string_view name : names) {
        std::string short_name = table.shorten(name);
        std::string problem = short_name_problem(name, short_name);
        if (!problem.empty()) return problem;
        bool alias = short_name != name;
        short_names.push_back({key_of(short_name, true), alias});
    }
    // Names that are their own short names may differ in case only; an alias
    // must not match any other short name.
    std::sort(short_names.begin(), short_names.end());
    for (size_t i = 0, j; i < short_names.size(); i = j) {
        bool any_alias = false;
        for (j = i; j < short_names.size() && short_names[j].key == short_names[i].key; ++j)
            any_alias = any_alias || short_names[j].alias;
        if (any_alias && j - i > 1) return "alias \"" + name_of(short_names[i].key) + "\" clashes with another name";
    }
    return {};
}

}  // namespace qrb::fuzzing
