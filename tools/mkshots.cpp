// Pictures of the program for the README, drawn by the program's own code:
// the menu over the title picture as it first comes up in a folder, and
// each sample picture as the menu's viewer shows it, both turned into PNG
// by the same code as --png.
//
// usage: mkshots ART_DIR OUT_DIR   (writes OUT_DIR/menu.png and one
// OUT_DIR/NAME.png for each picture of ART_DIR, by its name in the menu)
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "canvas/canvas.h"
#include "export/png.h"
#include "host/directory.h"
#include "menu/filelist.h"
#include "menu/filemenu.h"
#include "screen/keyboard.h"
#include "screen/textscreen.h"
#include "viewer/viewansi.h"

namespace {

// The viewer waits for a key once it has drawn; the picture is taken then.
class no_keys : public qrb::keyboard {
public:
    uint8_t getch() override { return qrb::key_esc; }
};

class whole_file : public qrb::artfile {
public:
    explicit whole_file(std::string bytes) : bytes_(std::move(bytes)) {}
    std::span<const uint8_t> read() override {
        if (done_) return {};
        done_ = true;
        return {reinterpret_cast<const uint8_t*>(bytes_.data()), bytes_.size()};
    }

private:
    std::string bytes_;
    bool done_ = false;
};

class folder_files : public qrb::artfiles {
public:
    explicit folder_files(const qrb::directory& dir) : dir_(dir) {}
    std::unique_ptr<qrb::artfile> open(const char* name) override {
        std::ifstream in(dir_.host_name(name), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return std::make_unique<whole_file>(bytes.str());
    }

private:
    const qrb::directory& dir_;
};

bool write_png(const qrb::textscreen& screen, const std::string& path) {
    qrb::canvas art(qrb::screen_cols);
    for (int r = 0; r < qrb::screen_rows; ++r) {
        qrb::cell* row = art.row(r);
        for (int c = 0; c < qrb::screen_cols; ++c) {
            row[c].ch = screen.char_at(r + 1, c + 1);
            row[c].attr = screen.attr_at(r + 1, c + 1);
        }
    }
    std::string png, error;
    if (!qrb::render_png(art, false, {"80x25", 8, 1}, png, error)) {
        std::fprintf(stderr, "mkshots: %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    std::ofstream(path, std::ios::binary) << png;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: mkshots ART_DIR OUT_DIR\n", stderr);
        return 2;
    }
    std::string out = argv[2];
    if (out[0] != '/') out = std::string(getcwd(nullptr, 0)) + "/" + out;
    if (chdir(argv[1]) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    qrb::directory dir;
    static qrb::filetable files;
    char filetype[13] = "*.qrb";
    if (!dir.open() || !qrb::buildfiles(files, dir, filetype)) {
        std::fputs("mkshots: no pictures\n", stderr);
        return 1;
    }
    static qrb::textscreen screen;
    no_keys keys;
    folder_files art(dir);
    qrb::filemenu menu(files, screen, keys, art);
    screen._setvideomode(3);
    screen._clearscreen(0);
    menu.putmatrix();
    menu.drawlist();
    bool ok = write_png(screen, out + "/menu.png");
    for (int i = 0; i < files.amtfiles; ++i) {
        qrb::viewansi(files.files[i], screen, art, keys);
        std::string name = files.files[i];
        for (char& c : name)
            if (c == '~') c = '_';  // a name a web page links to as it is
        ok = write_png(screen, out + "/" + name + ".png") && ok;
    }
    return ok ? 0 : 1;
}
