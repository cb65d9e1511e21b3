/*
 * Checks that a program left its terminal as it found it, and returns one text per fault, so an
 * empty list means nothing was found. restore_faults combines the emulated screen's state, the
 * termios settings and the raw output. The sequence checks judge by the last match in the output,
 * so all of it should be read first, as wait_exit does.
 */
#include "e2e/restored_terminal.h"

#include <cstring>

namespace e2e {
namespace {

constexpr std::string_view wrap_on = "\x1b[?7h";
// Without its final letter, so that a search finds both the switch on (h) and off (l).
constexpr std::string_view wrap_mode = "\x1b[?7";
constexpr std::string_view sync_mode = "\x1b[?2026";

void compare_flags(const char* name, tcflag_t before, tcflag_t after, std::vector<std::string>& faults) {
    if (before != after)
        faults.push_back(std::string(name) + " was " + std::to_string(before) + ", now " + std::to_string(after));
}

// The shell's next long line has to wrap on the normal screen, whatever
// the terminal keeps per screen, so auto-wrap is switched on there.
void check_wrap(const ptyterm& term, std::vector<std::string>& faults) {
    // The text searched is also empty when the alternate screen was never left, which is reported
    // here as well.
    if (term.output_after_altscreen().find(wrap_on) == std::string::npos)
        faults.push_back("no ESC[?7h after leaving the alternate screen");
    size_t last = term.output().rfind(wrap_mode);
    // The last switch decides: "?7l" followed later by "?7h" passes, the reverse is a fault.
    if (last != std::string::npos && term.output().compare(last, wrap_on.size(), wrap_on) != 0)
        faults.push_back("auto-wrap left off");
}

// A terminal left inside a synchronized update may show nothing more.
void check_sync(const ptyterm& term, std::vector<std::string>& faults) {
    size_t last = term.output().rfind(sync_mode);
    // One character beyond the prefix takes in the final letter: h leaves an update open, l closes
    // it. Output that never used the mode passes.
    if (last != std::string::npos && term.output().compare(last, sync_mode.size() + 1, "\x1b[?2026l") != 0)
        faults.push_back("synchronized output left on");
}

}  // namespace

std::vector<std::string> settings_differences(const struct termios& before, const struct termios& after) {
    std::vector<std::string> faults;
    compare_flags("c_iflag", before.c_iflag, after.c_iflag, faults);
    compare_flags("c_oflag", before.c_oflag, after.c_oflag, faults);
    compare_flags("c_cflag", before.c_cflag, after.c_cflag, faults);
    compare_flags("c_lflag", before.c_lflag, after.c_lflag, faults);
    // c_cc is an array, so it is compared as bytes over its whole size.
    if (std::memcmp(before.c_cc, after.c_cc, sizeof before.c_cc) != 0) faults.push_back("c_cc changed");
    return faults;
}

std::vector<std::string> restore_faults(const ptyterm& term) {
    std::vector<std::string> faults;
    if (term.altscreen()) faults.push_back("still on the alternate screen");
    if (!term.cursor_visible()) faults.push_back("cursor hidden");
    for (std::string& fault : settings_differences(term.initial_settings(), term.settings()))
        faults.push_back(std::move(fault));
    check_wrap(term, faults);
    check_sync(term, faults);
    return faults;
}

}  // namespace e2e
