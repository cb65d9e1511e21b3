/*
 * Holds the help screen's lines as pairs of keys and effect, in the form compose_box takes. A line
 * with an empty label starts its text in the key column, as the heading does.
 */
#include "pager/help.h"

namespace qrb {

const std::vector<box_line>& pager_help() {
    // Built on the first call and kept, so the reference stays good between calls. The longest
    // label has 15 characters, which leaves three blanks in the 18 of pager_help_keys_width.
    static const std::vector<box_line> lines = {
        {"", "Keys of the pager"},
        {"", ""},
        {"j Down Enter e", "a row down"},
        {"k Up y", "a row up"},
        {"Space PgDn f z", "a page down"},
        {"b PgUp w", "a page up"},
        {"d  u", "half a page down, up"},
        {"g Home <", "the top"},
        {"G End >", "the end"},
        {"l Right  h Left", "pan a picture wider than the terminal"},
        {"/text Enter", "search for the text (Esc cancels)"},
        {"n  N", "the next, previous match"},
        {"", "(with no search on: the next, previous file)"},
        {":n  :p", "the next, previous file"},
        {"p", "the previous file"},
        {"i", "every field of the SAUCE record"},
        {"? F1", "this help"},
        {"Esc", "close a box, end the search, or leave"},
        {"q Q :q", "leave (q closes a box first)"},
    };
    return lines;
}

}  // namespace qrb
