// An art file named on the command line, or standard input for "-": opened
// without blocking, its SAUCE record read first where the file can be read
// from its end, and its bytes handed out in pieces without ever waiting
// long, so that a slow or endless source cannot hold up the keys.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "host/art_source.h"
#include "sauce/sauce.h"

namespace qrb {

class named_file : public art_source {
public:
    // Opens the file, or standard input for "-". Null, with the message
    // for standard error in `error`, when it cannot be opened or is not a
    // regular file (a directory, a FIFO, a device); standard input may be
    // anything.
    static std::unique_ptr<named_file> open(const std::string& name, std::string& error);
    // Whether open() would succeed, the file closed again at once; the
    // same message when not. Standard input passes.
    static bool check(const std::string& name, std::string& error);
    ~named_file() override;
    named_file(const named_file&) = delete;
    named_file& operator=(const named_file&) = delete;

    const std::string& name() const override { return name_; }
    int fd() const override { return fd_; }
    // Standard input, which cannot be read a second time.
    bool is_stdin() const { return stdin_; }
    bool record_at_end() const override { return stdin_; }

    // The record, as far as it is known: for a file read from its end, at
    // once; for standard input, once it has all been read.
    const std::optional<sauce>& record() const override { return record_; }

    status read(std::span<const uint8_t>& bytes) override;

private:
    named_file(std::string name, int fd, bool is_stdin) : name_(std::move(name)), fd_(fd), stdin_(is_stdin) {}
    void read_record();
    void keep_tail(std::span<const uint8_t> bytes);

    std::string name_;
    int fd_;
    bool stdin_;
    std::optional<sauce> record_;
    uint64_t offset_ = 0;                  // bytes handed out
    std::optional<uint64_t> art_end_;      // where the art stops, when known
    std::unique_ptr<uint8_t[]> buffer_;
    std::string tail_;                     // a stream's last bytes, for its record
    bool ended_ = false;
    bool nonblocking_ = false;             // standard input was made non-blocking
};

// The name as it may be written to a terminal: control bytes and bytes
// that are not UTF-8 become '?'.
std::string printable_name(const std::string& name);

}  // namespace qrb
