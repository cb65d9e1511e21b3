// A place that holds art, seen as a list of entries: a folder on disk, or
// a pack (an archive: zip, lha, rar, 7z, tar...), whose sub-folders and
// packs inside it are folders in turn. Entries are read from where they
// are, as they are needed; nothing is unpacked to disk.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/art_source.h"

namespace qrb {

enum class entry_kind : uint8_t {
    folder,  // a sub-folder, or a pack inside this one
    art,     // a picture: ANSI, Binary Text, XBin, ...
    text,    // FILE_ID.DIZ, .NFO, .TXT and the like
};

struct catalog_entry {
    // The name within its folder, as shown: control bytes and bytes that
    // are not UTF-8 are '?'. Never used as a path on the host.
    std::string name;
    entry_kind kind = entry_kind::art;
    uint64_t size = 0;     // bytes, as the folder or the pack's directory says
    std::string problem;   // why it cannot be read ("encrypted"), empty when it can
};

class catalog {
public:
    virtual ~catalog() = default;

    // How it is named at the top of the list and in messages: "art/",
    // "pack.zip", "pack.zip/SUB".
    virtual const std::string& title() const = 0;

    // The entries found so far, in the order found; shown_order() puts
    // them in the order of the list.
    virtual const std::vector<catalog_entry>& entries() const = 0;
    // Reads more of the listing until `until` at the latest; false once
    // the listing is whole (or stopped: see problem()).
    virtual bool list_more(std::chrono::steady_clock::time_point until) = 0;
    // Where the listing stopped early (a truncated or corrupt pack), empty
    // while it has not.
    virtual const std::string& problem() const = 0;

    // A folder entry opened as a catalog of its own; null, with the
    // message for the status line in `error`, when it cannot be.
    virtual std::unique_ptr<catalog> open_folder(size_t index, std::string& error) = 0;
    // An art or text entry's bytes, for art_loader; null, with the message
    // in `error`, when they cannot be read.
    virtual std::unique_ptr<art_source> open_entry(size_t index, std::string& error) = 0;
};

// The order of the list: FILE_ID.DIZ first, then folders, then the other
// entries, each in name order without regard to case.
std::vector<size_t> shown_order(const std::vector<catalog_entry>& entries);
// Whether the entry is the pack's description, FILE_ID.DIZ in any case.
bool is_file_id(const catalog_entry& entry);
// Whether a comes before b in that order.
bool shown_before(const catalog_entry& a, const catalog_entry& b);

}  // namespace qrb
