// Draws art files both through libansilove (as --png drew them before the
// raster) and through the raster and PNG encoder, in every font, cell
// width, scale and iCE setting asked for, and compares the decoded pixels.
// Prints a line per file: the variants compared and those that differ,
// with the first differing pixel of the first; then the totals. The exit
// status is 1 when any pixel differs. Where libgd's scaling overflows (a
// picture taller than about 32 768 pixels at scale 2), ours is compared
// with libansilove's unscaled picture, each pixel repeated.
//
// usage: raster_check [--scales=1,2,3] [--fonts=all|options] FILE...
//   --fonts=all      every font table libansilove has (the default)
//   --fonts=options  the tables --font names
// Each file's canvas is drawn as --png draws it (the record's width and
// iCE colours); the variants are drawn from that one canvas.
#include <poll.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/art_loader.h"
#include "core/ansilove_reference.h"
#include "core/png_reader.h"
#include "export/png.h"
#include "raster/library_fonts.h"
#include "raster/raster.h"

namespace {

using qrb::png_reader::reader;

// The tables the --font names stand for.
const std::set<std::string_view> option_tables = {
    "pc_80x25", "pc_80x50", "pc_terminus", "amiga_topaz_1200", "amiga_topaz_1200_plus", "amiga_topaz_500",
    "amiga_topaz_500_plus", "amiga_microknight", "amiga_microknight_plus", "amiga_mosoul", "amiga_pot_noodle"};

std::unique_ptr<qrb::app::art_loader> load(const std::string& name, std::string& error) {
    std::unique_ptr<qrb::named_file> file = qrb::named_file::open(name, error);
    if (!file) return nullptr;
    auto loader = std::make_unique<qrb::app::art_loader>(std::move(file), std::nullopt);
    for (auto p = loader->step(); p != qrb::app::art_loader::progress::done; p = loader->step()) {
        if (p != qrb::app::art_loader::progress::waiting) continue;
        struct pollfd in = {loader->fd(), POLLIN, 0};
        poll(&in, 1, -1);
    }
    return loader;
}

// libgd scales a picture by spans of rows and columns it works out in
// int, as the scaled height times a row number (the width times a
// column), which passes INT_MAX for a picture whose height (width)
// squared times the scale does: its rows are then misplaced.
// Past that, ours is held to libansilove's unscaled picture, each of its
// pixels `scale` by `scale`.
bool past_libgd_scaling(const qrb::raster& ours, int scale) {
    int64_t height = ours.height() / scale, width = ours.width() / scale;
    return scale > 1 && std::max(height, width) * std::max(height, width) * scale > INT32_MAX;
}

// Empty when the two pictures are the same pixels, theirs each `repeat`
// by `repeat`; else where they differ.
std::string difference(const std::string& theirs, const std::string& ours, uint32_t repeat) {
    reader a(theirs), b(ours);
    if (!a.ok()) return "libansilove's picture: " + a.error();
    if (!b.ok()) return "our picture: " + b.error();
    if (a.width() * repeat != b.width() || a.height() * repeat != b.height())
        return "sizes " + std::to_string(a.width() * repeat) + "x" + std::to_string(a.height() * repeat) + " and " +
               std::to_string(b.width()) + "x" + std::to_string(b.height());
    std::vector<qrb::rgb> ra, rb;
    uint64_t differing = 0;
    std::string first;
    for (uint32_t y = 0; y < b.height(); ++y) {
        if (y % repeat == 0 && !a.next_row(ra)) return "libansilove's picture: " + a.error();
        if (!b.next_row(rb)) return "our picture: " + b.error();
        for (uint32_t x = 0; x < b.width(); ++x) {
            if (ra[x / repeat] == rb[x]) continue;
            if (differing++ == 0) {
                char where[120];
                qrb::rgb t = ra[x / repeat];
                std::snprintf(where, sizeof where, "first at %u,%u: #%02x%02x%02x against #%02x%02x%02x", x, y, t.r,
                              t.g, t.b, rb[x].r, rb[x].g, rb[x].b);
                first = where;
            }
        }
    }
    if (!b.ended_cleanly()) return "our picture: " + (b.ok() ? std::string("data past its rows") : b.error());
    if (differing == 0) return {};
    return std::to_string(differing) + " pixels, " + first;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> scales = {1, 2, 3};
    bool all_fonts = true;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg.rfind("--scales=", 0) == 0) {
            scales.clear();
            std::stringstream list(arg.substr(9));
            for (std::string n; std::getline(list, n, ',');) scales.push_back(std::stoi(n));
        } else if (arg == "--fonts=options") {
            all_fonts = false;
        } else if (arg == "--fonts=all") {
            all_fonts = true;
        } else {
            files.push_back(arg);
        }
    }
    std::string why;
    if (files.empty() || !qrb::testing::ansilove_loaded(why)) {
        std::fprintf(stderr, "%s\nusage: raster_check [--scales=1,2,3] [--fonts=all|options] FILE...\n",
                     why.empty() ? "no files" : why.c_str());
        return 2;
    }
    uint64_t compared = 0, differing = 0;
    int status = 0;
    for (const std::string& name : files) {
        std::string error;
        auto loader = load(name, error);
        if (!loader) {
            std::printf("%s: %s\n", name.c_str(), error.c_str());
            status = 1;
            continue;
        }
        const qrb::canvas& art = loader->art();
        uint64_t here = 0, wrong = 0, replicated = 0;
        std::string first;
        for (const qrb::named_font& f : qrb::library_fonts()) {
            if (!all_fonts && option_tables.count(f.name) == 0) continue;
            for (int bits : {8, 9})
                for (int scale : scales)
                    for (bool ice : {false, true}) {
                        qrb::raster_style style;
                        style.face = f.face;
                        style.bits = bits;
                        style.scale = scale;
                        style.ice = ice;
                        qrb::raster pixels(art, style);
                        int their_scale = past_libgd_scaling(pixels, scale) ? 1 : scale;
                        if (their_scale != scale) ++replicated;
                        std::string theirs, ours, err;
                        if (!qrb::testing::ansilove_png(art, ice, f.name, bits, their_scale, theirs, err)) {
                            std::printf("%s: libansilove failed: %s\n", name.c_str(), err.c_str());
                            return 2;
                        }
                        bool made = qrb::write_png(
                            pixels,
                            [&ours](std::string_view bytes, std::string&) {
                                ours.append(bytes);
                                return true;
                            },
                            err);
                        std::string diff =
                            made ? difference(theirs, ours, static_cast<uint32_t>(scale / their_scale)) : "not made: " + err;
                        ++here;
                        if (diff.empty()) continue;
                        if (wrong++ == 0)
                            first = std::string(f.name) + " bits " + std::to_string(bits) + " scale " +
                                    std::to_string(scale) + (ice ? " ice" : " no ice") + ": " + diff;
                    }
        }
        compared += here;
        differing += wrong;
        if (wrong > 0) status = 1;
        std::string scaled_by_us =
            replicated == 0 ? "" : " (" + std::to_string(replicated) + " past libgd's scaling, against its unscaled picture)";
        std::printf("%s: %llu variants, %s%s\n", name.c_str(), static_cast<unsigned long long>(here),
                    wrong == 0 ? "identical" : (std::to_string(wrong) + " differ; " + first).c_str(), scaled_by_us.c_str());
        std::fflush(stdout);
    }
    std::printf("variants compared: %llu, differing: %llu\n", static_cast<unsigned long long>(compared),
                static_cast<unsigned long long>(differing));
    return status;
}
