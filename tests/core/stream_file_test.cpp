// The menu's viewer reading a file through the host: an ordinary file is
// read to its end whatever is typed, as the keys wait in the terminal; a
// source that has nothing to read yet (here a pipe whose writer the test
// holds) is waited for together with the keys, on a terminal that types a
// script and keeps the time, so that a key ends the picture there and what
// has come is on the screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <unistd.h>

#include "host/console.h"
#include "host/hostfiles.h"
#include "viewer/viewansi.h"

namespace qrb {
namespace {

using namespace std::chrono_literals;

// Each wait is one step: the test's writer may put bytes into the pipe or
// close it at a step, and the key is typed at its step. A wait that asks
// for a time lets that much of the clock pass, unless the descriptor it
// wakes for has just been given bytes.
class stepping_terminal : public terminal_port {
public:
    struct step {
        const char* bytes = nullptr;  // written into the pipe
        bool close = false;           // then the writer closes it
    };

    stepping_terminal(int writer, std::vector<step> steps, std::string key, size_t key_step)
        : writer_(writer), steps_(std::move(steps)), key_(std::move(key)), key_step_(key_step) {}
    ~stepping_terminal() override {
        if (writer_ >= 0) close(writer_);
    }

    void setup() override {}
    void write(std::string_view bytes) override { writes.emplace_back(bytes); }
    bool size(int& rows, int& cols) override {
        rows = 25;
        cols = 80;
        return true;
    }
    terminal_events take_events() override { return {}; }
    void wake_for(int fd) override {
        wake_fd_ = fd;
        if (fd >= 0) woken_for.push_back(fd);
    }
    clock::time_point now() override { return time; }

    int wait_for_input(uint8_t* bytes, size_t room, int timeout_ms) override {
        size_t at = waits++;
        if (waits > 1000) throw std::runtime_error("the reading does not end");
        bool fed = false;
        if (at < steps_.size()) {
            const step& s = steps_[at];
            if (s.bytes != nullptr) fed = ::write(writer_, s.bytes, std::strlen(s.bytes)) > 0;
            if (s.close) {
                close(writer_);
                writer_ = -1;
                fed = true;
            }
        }
        if (!key_typed_ && (at >= key_step_ || timeout_ms < 0)) {
            key_typed_ = true;
            EXPECT_LE(key_.size(), room);
            std::copy(key_.begin(), key_.end(), bytes);
            return static_cast<int>(key_.size());
        }
        if (fed && wake_fd_ >= 0) return 0;
        if (timeout_ms > 0) time += std::chrono::milliseconds(timeout_ms);
        if (timeout_ms < 0) ADD_FAILURE() << "the console waits for a key that has been typed";
        return -1;
    }

    std::vector<std::string> writes;
    std::vector<int> woken_for;
    size_t waits = 0;
    clock::time_point time{};

private:
    int writer_;
    int wake_fd_ = -1;
    std::vector<step> steps_;
    std::string key_;
    size_t key_step_;
    bool key_typed_ = false;
};

// The viewer's one file, whatever its name.
class one_file : public artfiles {
public:
    one_file(int fd, off_t size, console& con) : fd_(fd), size_(size), console_(con) {}
    std::unique_ptr<artfile> open(const char*) override { return hostfiles::reader(fd_, size_, console_); }

private:
    int fd_;
    off_t size_;
    console& console_;
};

// 64 KiB and more, so that it takes more than one read.
std::string ordinary_picture() {
    std::string bytes(70000, '\0');
    bytes += "\x1b[Hthe end";
    return bytes;
}

TEST(OrdinaryFile, IsReadToItsEndWhateverIsTyped) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::string bytes = ordinary_picture();
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    std::fflush(file);
    int fd = dup(fileno(file));
    std::fclose(file);
    ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);

    textscreen screen;
    stepping_terminal terminal(-1, {}, "x", 0);  // the key is there from the start
    console con(screen, colourmode::ansi16, terminal);
    con.start();
    one_file files(fd, static_cast<off_t>(bytes.size()), con);
    viewansi("ART.QRB", screen, files, con);
    EXPECT_EQ(screen.cells()[0], 't') << "the picture was not read to its end";
    EXPECT_EQ(terminal.waits, 1u) << "the keys were looked at while the file was read";
    EXPECT_EQ(terminal.writes.size(), 1u) << "the whole picture is shown once, before its key";
}

struct stream_case {
    const char* name;
    std::vector<stepping_terminal::step> steps;
    const char* key;
    size_t key_step;
    const char* shown;   // the first row, as far as it came
    bool ended_by_key;   // the key came while the source was still open
};

void PrintTo(const stream_case& c, std::ostream* os) { *os << c.name; }

const stream_case streams[] = {
    {"SilentWriter", {}, "x", 3, "", true},
    {"LoneEscWhileSilent", {}, "\x1b", 3, "", true},
    {"Trickle", {{"a"}, {"b"}, {}, {"c"}, {"d"}}, "x", 6, "abcd", true},
    {"KeyBetweenTrickles", {{"a"}, {"b"}, {"c"}}, "x", 2, "ab", true},
    {"WriterCloses", {{"abc"}, {nullptr, true}}, "x", 5, "abc", false},
};

class StreamSource : public ::testing::TestWithParam<stream_case> {};

TEST_P(StreamSource, IsWaitedForTogetherWithTheKeys) {
    const stream_case& c = GetParam();
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_NONBLOCK | O_CLOEXEC), 0);
    textscreen screen;
    stepping_terminal terminal(ends[1], c.steps, c.key, c.key_step);
    console con(screen, colourmode::ansi16, terminal);
    con.start();
    one_file files(ends[0], 0, con);
    viewansi("STREAM.QRB", screen, files, con);

    std::string first_row;
    for (int col = 0; col < 80 && screen.cells()[2 * col] > ' '; ++col)
        first_row += static_cast<char>(screen.cells()[2 * col]);
    EXPECT_EQ(first_row, c.shown);
    EXPECT_FALSE(terminal.woken_for.empty()) << "the source was not waited for with the keys";
    for (int fd : terminal.woken_for) EXPECT_EQ(fd, ends[0]);
    EXPECT_FALSE(terminal.writes.empty()) << "nothing was shown";
    if (c.ended_by_key) {
        EXPECT_LE(terminal.waits, c.key_step + 2) << "the reading went on after the key";
    }
}

INSTANTIATE_TEST_SUITE_P(MenuViewer, StreamSource, ::testing::ValuesIn(streams),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qrb
