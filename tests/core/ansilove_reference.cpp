/*
 * Makes a PNG of a canvas with libansilove, which is opened with dlopen on first use. ansilove_png
 * gets the function pointers from ansilove(), turns the font table into a number, writes the
 * canvas out as BIN or ANSI bytes and runs the library's matching loader on them. The pointers and
 * the reason for a failed load are statics, so later calls reuse the first outcome. Without
 * QRB_ANSILOVE_REFERENCE both entry points fail with a reason, while the font numbers still work.
 */
#include "core/ansilove_reference.h"

#include <sys/mman.h>

#include <type_traits>

#include "export/text_image.h"

#if defined(QRB_ANSILOVE_REFERENCE)
#include <ansilove.h>
#include <dlfcn.h>
#endif

namespace qrb::testing {
namespace {

struct font_id {
    std::string_view table;
    int id;
};

// The font numbers of ansilove.h.
constexpr font_id font_ids[] = {
    {"pc_80x25", 1},           {"pc_80x50", 2},          {"pc_greek", 3},
    {"pc_baltic", 4},          {"pc_latin1", 5},         {"pc_latin2", 6},
    {"pc_cyrillic", 7},        {"pc_turkish", 8},        {"pc_portuguese", 9},
    {"pc_icelandic", 10},      {"pc_hebrew", 11},        {"pc_french_canadian", 12},
    {"pc_nordic", 13},         {"pc_russian", 14},       {"pc_greek_869", 15},
    {"pc_terminus", 20},       {"amiga_microknight", 30}, {"amiga_microknight_plus", 31},
    {"amiga_mosoul", 32},      {"amiga_pot_noodle", 33}, {"amiga_topaz_1200", 34},
    {"amiga_topaz_1200_plus", 35}, {"amiga_topaz_500", 36}, {"amiga_topaz_500_plus", 37},
};

}  // namespace

// The match is exact: "pc_greek" gives 3 and "pc_greek_869" gives 15. The numbers in the table
// start at 1, which leaves 0 to mean an unknown table.
int ansilove_font_id(std::string_view table) {
    for (const font_id& f : font_ids)
        if (f.table == table) return f.id;
    return 0;
}

#if defined(QRB_ANSILOVE_REFERENCE)

namespace {

// decltype takes the signatures from ansilove.h without using the functions, so building needs the
// header but no link to the library.
struct ansilove_api {
    decltype(&::ansilove_init) init = nullptr;
    decltype(&::ansilove_error) error = nullptr;
    decltype(&::ansilove_clean) clean = nullptr;
    decltype(&::ansilove_binary) binary = nullptr;
    decltype(&::ansilove_ansi) ansi = nullptr;
};

// A failed load is not tried again: the static's initialiser runs once, and later calls copy the
// saved reason. `why` is left alone on success.
const ansilove_api* ansilove(std::string& why) {
    static ansilove_api api;
    static std::string failure;
    static bool loaded = [] {
        // The handle stays open on success, because the pointers in `api` lead into the library.
        void* library = dlopen(QRB_ANSILOVE_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            // dlerror forgets its message once read, so it is called once and the result kept.
            const char* reason = dlerror();
            failure = std::string("cannot load libansilove: ") + (reason != nullptr ? reason : QRB_ANSILOVE_SONAME);
            return false;
        }
        // `function` is a reference, and the cast needs the plain pointer type under it.
        auto find = [&](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
            return function != nullptr;
        };
        bool all = find(api.init, "ansilove_init") && find(api.error, "ansilove_error") &&
                   find(api.clean, "ansilove_clean") && find(api.binary, "ansilove_binary") &&
                   find(api.ansi, "ansilove_ansi");
        if (!all) failure = "libansilove lacks a function it should have";
        return all;
    }();
    if (!loaded) why = failure;
    return loaded ? &api : nullptr;
}

}  // namespace

bool ansilove_loaded(std::string& why) { return ansilove(why) != nullptr; }

// libansilove reads the buffer it is given and frees only what it made
// itself, once the buffer is put back to MAP_FAILED.
bool ansilove_png(const canvas& art, bool ice, std::string_view table, int bits, int scale, std::string& png,
                  std::string& error, bool stretch) {
    const ansilove_api* lib = ansilove(error);
    if (lib == nullptr) return false;
    int id = ansilove_font_id(table);
    if (id == 0) {
        error = "libansilove has no number for " + std::string(table);
        return false;
    }
    bool direct = has_direct_colours(art);
    std::string image = direct ? positioned_ansi(art, ice) : bin_image(art, ice);

    struct ansilove_ctx ctx;
    struct ansilove_options options;
    // init fills in both structs, so the options have to be set after it.
    lib->init(&ctx, &options);
    options.columns = static_cast<int16_t>(art.width());
    options.icecolors = true;  // the bit is set only where ice is
    options.font = static_cast<uint8_t>(id);
    options.bits = static_cast<uint8_t>(bits == 9 ? 9 : 8);
    options.scale_factor = static_cast<uint8_t>(scale > 1 ? scale : 0);
    options.dos = stretch;
    // The context borrows the bytes of `image`, which therefore has to live until clean is done.
    ctx.buffer = reinterpret_cast<uint8_t*>(image.data());
    ctx.length = image.size();
    int result = direct ? lib->ansi(&ctx, &options) : lib->binary(&ctx, &options);
    bool made = result == 0 && ctx.png.buffer != nullptr && ctx.png.length > 0;
    // The PNG belongs to the context, so it is copied out before clean frees it. On failure `png`
    // keeps its old contents.
    if (made)
        png.assign(reinterpret_cast<const char*>(ctx.png.buffer), static_cast<size_t>(ctx.png.length));
    else
        error = lib->error(&ctx) != nullptr ? lib->error(&ctx) : "the picture could not be made";
    ctx.buffer = static_cast<uint8_t*>(MAP_FAILED);
    lib->clean(&ctx);
    return made;
}

#else

bool ansilove_loaded(std::string& why) {
    why = "built without libansilove's header (libansilove-dev)";
    return false;
}

bool ansilove_png(const canvas&, bool, std::string_view, int, int, std::string&, std::string& error, bool) {
    ansilove_loaded(error);
    return false;
}

#endif

}  // namespace qrb::testing
