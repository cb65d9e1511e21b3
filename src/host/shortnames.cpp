#include "host/shortnames.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace qrb {
namespace {

constexpr std::string_view extension = ".QRB";

std::string upper(std::string_view name) {
    std::string out(name);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool usable(unsigned char c) { return std::isalnum(c) || c == '-' || c == '_'; }

// Up to six usable characters of the name before its extension.
std::string alias_stem(std::string_view name) {
    std::string_view stem = name.substr(0, name.size() >= 4 ? name.size() - 4 : 0);
    std::string out;
    for (unsigned char c : stem) {
        if (out.size() == 6) break;
        if (usable(c) && c < 0x80) out += static_cast<char>(std::toupper(c));
    }
    return out.empty() ? "QRB" : out;
}

}  // namespace

bool fits_short_name(std::string_view name) {
    if (name.empty() || name.size() > 12) return false;
    for (unsigned char c : name)
        if (c < 0x21 || c > 0x7E) return false;
    return true;
}

void shortnames::reserve(std::string_view name) {
    if (fits_short_name(name)) taken_.insert(upper(name));
}

std::string shortnames::shorten(std::string_view name) {
    if (fits_short_name(name)) return std::string(name);
    std::string stem = alias_stem(name);
    // Numbers are counted per stem, so a thousand like names cost a
    // thousand tries, not half a million.
    for (unsigned& n = next_number_.try_emplace(stem, 1).first->second;; ++n) {
        char tail[16];
        int tail_size = std::snprintf(tail, sizeof tail, "~%u", n);
        if (tail_size > 8) return {};  // ten million aliases of one stem: no 8.3 name is left
        // The part before the extension stays within eight characters.
        std::string alias = stem.substr(0, static_cast<size_t>(std::max(0, 8 - tail_size)));
        alias.append(tail, static_cast<size_t>(tail_size));
        alias += extension;
        if (!taken(alias)) {
            taken_.insert(alias);
            ++n;
            return alias;
        }
    }
}

}  // namespace qrb
