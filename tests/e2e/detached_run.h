// Runs the built program to its end without a controlling terminal, its
// standard input and output each a pipe or a terminal of its own, and
// collects what it wrote to standard output and standard error.
#pragma once

#include <string>
#include <vector>

namespace e2e {

enum class stream { pipe, terminal };

struct detached_result {
    int status = -1;  // exit status, 128 + signal, -1 when it did not end
    std::string out;
    std::string err;
};

// Runs in the child in dir just before the program starts, to change what
// it will find there.
using prepare_fn = void (*)(const std::string& dir);

// args follow the program's name; input, when not empty, is written to a
// piped standard input, which is then closed.
// env replaces the environment, which is otherwise TERM=xterm-256color
// alone.
detached_result run_detached(const std::string& dir, stream in, stream out, prepare_fn prepare = nullptr,
                             const std::vector<std::string>& args = {}, const std::string& input = {},
                             const std::vector<std::string>& env = {"TERM=xterm-256color"});

}  // namespace e2e
