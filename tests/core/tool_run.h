// Debian's own tools run by the tests beside the program (unzip, arj,
// zip): whether one is installed, and one run of it in a folder.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace test_tools {

inline bool on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (size_t from = 0; from <= dirs.size();) {
        size_t to = std::min(dirs.find(':', from), dirs.size());
        if (to > from && access((dirs.substr(from, to - from) + "/" + program).c_str(), X_OK) == 0) return true;
        from = to + 1;
    }
    return false;
}

// Runs the program in `dir`, its standard output into `out` there; its
// exit status, or -1.
inline int run(const std::vector<std::string>& argv, const std::string& dir, const std::string& out) {
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        int to = open((dir + "/" + out).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int null = open("/dev/null", O_RDWR);
        if (to < 0 || null < 0 || chdir(dir.c_str()) != 0) _exit(126);
        dup2(null, 0);
        dup2(to, 1);
        dup2(null, 2);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Packs the named files of `dir` with arj once in each of its methods, 0
// to 4, into M0.ARJ to M4.ARJ, arj's output into `out`; the packs' names,
// or none when arj failed.
inline std::vector<std::string> arj_packs_of(const std::vector<std::string>& names, const std::string& dir,
                                             const std::string& out) {
    std::vector<std::string> packs;
    for (unsigned m = 0; m <= 4; ++m) {
        std::string pack = "M" + std::to_string(m) + ".ARJ";
        std::vector<std::string> argv = {"arj", "a", "-m" + std::to_string(m), "-y", pack};
        argv.insert(argv.end(), names.begin(), names.end());
        if (run(argv, dir, out) != 0) return {};
        packs.push_back(pack);
    }
    return packs;
}

}  // namespace test_tools
