// What the short-name table promises for any directory listing: every name
// gets a short name that fits the menu's table, a name that fits already is
// its own, and an alias keeps to eight characters before its dot and clashes,
// in no case, with any other short name handed out. Each check gives an empty
// string when it holds, else what went wrong.
#pragma once

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/shortnames.h"

namespace qrb::fuzzing {

// Names are separated by NUL, the one byte no host file name holds. Empty
// and repeated names are left out: a directory holds each name once.
inline std::vector<std::string> names_in(std::span<const uint8_t> input) {
    std::vector<std::string> names;
    std::set<std::string> seen;
    std::string name;
    for (size_t at = 0; at <= input.size(); ++at) {
        if (at < input.size() && input[at] != 0) {
            name += static_cast<char>(input[at]);
            continue;
        }
        if (!name.empty() && seen.insert(name).second) names.push_back(name);
        name.clear();
    }
    return names;
}

inline std::string upper_case(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

inline std::string short_name_problem(const std::string& name, const std::string& short_name) {
    if (!fits_short_name(short_name)) return "\"" + short_name + "\" does not fit the table";
    if (fits_short_name(name)) return short_name == name ? "" : "\"" + name + "\" was changed";
    size_t dot = short_name.find('.');
    if (dot == std::string::npos || dot > 8) return "alias \"" + short_name + "\" is not 8.3";
    return {};
}

inline std::string check_names(std::span<const uint8_t> input) {
    std::vector<std::string> names = names_in(input);
    shortnames table;
    for (const std::string& name : names) table.reserve(name);

    std::map<std::string, int> uses;  // upper-cased short name: how many got it
    std::vector<std::string> aliases;
    for (const std::string& name : names) {
        std::string short_name = table.shorten(name);
        std::string problem = short_name_problem(name, short_name);
        if (!problem.empty()) return problem;
        ++uses[upper_case(short_name)];
        if (short_name != name) aliases.push_back(short_name);
    }
    for (const std::string& alias : aliases)
        if (uses[upper_case(alias)] > 1) return "alias \"" + alias + "\" clashes with another name";
    return {};
}

}  // namespace qrb::fuzzing
