// A tiny picture program for the X11 tests, so that the harness can be
// shown to work before any program of ours draws pixels: it shows a PNG at
// the top left of the terminal with the kitty graphics protocol or with
// sixels, waits for a key, and on the first key shows the second PNG in
// its place. It keeps a marker file up to date with what it has done:
//
//     pictures N           how many pictures it has sent
//     winsize R C XP YP    the terminal's rows, columns and pixels
//     keys TEXT            the bytes of the keys it has read (\xNN for
//                          bytes that are not printable)
//     replies TEXT         what the terminal answered, as keys are shown,
//                          to the questions asked before the first picture:
//                          the kitty graphics query, the largest sixel
//                          image (XTSMGRAPHICS) and the device attributes
//
// q ends it, the terminal put back as it was.
//
//     x11_show_picture kitty|kitty-png|sixel MARKER FIRST.png [SECOND.png]
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <map>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "core/png_reader.h"

namespace {

using qrb::png_reader::picture;

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string base64(const std::string& bytes) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t n = uint32_t{static_cast<uint8_t>(bytes[i])} << 16;
        if (i + 1 < bytes.size()) n |= uint32_t{static_cast<uint8_t>(bytes[i + 1])} << 8;
        if (i + 2 < bytes.size()) n |= static_cast<uint8_t>(bytes[i + 2]);
        out += digits[n >> 18 & 63];
        out += digits[n >> 12 & 63];
        out += i + 1 < bytes.size() ? digits[n >> 6 & 63] : '=';
        out += i + 2 < bytes.size() ? digits[n & 63] : '=';
    }
    return out;
}

// The kitty graphics protocol: the data in chunks of 4096 base64 bytes,
// the first carrying the keys, every one but the last saying more follow.
// The cursor stays (C=1) and kitty does not answer (q=2).
std::string kitty_transmission(const std::string& keys, const std::string& data) {
    std::string encoded = base64(data), out;
    for (size_t at = 0; at < encoded.size() || at == 0; at += 4096) {
        bool more = at + 4096 < encoded.size();
        out += "\x1b_G";
        out += at == 0 ? keys + "," : std::string{};
        out += more ? "m=1;" : "m=0;";
        out += encoded.substr(at, 4096);
        out += "\x1b\\";
    }
    return out;
}

std::string kitty_rgb(const picture& pic) {
    std::string rgb;
    rgb.reserve(pic.pixels.size() * 3);
    for (qrb::rgb p : pic.pixels) {
        rgb += static_cast<char>(p.r);
        rgb += static_cast<char>(p.g);
        rgb += static_cast<char>(p.b);
    }
    return kitty_transmission(
        "a=T,f=24,s=" + std::to_string(pic.width) + ",v=" + std::to_string(pic.height) + ",C=1,q=2", rgb);
}

std::string kitty_png(const std::string& png) { return kitty_transmission("a=T,f=100,C=1,q=2", png); }

// Sixels: a colour register for each colour of the picture, set in
// percent (the nearest of 0-100 to each channel), a band of six pixel rows
// at a time, each colour of a band in turn over the same six rows, runs of
// one sixel shortened to !N; no graphics newline after the last band.
std::string sixel(const picture& pic, std::string& error) {
    std::map<uint32_t, int> registers;
    std::vector<int> index(pic.pixels.size());
    std::string out = "\x1bP0;1;0q\"1;1;" + std::to_string(pic.width) + ";" + std::to_string(pic.height);
    for (size_t i = 0; i < pic.pixels.size(); ++i) {
        qrb::rgb p = pic.pixels[i];
        uint32_t key = uint32_t{p.r} << 16 | uint32_t{p.g} << 8 | p.b;
        auto [where, added] = registers.emplace(key, static_cast<int>(registers.size()));
        if (added) {
            auto percent = [](int c) { return std::to_string((c * 100 + 127) / 255); };
            out += "#" + std::to_string(where->second) + ";2;" + percent(p.r) + ";" + percent(p.g) + ";" +
                   percent(p.b);
        }
        index[i] = where->second;
    }
    if (registers.size() > 1024) {
        error = "more colours than xterm has registers";
        return {};
    }
    std::vector<uint8_t> bits(static_cast<size_t>(pic.width));
    for (int band = 0; band < pic.height; band += 6) {
        std::map<int, bool> in_band;
        for (int y = band; y < band + 6 && y < pic.height; ++y)
            for (int x = 0; x < pic.width; ++x) in_band[index[static_cast<size_t>(y) * pic.width + x]] = true;
        bool first = true;
        for (auto [colour, unused] : in_band) {
            for (int x = 0; x < pic.width; ++x) {
                bits[x] = 0;
                for (int k = 0; k < 6 && band + k < pic.height; ++k)
                    if (index[static_cast<size_t>(band + k) * pic.width + x] == colour) bits[x] |= 1 << k;
            }
            out += first ? "#" : "$#";
            out += std::to_string(colour);
            first = false;
            for (int x = 0; x < pic.width;) {
                int run = 1;
                while (x + run < pic.width && bits[x + run] == bits[x]) ++run;
                char c = static_cast<char>(63 + bits[x]);
                out += run > 3 ? "!" + std::to_string(run) + c : std::string(static_cast<size_t>(run), c);
                x += run;
            }
        }
        if (band + 6 < pic.height) out += "-";
    }
    return out + "\x1b\\";
}

