// Standard output that cannot be written, in every mode that writes to
// it: a full device, a descriptor the program was started without, and a
// pipe whose reader has gone, with SIGPIPE ignored by the parent and at
// its default. The program ends with status 1 and says why (but for the
// gone reader, as cat does), or by SIGPIPE when that is its default.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include "e2e/detached_run.h"
#include "e2e/fixture_dir.h"

namespace e2e {
namespace {

void onto_full_device(const std::string&) {
    int fd = open("/dev/full", O_WRONLY);
    if (fd >= 0) dup2(fd, STDOUT_FILENO), close(fd);
}

void without_stdout(const std::string&) { close(STDOUT_FILENO); }

// A pipe whose reading end is closed before the program starts.
void reader_gone() {
    int ends[2];
    if (pipe(ends) != 0) return;
    close(ends[0]);
    dup2(ends[1], STDOUT_FILENO);
    close(ends[1]);
}

void reader_gone_pipe_ignored(const std::string&) {
    reader_gone();
    signal(SIGPIPE, SIG_IGN);
}

void reader_gone_pipe_default(const std::string&) {
    reader_gone();
    signal(SIGPIPE, SIG_DFL);
}

struct sink {
    const char* name;
    prepare_fn prepare;
    int status;
    const char* err;
};

const sink sinks[] = {
    {"full device", onto_full_device, 1, "qrbview: standard output: No space left on device\n"},
    {"no descriptor 1", without_stdout, 1, "qrbview: standard output: Bad file descriptor\n"},
    {"reader gone, SIGPIPE ignored", reader_gone_pipe_ignored, 1, ""},
    {"reader gone, SIGPIPE at its default", reader_gone_pipe_default, 128 + SIGPIPE, ""},
};

const std::vector<std::string> modes[] = {
    {"--print", "a.ans"},          {"--info", "a.ans"}, {"--info", "--json", "a.ans"},
    {"--help"},                    {"--version"},       {"--png", "-o", "-", "a.ans"},
};

TEST(OutputErrors, EveryModeOnEverySink) {
    fixture_dir dir;
    dir.write("a.ans", "\x1b[1;33msome art\r\nand more");
    for (const std::vector<std::string>& args : modes) {
        for (const sink& s : sinks) {
            std::string command;
            for (const std::string& arg : args) command += arg + " ";
            SCOPED_TRACE(command + "onto " + s.name);
            detached_result r = run_detached(dir.path(), stream::pipe, stream::pipe, s.prepare, args);
            EXPECT_EQ(r.status, s.status);
            EXPECT_EQ(r.err, s.err);
        }
    }
}

}  // namespace
}  // namespace e2e
