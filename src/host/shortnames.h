// Gives each host file name the short name the menu lists it under. A name
// of at most 12 printable ASCII characters is its own short name; any other
// gets a unique alias FIRST6~N.QRB, so no byte of a long or odd name ever
// reaches the screen or the terminal.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>

namespace qrb {

// A name the table can hold as it is.
bool fits_short_name(std::string_view name);

class shortnames {
public:
    // Names that are their own short names are taken from the start, so an
    // alias never equals one of them, whatever the case.
    void reserve(std::string_view name);

    // The short name for a host name: the name itself when it fits, else a
    // new alias, different from every name reserved or handed out before.
    // Empty in the unlikely case that the stem has run out of numbers.
    std::string shorten(std::string_view name);

private:
    bool taken(const std::string& upper) const { return taken_.count(upper) != 0; }

    std::set<std::string> taken_;  // upper-cased
    std::map<std::string, unsigned> next_number_;  // next number to try, per alias stem
};

}  // namespace qrb
