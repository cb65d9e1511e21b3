#include "pixels/kitty.h"

#include <vector>
#include <zlib.h>

namespace qrb {
namespace {

constexpr char base64_digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

void append_command_start(std::string& out) { out += "\x1b_G"; }
void append_command_end(std::string& out) { out += "\x1b\\"; }

}  // namespace

void append_base64(const uint8_t* bytes, size_t size, std::string& out) {
    size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        uint32_t v = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
        out += base64_digits[v >> 18];
        out += base64_digits[(v >> 12) & 63];
        out += base64_digits[(v >> 6) & 63];
        out += base64_digits[v & 63];
    }
    if (size - i == 1) {
        uint32_t v = uint32_t(bytes[i]) << 16;
        out += base64_digits[v >> 18];
        out += base64_digits[(v >> 12) & 63];
        out += "==";
    } else if (size - i == 2) {
        uint32_t v = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8;
        out += base64_digits[v >> 18];
        out += base64_digits[(v >> 12) & 63];
        out += base64_digits[(v >> 6) & 63];
        out += '=';
    }
}

struct kitty_upload::stream {
    z_stream z{};
    uint8_t buffer[16384];
};

kitty_upload::kitty_upload(uint32_t id, int width, int height, std::string& out, int quiet, format f)
    : out_(out), quiet_(quiet), format_(f), id_(id), width_(width), height_(height) {
    // Level 1: text pictures repeat themselves, and even the fastest level
    // finds most of it; the time goes into the rows, not the search.
    if (format_ == rgb) {
        z_ = std::make_unique<stream>();
        deflateInit(&z_->z, 1);
    }
}

kitty_upload::~kitty_upload() {
    if (z_) deflateEnd(&z_->z);
}

void kitty_upload::add_row(const uint8_t* pixels) {
    z_->z.next_in = const_cast<uint8_t*>(pixels);
    z_->z.avail_in = static_cast<uInt>(width_) * 3;
    deflate_some(false);
}

void kitty_upload::add_bytes(std::string_view bytes) {
    raw_.append(bytes);
    size_t whole = raw_.size() / 3 * 3;
    append_base64(reinterpret_cast<const uint8_t*>(raw_.data()), whole, coded_);
    raw_.erase(0, whole);
    while (coded_.size() > chunk) send(false);
}

void kitty_upload::deflate_some(bool end) {
    if (!z_) return;
    int result = Z_OK;
    do {
        z_->z.next_out = z_->buffer;
        z_->z.avail_out = sizeof z_->buffer;
        result = deflate(&z_->z, end ? Z_FINISH : Z_NO_FLUSH);
        raw_.append(reinterpret_cast<const char*>(z_->buffer), sizeof z_->buffer - z_->z.avail_out);
    } while (z_->z.avail_out == 0 || (end && result == Z_OK));
    // Whole groups of three go into base64; the rest waits.
    size_t whole = raw_.size() / 3 * 3;
    append_base64(reinterpret_cast<const uint8_t*>(raw_.data()), whole, coded_);
    raw_.erase(0, whole);
    // A chunk is sent only when more follows it, so that the last one,
    // with m=0, is never empty.
    while (coded_.size() > chunk) send(false);
}

void kitty_upload::finish() {
    deflate_some(true);
    append_base64(reinterpret_cast<const uint8_t*>(raw_.data()), raw_.size(), coded_);
    raw_.clear();
    while (coded_.size() > chunk) send(false);
    send(true);
}

void kitty_upload::send(bool last) {
    append_command_start(out_);
    if (first_) {
        // A PNG says its own size.
        if (format_ == png)
            out_ += "a=t,f=100,q=" + std::to_string(quiet_) + ",i=" + std::to_string(id_) + ",";
        else
            out_ += "a=t,f=24,o=z,q=" + std::to_string(quiet_) + ",s=" + std::to_string(width_) +
                    ",v=" + std::to_string(height_) + ",i=" + std::to_string(id_) + ",";
        first_ = false;
    }
    out_ += last ? "m=0;" : "m=1;";
    size_t n = std::min(coded_.size(), chunk);
    out_.append(coded_, 0, n);
    coded_.erase(0, n);
    append_command_end(out_);
}

void kitty_place(uint32_t id, int x, int y, int w, int h, int dx, int dy, std::string& out, int quiet) {
    append_command_start(out);
    out += "a=p,q=" + std::to_string(quiet) + ",C=1,p=1,i=" + std::to_string(id) + ",x=" + std::to_string(x) + ",y=" + std::to_string(y) +
           ",w=" + std::to_string(w) + ",h=" + std::to_string(h);
    if (dx > 0) out += ",X=" + std::to_string(dx);
    if (dy > 0) out += ",Y=" + std::to_string(dy);
    append_command_end(out);
}

void kitty_hide(uint32_t id, std::string& out) {
    append_command_start(out);
    out += "a=d,q=2,d=i,i=" + std::to_string(id);
    append_command_end(out);
}

void kitty_delete(uint32_t id, std::string& out) {
    append_command_start(out);
    out += "a=d,q=2,d=I,i=" + std::to_string(id);
    append_command_end(out);
}

void take_uploads(std::string& bytes, std::string& uploads) {
    constexpr std::string_view start = "\x1b_G", end = "\x1b\\";
    struct command {
        size_t at, size;
        bool upload, frees;
    };
    std::vector<command> commands;
    size_t last_upload = 0;
    for (size_t at = bytes.find(start); at != std::string::npos; at = bytes.find(start, at)) {
        size_t stop = bytes.find(end, at);
        if (stop == std::string::npos) break;
        stop += end.size();
        std::string_view keys = std::string_view(bytes).substr(at + start.size(), stop - at - start.size());
        keys = keys.substr(0, keys.find_first_of(";\x1b"));
        const bool upload = keys.starts_with("m=") || keys.starts_with("a=t") || keys.find(",a=t") != std::string_view::npos;
        const bool frees = keys.starts_with("a=d") && keys.find("d=I") != std::string_view::npos;
        commands.push_back({at, stop - at, upload, frees});
        if (upload) last_upload = commands.size();
        at = stop;
    }
    // A delete that frees an image frees the uploads not yet placed with
    // it (kitty does): one before an upload goes ahead with it.
    std::string rest;
    size_t from = 0;
    for (size_t i = 0; i < commands.size(); ++i) {
        const command& c = commands[i];
        if (!c.upload && !(c.frees && i < last_upload)) continue;
        rest.append(bytes, from, c.at - from);
        uploads.append(bytes, c.at, c.size);
        from = c.at + c.size;
    }
    rest.append(bytes, from, std::string::npos);
    bytes = std::move(rest);
}

}  // namespace qrb
