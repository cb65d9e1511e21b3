// Views one art file the way the program does, without a terminal, and
// reports its peak resident set. The reading is the program's own: the
// host's directory and files, 64 KiB chunks into the interpreter, and the
// console rendering a frame every so often while the file is drawn. Frames
// go to standard output, so run it with that sent to /dev/null; the result
// is one line on standard error: the peak resident set of this program
// image in KiB, then getrusage's ru_maxrss in KiB.
//
// The two differ when the probe is started by fork and exec from a large
// process: Linux carries the forked copy's resident set over into
// ru_maxrss, while the high-water mark in /proc/self/status (VmHWM) starts
// afresh with the new image. The first number is the one to compare.
//
//   rss_probe DIRECTORY NAME
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

#include "host/console.h"
#include "host/directory.h"
#include "host/hostfiles.h"
#include "peak_memory.h"
#include "screen/textscreen.h"
#include "viewer/viewansi.h"

namespace {

// The key that ends the view, after the last frame has gone out.
class after_last_frame : public qrb::keyboard {
public:
    explicit after_last_frame(qrb::console& con) : console_(con) {}
    uint8_t getch() override {
        console_.present();
        return qrb::key_esc;
    }

private:
    qrb::console& console_;
};

long maxrss_kib() {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;  // KiB on Linux
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: rss_probe DIRECTORY NAME\n", stderr);
        return 2;
    }
    qrb::directory dir;
    if (chdir(argv[1]) != 0 || !dir.open()) {
        std::perror("rss_probe");
        return 1;
    }
    static qrb::textscreen screen;
    qrb::console con(screen, qrb::colourmode::truecolor);
    qrb::hostfiles files(dir, con);
    after_last_frame keys(con);
    qrb::viewansi(argv[2], screen, files, keys);
    std::fprintf(stderr, "%ld %ld\n", qrb::bench::vm_hwm_kib("/proc/self/status"), maxrss_kib());
    return 0;
}
