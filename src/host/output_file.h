// A file the program writes (a picture), put in place whole or not at all,
// and never through a link that someone else planted beside it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace qrb {

// Writes bytes as the file `path`. False, with the reason in `error`, when
// it cannot; a file that was there before is then as it was.
//
// - A new file, or a regular file replaced, is written under a fresh
//   temporary name in the same folder (created exclusively: a link planted
//   there is never followed), then renamed over the target; the
//   temporary is removed on any failure. A new file gets the usual mode
//   (0666 less the umask); a replaced one keeps its mode and owner.
// - A symbolic link is followed to what it names, which is replaced; the
//   link stays.
// - Anything else that is there (a FIFO, a device, what /dev/stdout or
//   /dev/fd/N lead to) is opened and written as it is.
bool write_output_file(const std::string& path, std::string_view bytes, std::string& error);

// Takes the file's bytes a piece at a time; false, with the reason in
// error, once the file cannot take them.
using output_sink = std::function<bool(std::string_view bytes, std::string& error)>;
// Makes the file's bytes, handing them to the sink as they come; false,
// with the reason in error, to give the file up.
using output_maker = std::function<bool(const output_sink& sink, std::string& error)>;

// Whose name the path is. One the user gave (-o FILE) is followed and
// written as above. One the program made up from an input's name (beside
// the art, or in --output DIR) lies in a folder that anyone may have
// filled: it is written only as a new or a regular file, and a link, a
// FIFO or a device found under it is refused, never followed or opened.
enum class output_name { given, derived };

// The same, with the bytes written as they are made, so that a file of
// any size takes none of the program's memory. A file given up is as
// when a write fails: the one that was there before stays as it was (a
// FIFO or a device keeps what it was sent).
bool write_output_file(const std::string& path, const output_maker& make, std::string& error,
                       output_name whose = output_name::given);

// The folder a path puts its file in ("." when it names none), and the
// file's name in it.
std::string folder_of(const std::string& path);
std::string leaf_of(const std::string& path);

}  // namespace qrb