void write_all(int fd, const std::string& bytes) {
    for (size_t done = 0; done < bytes.size();) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) std::exit(3);
        done += static_cast<size_t>(n);
    }
}

void escape_into(std::string& out, const char* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, c > 32 && c < 127 && c != '\\' ? "%c" : "\\x%02x", c);
        out += escaped;
    }
}

// Whether the bytes end in a reply to Primary Device Attributes,
// ESC [ ? digits and semicolons c, which every terminal here answers.
bool ends_in_attributes(const std::string& got) {
    size_t start = got.rfind("\x1b[?");
    if (start == std::string::npos || got.empty() || got.back() != 'c') return false;
    return got.find_first_not_of("0123456789;", start + 3) == got.size() - 1;
}

// The questions and the answers, read until the attributes come (or ten
// seconds pass, for a terminal that never answers).
std::string ask(int tty) {
    write_all(tty, "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[?2;4;0S\x1b[c");
    std::string got;
    pollfd p = {tty, POLLIN, 0};
    while (!ends_in_attributes(got) && poll(&p, 1, 10000) == 1) {
        char buffer[256];
        ssize_t n = read(tty, buffer, sizeof buffer);
        if (n <= 0) break;
        got.append(buffer, static_cast<size_t>(n));
    }
    std::string shown;
    escape_into(shown, got.data(), got.size());
    return shown;
}

// Written whole under another name and renamed, so that a test never
// reads half of it.
void write_marker(const std::string& path, int pictures, int tty, const std::string& keys,
                  const std::string& replies) {
    winsize ws{};
    ioctl(tty, TIOCGWINSZ, &ws);
    std::string text = "pictures " + std::to_string(pictures) + "\nwinsize " + std::to_string(ws.ws_row) + " " +
                       std::to_string(ws.ws_col) + " " + std::to_string(ws.ws_xpixel) + " " +
                       std::to_string(ws.ws_ypixel) + "\nkeys " + keys + "\nreplies " + replies + "\n";
    std::ofstream(path + ".new", std::ios::binary | std::ios::trunc) << text;
    std::rename((path + ".new").c_str(), path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || argc > 5) {
        std::fprintf(stderr, "usage: %s kitty|kitty-png|sixel MARKER FIRST.png [SECOND.png]\n", argv[0]);
        return 2;
    }
    std::string protocol = argv[1], marker = argv[2];
    std::vector<std::string> shown;  // the bytes that draw each picture
    for (int i = 3; i < argc; ++i) {
        std::string png = read_file(argv[i]);
        picture pic = qrb::png_reader::decode(png);
        std::string error = pic.error;
        if (error.empty() && protocol == "kitty") shown.push_back(kitty_rgb(pic));
        else if (error.empty() && protocol == "kitty-png") shown.push_back(kitty_png(png));
        else if (error.empty() && protocol == "sixel") shown.push_back(sixel(pic, error));
        else if (error.empty()) error = "no protocol " + protocol;
        if (!error.empty()) {
            std::fprintf(stderr, "%s: %s\n", argv[i], error.c_str());
            return 2;
        }
    }
    int tty = open("/dev/tty", O_RDWR | O_CLOEXEC);
    termios saved{};
    if (tty < 0 || tcgetattr(tty, &saved) != 0) return 3;
    termios raw = saved;
    cfmakeraw(&raw);
    tcsetattr(tty, TCSANOW, &raw);

    const std::string clear = protocol == "sixel" ? "\x1b[2J\x1b[H" : "\x1b_Ga=d,q=2\x1b\\\x1b[2J\x1b[H";
    std::string replies = ask(tty);
    write_all(tty, "\x1b[?25l" + clear + shown[0]);
    int pictures = 1;
    std::string keys;
    write_marker(marker, pictures, tty, keys, replies);
    for (;;) {
        char typed[64];
        ssize_t n = read(tty, typed, sizeof typed);
        if (n <= 0) break;
        escape_into(keys, typed, static_cast<size_t>(n));
        if (std::string(typed, static_cast<size_t>(n)) == "q") break;
        if (pictures < static_cast<int>(shown.size())) write_all(tty, clear + shown[pictures++]);
        write_marker(marker, pictures, tty, keys, replies);
    }
    write_all(tty, clear + "\x1b[?25h");
    tcsetattr(tty, TCSANOW, &saved);
    return 0;
}
