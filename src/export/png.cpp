#include "export/png.h"

#include <cstring>
#include <type_traits>
#include <utility>
#include <sys/mman.h>

#include "export/text_image.h"

#if defined(QRB_HAVE_ANSILOVE)
#include <ansilove.h>
#include <dlfcn.h>
#endif

namespace qrb {
namespace {

struct font_entry {
    const char* name;
    int id;             // libansilove's font number
    const char* sauce;  // the SAUCE font name that asks for it, or null
};

// The PC fonts of the scene and the Amiga ones; the numbers are
// libansilove's.
constexpr font_entry fonts[] = {
    {"80x25", 1, "IBM VGA"},       {"80x50", 2, "IBM VGA50"},
    {"terminus", 20, nullptr},     {"topaz", 34, "Amiga Topaz 2"},
    {"topaz+", 35, "Amiga Topaz 2+"}, {"topaz500", 36, nullptr},
    {"topaz500+", 37, "Amiga Topaz 1+"}, {"microknight", 30, "Amiga MicroKnight"},
    {"microknight+", 31, "Amiga MicroKnight+"}, {"mosoul", 32, "Amiga mOsOul"},
    {"pot-noodle", 33, "Amiga P0T-NOoDLE"}, {"amiga", 34, nullptr},
};

// The PC fonts of the other code pages, by libansilove's numbers.
constexpr std::pair<int, int> codepage_fonts[] = {
    {737, 3}, {775, 4}, {850, 5}, {852, 6}, {855, 7}, {857, 8}, {860, 9},
    {861, 10}, {862, 11}, {863, 12}, {865, 13}, {866, 14}, {869, 15},
};

[[maybe_unused]] int font_id(const png_options& how, const font_entry& font) {
    if (std::string_view(font.name) != "80x25") return font.id;
    for (const auto& [page, id] : codepage_fonts)
        if (page == how.codepage) return id;
    return font.id;
}

const font_entry* font_named(std::string_view name) {
    for (const font_entry& f : fonts)
        if (name == f.name) return &f;
    return nullptr;
}

}  // namespace

std::string_view png_font_names() {
    return "80x25, 80x50, terminus, amiga, topaz, topaz+, topaz500, topaz500+, microknight, microknight+, "
           "mosoul, pot-noodle";
}

bool png_font_known(std::string_view name) { return font_named(name) != nullptr; }

// As the scene's renderer reads a record: the font only on an exact name,
// 9-pixel cells for the letter spacing that asks for them.
png_options png_options_for(const png_options& given, const sauce* record) {
    png_options how = given;
    if (how.font.empty() && record != nullptr) {
        for (const font_entry& f : fonts)
            if (f.sauce != nullptr && record->font == f.sauce) how.font = f.name;
        if (record->font == "IBM VGA 437") how.font = "80x25";
        if (record->font == "IBM VGA50 437") how.font = "80x50";
    }
    if (how.font.empty()) how.font = "80x25";
    if (how.bits == 0) how.bits = record != nullptr && record->letter_spacing() == 9 ? 9 : 8;
    return how;
}

#if defined(QRB_HAVE_ANSILOVE)

namespace {

// The library is loaded when the first picture is asked for, not at every
// start: it brings libgd's image libraries with it, some fifty of them,
// which would cost every other run of the program its start-up time.
struct ansilove_api {
    decltype(&::ansilove_init) init = nullptr;
    decltype(&::ansilove_error) error = nullptr;
    decltype(&::ansilove_clean) clean = nullptr;
    decltype(&::ansilove_binary) binary = nullptr;
    decltype(&::ansilove_ansi) ansi = nullptr;
    decltype(&::ansilove_xbin) xbin = nullptr;
};

const ansilove_api* ansilove(std::string& error) {
    static ansilove_api api;
    static std::string failure;
    static bool loaded = [] {
        void* library = dlopen(QRB_ANSILOVE_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            const char* why = dlerror();
            failure = std::string("cannot load libansilove: ") + (why != nullptr ? why : QRB_ANSILOVE_SONAME);
            return false;
        }
        auto find = [&](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
            return function != nullptr;
        };
        bool all = find(api.init, "ansilove_init") && find(api.error, "ansilove_error") &&
                   find(api.clean, "ansilove_clean") && find(api.binary, "ansilove_binary") &&
                   find(api.ansi, "ansilove_ansi") && find(api.xbin, "ansilove_xbin");
        if (!all) failure = "libansilove lacks a function it should have";
        return all;
    }();
    if (!loaded) error = failure;
    return loaded ? &api : nullptr;
}

}  // namespace

// libansilove reads the buffer it is given and frees only what it made
// itself, once the buffer is put back to MAP_FAILED.
bool render_png(const canvas& art, bool ice, const png_options& how, std::string& png, std::string& error) {
    const ansilove_api* lib = ansilove(error);
    if (lib == nullptr) return false;
    const font_entry* font = font_named(how.font.empty() ? "80x25" : how.font);
    if (font == nullptr) {
        error = "unknown font " + how.font;
        return false;
    }
    // A font of the file's own goes in an XBin image, with its palette.
    bool own_font = art.look().own_font();
    bool direct = !own_font && has_direct_colours(art);
    std::string image = own_font ? xbin_image(art, ice) : direct ? positioned_ansi(art, ice) : bin_image(art, ice);

    struct ansilove_ctx ctx;
    struct ansilove_options options;
    lib->init(&ctx, &options);
    options.columns = static_cast<int16_t>(art.width());
    options.icecolors = true;  // the bit is set only where ice is
    options.font = static_cast<uint8_t>(font_id(how, *font));
    options.bits = static_cast<uint8_t>(how.bits == 9 ? 9 : 8);
    options.scale_factor = static_cast<uint8_t>(how.scale > 1 ? how.scale : 0);
    ctx.buffer = reinterpret_cast<uint8_t*>(image.data());
    ctx.length = image.size();
    int result = own_font ? lib->xbin(&ctx, &options) : direct ? lib->ansi(&ctx, &options) : lib->binary(&ctx, &options);
    bool made = result == 0 && ctx.png.buffer != nullptr && ctx.png.length > 0;
    if (made)
        png.assign(reinterpret_cast<const char*>(ctx.png.buffer), static_cast<size_t>(ctx.png.length));
    else
        error = lib->error(&ctx) != nullptr ? lib->error(&ctx) : "the picture could not be made";
    ctx.buffer = static_cast<uint8_t*>(MAP_FAILED);
    lib->clean(&ctx);
    return made;
}

#else

bool render_png(const canvas&, bool, const png_options&, std::string&, std::string& error) {
    error = "this qrbview was built without libansilove, which draws the pictures";
    return false;
}

#endif

}  // namespace qrb
