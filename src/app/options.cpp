#include "app/options.h"

#include <array>
#include <getopt.h>

namespace qrb::app {
namespace {

struct option_entry {
    const char* name;
    int has_arg;     // no_argument, required_argument or optional_argument
    char short_name; // 0 for a long option only
    const char* arg; // the value's name in the help text
    const char* help;
};

// Options without a short name are told apart by codes past every char.
constexpr int long_only = 256;

constexpr option_entry option_table[] = {
    {"help", no_argument, 'h', nullptr, "show this help and leave"},
    {"version", no_argument, 'V', nullptr, "print the version and leave"},
};
constexpr size_t option_count = std::size(option_table);

int code_of(size_t index) {
    const option_entry& entry = option_table[index];
    return entry.short_name != 0 ? entry.short_name : long_only + static_cast<int>(index);
}

std::string short_options() {
    std::string shorts = ":";  // ':' first: a missing value is told apart
    for (const option_entry& entry : option_table) {
        if (entry.short_name == 0) continue;
        shorts += entry.short_name;
        if (entry.has_arg == required_argument) shorts += ':';
        if (entry.has_arg == optional_argument) shorts += "::";
    }
    return shorts;
}

std::array<option, option_count + 1> long_options() {
    std::array<option, option_count + 1> longs{};
    for (size_t i = 0; i < option_count; ++i)
        longs[i] = {option_table[i].name, option_table[i].has_arg, nullptr, code_of(i)};
    return longs;
}

parse_result usage_error(const std::string& what) {
    return {false, 2, "qrbview: " + what + "; see 'qrbview --help'"};
}

// The word of argv that getopt_long has just taken, without its value.
std::string last_word(int argc, char** argv) {
    int at = optind - 1;
    if (at < 1 || at >= argc) return "?";
    std::string word = argv[at];
    return word.substr(0, word.find('='));
}

// getopt_long's '?' (unknown, ambiguous, or a value where none is taken)
// and ':' (a missing value), named as the user wrote the option.
parse_result option_error(int argc, char** argv, int code) {
    std::string word = last_word(argc, argv);
    bool long_form = word.starts_with("--");
    std::string what = long_form || optopt == 0 ? word : std::string("-") + static_cast<char>(optopt);
    if (code == ':') return usage_error("option '" + what + "' needs a value");
    if (long_form && optopt != 0) return usage_error("option '" + what + "' takes no value");
    return usage_error("unknown option '" + what + "'");
}

}  // namespace

parse_result parse_options(int argc, char** argv, options& out) {
    const std::string shorts = short_options();
    const auto longs = long_options();
    optind = 0;  // a full reset, for a second parse in the same process
    opterr = 0;  // the messages are ours
    for (;;) {
        int index = -1;
        int code = getopt_long(argc, argv, shorts.c_str(), longs.data(), &index);
        if (code == -1) break;
        if (code == '?' || code == ':') return option_error(argc, argv, code);
        switch (code) {
        case 'h': out.help = true; break;
        case 'V': out.version = true; break;
        default: return usage_error("unknown option '" + last_word(argc, argv) + "'");
        }
    }
    for (int i = optind; i < argc; ++i) out.files.emplace_back(argv[i]);
    if (out.help || out.version) return {false, 0, {}};
    return {};
}

std::string usage_text() {
    std::string text =
        "Usage: qrbview [OPTION]...\n"
        "A full-screen viewer for ANSI art in the terminal.\n"
        "\n"
        "With no argument, lists the *.qrb files of the current directory in a\n"
        "menu over the title picture: the arrows choose, Enter shows the file,\n"
        "any key comes back, Esc leaves.\n"
        "\n"
        "Options:\n";
    for (const option_entry& entry : option_table) {
        std::string left = entry.short_name != 0 ? std::string("  -") + entry.short_name + ", " : "      ";
        left += "--";
        left += entry.name;
        if (entry.arg != nullptr) {
            if (entry.has_arg == optional_argument) left += std::string("[=") + entry.arg + "]";
            else left += std::string("=") + entry.arg;
        }
        constexpr size_t help_column = 24;
        if (left.size() + 2 > help_column) {
            left += '\n';
            left.append(help_column, ' ');
        } else {
            left.resize(help_column, ' ');
        }
        text += left;
        text += entry.help;
        text += '\n';
    }
    text +=
        "\n"
        "Exit status: 0 when all went well, 1 when a file or the terminal failed,\n"
        "2 for a wrong command line.\n";
    return text;
}

std::string version_text() { return "qrbview " QRB_VERSION; }

}  // namespace qrb::app
