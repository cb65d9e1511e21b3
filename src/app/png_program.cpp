#include "app/png_program.h"

#include <cstdio>
#include <poll.h>
#include <unistd.h>

#include "app/art_loader.h"
#include "export/png.h"
#include "host/output_file.h"
#include "host/output_names.h"
#include "host/standard_output.h"

namespace qrb::app {

std::string picture_path(const options& opts, const std::string& name) {
    if (!opts.output_file.empty()) return opts.output_file;
    std::string file = (name == "-" ? "stdin" : leaf_of(name)) + ".png";
    if (!opts.output_dir.empty()) return opts.output_dir + "/" + file;
    if (name == "-") return file;
    return name + ".png";
}

int run_png(const options& opts) {
    bool to_stdout = opts.output_file == "-";
    if (to_stdout && isatty(STDOUT_FILENO)) {
        std::fprintf(stderr, "qrbview: -o - writes the picture to a pipe or a file, not to the terminal\n");
        return 2;
    }
    int status = 0;
    png_options asked{opts.font, opts.bits, opts.scale > 0 ? opts.scale : 1,
                      opts.max_pixels > 0 ? static_cast<uint64_t>(opts.max_pixels) : png_default_max_pixels};
    standard_output out;
    output_names names;
    for (const std::string& name : opts.files) {
        std::string error;
        std::unique_ptr<named_file> file = named_file::open(name, error);
        if (!file) {
            std::fprintf(stderr, "%s\n", error.c_str());
            status = 1;
            continue;
        }
        art_loader loader(std::move(file), load_options{opts.ice, 0, opts.format, opts.codepage, opts.dialect});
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
        // The cells' code page, where no font is asked for: the record's
        // font name, of any PC mode, or --codepage.
        png_options how = png_options_for(asked, loader.doc().record, loader.art().look().codepage);
        if (!png_drawable(loader.art(), how, error)) {
            std::string where = to_stdout ? "standard output" : picture_path(opts, name);
            std::fprintf(stderr, "qrbview: cannot write %s: %s\n", printable_name(where).c_str(), error.c_str());
            status = 1;
            continue;
        }
        // The picture is written as it is made, a piece at a time.
        output_maker draw = [&](const output_sink& sink, std::string& why) {
            return render_png(loader.art(), loader.ice(), how, sink, why);
        };
        if (to_stdout) {
            output_sink to_out = [&out](std::string_view bytes, std::string&) { return out.write(bytes); };
            if (!draw(to_out, error) && !out.failed()) {
                std::fprintf(stderr, "qrbview: cannot write standard output: %s\n", error.c_str());
                status = 1;
            }
            continue;
        }
        std::string wanted = picture_path(opts, name);
        std::string path = names.claim(wanted);
        if (path != wanted)
            std::fprintf(stderr, "qrbview: %s: %s is the picture of an earlier file; this one goes to %s\n",
                         printable_name(name).c_str(), printable_name(wanted).c_str(), printable_name(path).c_str());
        if (!write_output_file(path, draw, error, opts.output_file.empty() ? output_name::derived : output_name::given)) {
            std::fprintf(stderr, "qrbview: cannot write %s: %s\n", printable_name(path).c_str(), error.c_str());
            status = 1;
        }
    }
    return to_stdout ? out.finish(status) : status;
}

}  // namespace qrb::app
