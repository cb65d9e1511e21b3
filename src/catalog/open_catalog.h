// Opening whatever holds art at a path as a catalog: a folder, or a pack.
// Each kind is one line of the table in open_catalog.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <sys/stat.h>

#include "catalog/catalog.h"

namespace qrb {

// Bytes read from the start of a file to tell what it is: enough for
// every format's header, a pack's signature and the first escape sequence
// of ANSI art.
inline constexpr size_t catalog_head_size = 512;

// The status and first bytes (up to catalog_head_size, `got` of them) of
// what path names, links followed; a FIFO or a device is not opened, and
// gives no bytes. False when there is nothing there to look at.
bool look_at(const std::string& path, struct stat& status, uint8_t (&head)[catalog_head_size], size_t& got);

// Whether a file of this name, status and first bytes is one that
// open_catalog opens.
bool holds_catalog(std::string_view name, const struct stat& status, std::span<const uint8_t> head);

// Whether the path names a folder or a pack (links followed).
bool is_catalog(const std::string& path);

// The same for a name given on the command line, where thousands of art
// files may be named: one with the extension of art or text is taken for a
// file after a look at its status alone (a folder is still a folder).
bool is_named_catalog(const std::string& path);

// The folder or the pack at path; null, with the message for standard
// error in `error`, when it is neither or cannot be read.
std::unique_ptr<catalog> open_catalog(const std::string& path, std::string& error);

}  // namespace qrb
