#include "app/png_program.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "app/art_loader.h"
#include "export/png.h"

namespace qrb::app {
namespace {

std::string base_name(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Written whole under a passing name, then renamed, so that a picture
// that cannot be finished never replaces a good one.
bool write_file(const std::string& path, const std::string& bytes, std::string& error) {
    std::string passing = path + ".part";
    int fd = ::open(passing.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = std::strerror(n < 0 ? errno : ENOSPC);
            close(fd);
            unlink(passing.c_str());
            return false;
        }
        done += static_cast<size_t>(n);
    }
    if (close(fd) != 0 || rename(passing.c_str(), path.c_str()) != 0) {
        error = std::strerror(errno);
        unlink(passing.c_str());
        return false;
    }
    return true;
}

}  // namespace

std::string picture_path(const options& opts, const std::string& name) {
    if (!opts.output_file.empty()) return opts.output_file;
    std::string file = (name == "-" ? "stdin" : base_name(name)) + ".png";
    if (!opts.output_dir.empty()) return opts.output_dir + "/" + file;
    if (name == "-") return file;
    return name + ".png";
}

int run_png(const options& opts) {
    int status = 0;
    png_options asked{opts.font, opts.bits, opts.scale};
    for (const std::string& name : opts.files) {
        std::string error;
        std::unique_ptr<named_file> file = named_file::open(name, error);
        if (!file) {
            std::fprintf(stderr, "%s\n", error.c_str());
            status = 1;
            continue;
        }
        art_loader loader(std::move(file), load_options{opts.ice, 0, opts.format, opts.codepage});
        for (art_loader::progress p = loader.step(); p != art_loader::progress::done; p = loader.step()) {
            if (p != art_loader::progress::waiting) continue;
            struct pollfd in = {loader.fd(), POLLIN, 0};
            poll(&in, 1, -1);
        }
        if (!loader.doc().problem.empty())
            std::fprintf(stderr, "qrbview: %s: %s\n", printable_name(name).c_str(), loader.doc().problem.c_str());
        if (loader.art().truncated())
            std::fprintf(stderr, "qrbview: %s: only its first %d rows are kept\n", printable_name(name).c_str(),
                         loader.art().max_rows());
        png_options how = png_options_for(asked, loader.doc().record);
        std::string png;
        std::string path = picture_path(opts, name);
        if (!render_png(loader.art(), loader.ice(), how, png, error) || !write_file(path, png, error)) {
            std::fprintf(stderr, "qrbview: cannot write %s: %s\n", printable_name(path).c_str(), error.c_str());
            status = 1;
        }
    }
    return status;
}

}  // namespace qrb::app
