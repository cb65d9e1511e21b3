// Art named on the command line: a file, standard input ("-"), or an
// entry of a pack as the scene's archive site writes it, the pack's name
// and the entry's path inside it: art/pack.zip/X.ANS, pack.zip/SUB/X.ANS,
// pack.zip/inner.zip/X.ANS.
#pragma once

#include <memory>
#include <string>

#include "host/art_source.h"

namespace qrb {

// A name split where a pack ends: {"art/pack.zip", "SUB/X.ANS"}. Both
// empty when the name is a file of its own, or leads into no pack.
struct pack_path {
    std::string pack;
    std::string inside;
};
pack_path split_pack_path(const std::string& name);

// Whether a regular file at `path` is a pack, by its first bytes and name.
bool is_pack_file(const std::string& path);

// The art `name` names: a plain file first, as named_file opens it;
// otherwise the longest beginning of the name that is a pack, and the rest
// inside it. Null, with the message for standard error, when neither.
std::unique_ptr<art_source> open_art(const std::string& name, std::string& error);
// Whether open_art would succeed, the art closed again at once.
bool check_art(const std::string& name, std::string& error);

}  // namespace qrb
