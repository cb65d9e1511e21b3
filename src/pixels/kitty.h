// The kitty graphics protocol, as this program speaks it: a picture (or a
// tile of one) uploaded once under an id, its RGB rows deflated (o=z) and
// sent in base64 chunks of 4096 bytes; then placements of a source
// rectangle of it at the cursor, each a few dozen bytes, that replace the
// one before; and deletes. Uploads and placements ask for errors only
// (q=1), or for no answer at all (q=2) where an answer would reach the
// wrong program (inside tmux); deletes are never answered.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace qrb {

// Streams one image into `out` as upload commands: its RGB rows,
// deflated, or the bytes of a PNG file of it (f=100), which for a picture
// of a palette's colours is several times smaller.
class kitty_upload {
public:
    enum format : uint8_t { rgb, png };
    kitty_upload(uint32_t id, int width, int height, std::string& out, int quiet = 1, format f = rgb);
    ~kitty_upload();
    kitty_upload(const kitty_upload&) = delete;
    kitty_upload& operator=(const kitty_upload&) = delete;

    // rgb: the next row, width pixels of red, green, blue.
    void add_row(const uint8_t* pixels);
    // png: the file's next bytes.
    void add_bytes(std::string_view bytes);
    // After the last row.
    void finish();

    static constexpr size_t chunk = 4096;  // base64 bytes a command

private:
    struct stream;
    void deflate_some(bool end);
    void send(bool last);

    std::string& out_;
    int quiet_;
    format format_;
    uint32_t id_;
    int width_, height_;
    bool first_ = true;
    std::unique_ptr<stream> z_;
    std::string raw_;     // deflated bytes not yet in base64
    std::string coded_;   // base64 not yet sent
};

// Rectangle x, y, w, h of image `id` placed at the cursor, offset by
// (dx, dy) pixels inside its cell, as placement 1 (the one before it
// replaced), pixel for pixel, the cursor left where it is.
void kitty_place(uint32_t id, int x, int y, int w, int h, int dx, int dy, std::string& out, int quiet = 1);
// Takes image id's placements off the screen; its pixels stay uploaded.
void kitty_hide(uint32_t id, std::string& out);
// Deletes image id and its pixels.
void kitty_delete(uint32_t id, std::string& out);

void append_base64(const uint8_t* bytes, size_t size, std::string& out);

// Moves the uploads among a painter's bytes (each transmission, a=t, with
// the chunks that follow it), and the deletes that free images before the
// last of them, to the end of `uploads`, in their order; the rest
// (placements, removals of placements, later deletes, cursor moves) stays
// in `bytes`, in its order.
void take_uploads(std::string& bytes, std::string& uploads);

}  // namespace qrb
