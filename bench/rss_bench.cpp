// Peak memory while viewing a huge file against a tiny one. The viewing
// runs in a separate process (rss_probe), so that each peak is that of one
// view alone and not of this process with its 50 MB test streams.
#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "art_source.h"
#include "scratch_dir.h"

namespace qrb::bench {
namespace {

constexpr char file_name[] = "VIEW.QRB";

[[noreturn]] void become_probe(const std::string& dir, int report_fd) {
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    dup2(null, STDOUT_FILENO);  // the frames
    dup2(report_fd, STDERR_FILENO);
    execl(QRB_RSS_PROBE, QRB_RSS_PROBE, dir.c_str(), file_name, static_cast<char*>(nullptr));
    _exit(127);
}

struct probe_report {
    long peak_kib = -1;    // the probe's own image; -1 when it failed
    long maxrss_kib = -1;  // includes what it inherited through fork
};

probe_report parse(const std::string& report) {
    probe_report parsed;
    char* rest = nullptr;
    parsed.peak_kib = std::strtol(report.c_str(), &rest, 10);
    parsed.maxrss_kib = std::strtol(rest, nullptr, 10);
    if (rest == report.c_str()) parsed.peak_kib = -1;
    return parsed;
}

probe_report run_probe(const std::string& dir, std::string& report) {
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) return {};
    pid_t child = fork();
    if (child == 0) become_probe(dir, pipe_fds[1]);
    close(pipe_fds[1]);
    char buffer[256];
    for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0) report.append(buffer, static_cast<size_t>(n));
        else if (errno != EINTR) break;
    }
    close(pipe_fds[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return {};
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    return parse(report);
}

void peak_rss(benchmark::State& state, size_t file_size) {
    scratch_dir dir;
    if (!dir.write_file(file_name, repeated_pictures(1), file_size)) {
        state.SkipWithError("cannot write the file to view");
        return;
    }
    probe_report measured;
    std::string report;
    for (auto _ : state) measured = run_probe(dir.path(), report);
    if (measured.peak_kib < 0) {
        state.SkipWithError(("rss_probe failed: " + report).c_str());
        return;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file_size));
    state.counters["peak_rss_KiB"] = static_cast<double>(measured.peak_kib);
    state.counters["ru_maxrss_KiB"] = static_cast<double>(measured.maxrss_kib);
    state.counters["file_MB"] = static_cast<double>(file_size) / 1e6;
}

BENCHMARK_CAPTURE(peak_rss, 1KB, size_t{1} << 10)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(peak_rss, 1GB, size_t{1} << 30)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qrb::bench
