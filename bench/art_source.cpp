#include "art_source.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <strings.h>

#include "generated_art.h"
#include "sauce/sauce.h"

namespace qrb::bench {
namespace {

namespace fs = std::filesystem;

constexpr int generated_count = 24;
constexpr size_t generated_size = 6000;  // a little over two screens
constexpr char picture_start[] = "\x1b[0m\x1b[2J";

bool is_art_file(const fs::directory_entry& entry) {
    std::string ext = entry.path().extension().string();
    return entry.is_regular_file() && strcasecmp(ext.c_str(), ".qrb") == 0;
}

std::vector<uint8_t> read_whole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<picture> load_corpus() {
    std::vector<picture> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(corpus_dir(), error))
        if (is_art_file(entry)) found.push_back({entry.path().filename().string(), read_whole(entry.path())});
    std::sort(found.begin(), found.end(), [](const picture& a, const picture& b) { return a.name < b.name; });
    return found;
}

std::vector<picture> generate_pictures() {
    std::vector<picture> made;
    for (int i = 0; i < generated_count; ++i) {
        std::string name = "GEN" + std::to_string(100 + i) + ".QRB";
        made.push_back({name, art_like_stream(static_cast<uint32_t>(i + 1), generated_size)});
    }
    return made;
}

struct art_set {
    std::vector<picture> pictures;
    bool real;
};

const art_set& art() {
    static const art_set set = [] {
        std::vector<picture> real = load_corpus();
        if (!real.empty()) return art_set{std::move(real), true};
        return art_set{generate_pictures(), false};
    }();
    return set;
}

template <typename Part>
std::vector<uint8_t> repeated(size_t size, Part part) {
    std::vector<uint8_t> out;
    out.reserve(size + (1 << 20));
    while (out.size() < size) {
        for (const picture& p : pictures()) {
            std::span<const uint8_t> bytes = part(p);
            out.insert(out.end(), std::begin(picture_start), std::end(picture_start) - 1);
            out.insert(out.end(), bytes.begin(), bytes.end());
        }
    }
    return out;
}

}  // namespace

std::string corpus_dir() {
    const char* chosen = std::getenv("QRB_CORPUS");
    return chosen != nullptr ? chosen : QRB_CORPUS_DIR;
}

bool corpus_found() { return art().real; }

const std::vector<picture>& pictures() { return art().pictures; }

std::span<const uint8_t> art_of(const picture& p) {
    std::span<const uint8_t> bytes(p.bytes);
    size_t tail = std::min(bytes.size(), sauce_tail_size);
    if (auto record = read_sauce(bytes.last(tail), bytes.size()))
        bytes = bytes.first(static_cast<size_t>(std::min<uint64_t>(record->art_size, bytes.size())));
    auto end_of_file = std::find(bytes.begin(), bytes.end(), uint8_t{0x1a});
    return bytes.first(static_cast<size_t>(end_of_file - bytes.begin()));
}

std::vector<uint8_t> repeated_pictures(size_t size) {
    return repeated(size, [](const picture& p) { return std::span<const uint8_t>(p.bytes); });
}

std::vector<uint8_t> repeated_art(size_t size) { return repeated(size, art_of); }

}  // namespace qrb::bench
