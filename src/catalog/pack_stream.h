// A pack read through libarchive, down to the pack that holds what is
// wanted: the file on disk is the outermost level, and each pack inside a
// pack is read from its outer entry's bytes as they are decompressed, so
// nothing is unpacked to disk. Levels are reached by the position of their
// entry in the outer pack's own order, which is the same each time it is
// read.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct archive;
struct archive_entry;

namespace qrb {

class pack_stream {
public:
    // `stop`, once set, makes every read of the file fail at once, so that
    // a long step of libarchive (skipping a huge entry) ends soon.
    explicit pack_stream(const std::atomic<bool>& stop) : stop_(stop) {}
    ~pack_stream();
    pack_stream(const pack_stream&) = delete;
    pack_stream& operator=(const pack_stream&) = delete;

    // Readies the process for libarchive; once, before the first thread
    // that reads a pack is started.
    static void prepare();

    // Opens the pack at `path`, then the pack at each position of `route`
    // in the one before. False, with the reason, when one cannot be.
    bool open(const std::string& path, const std::vector<uint64_t>& route, std::string& error);

    // The next entry of the innermost pack: its header, or null at the
    // end of the pack or where it cannot be read on (the reason in error).
    archive_entry* next(std::string& error);
    // The position of the entry next() gave last.
    uint64_t position() const;
    // Moves on to the entry at `position` (past the one given last).
    archive_entry* seek(uint64_t position, std::string& error);
    // Up to `room` bytes of the entry last given: their count, 0 at its
    // end, -1 when it cannot be read (the reason in error).
    long read(uint8_t* into, size_t room, std::string& error);
    // How libarchive names the innermost pack's format of the entry given
    // last ("ZIP 2.0 (deflation)").
    std::string format_name() const;

    struct level;

private:
    archive_entry* next_of(level& l, std::string& error);

    const std::atomic<bool>& stop_;
    int fd_ = -1;
    std::vector<std::unique_ptr<level>> levels_;
};

struct pack_stream::level {
    archive* a = nullptr;
    uint64_t at = 0;                 // the position of the next header
    level* outer = nullptr;          // whose entry this pack is read from
    const std::atomic<bool>* stop = nullptr;
    int fd = -1;                     // the file, for the outermost
    std::unique_ptr<uint8_t[]> buffer;
    bool failed = false;             // the outer entry could not be read on
    std::string outer_error;
};

}  // namespace qrb
