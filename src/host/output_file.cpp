#include "host/output_file.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <vector>

#include "host/standard_output.h"

namespace qrb {
namespace {

constexpr int max_links = 40;  // the kernel's own bound on the links of one path

// Where the bytes go once the links are followed, and how.
struct place {
    enum class kind { new_file, regular, direct } how = kind::new_file;
    std::string path;
    struct stat was {};  // a regular file's mode and owner
};

// The links under /proc (where /dev/stdout and /dev/fd/N lead) are made by
// the kernel for open files; what they read as names no folder need hold.
bool kernel_made(const std::string& link) {
    struct statfs fs {};
    return statfs(folder_of(link).c_str(), &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

// Follows the links of `path` to the file they name, or to where a new one
// is to be made. 0, or the error.
int locate(const std::string& path, place& out) {
    std::string at = path;
    for (int links = 0; links <= max_links; ++links) {
        if (leaf_of(at).empty()) return EISDIR;
        struct stat st {};
        if (lstat(at.c_str(), &st) != 0) {
            if (errno != ENOENT) return errno;
            out = {place::kind::new_file, at, {}};
            return 0;
        }
        if (S_ISLNK(st.st_mode)) {
            if (kernel_made(at)) {
                out = {place::kind::direct, at, {}};
                return 0;
            }
            std::vector<char> target(PATH_MAX);
            ssize_t n = readlink(at.c_str(), target.data(), target.size());
            if (n < 0) return errno;
            if (static_cast<size_t>(n) >= target.size()) return ENAMETOOLONG;
            std::string next(target.data(), static_cast<size_t>(n));
            at = next.starts_with('/') ? next : folder_of(at) + "/" + next;
            continue;
        }
        if (S_ISDIR(st.st_mode)) return EISDIR;
        out = {S_ISREG(st.st_mode) ? place::kind::regular : place::kind::direct, at, st};
        return 0;
    }
    return ELOOP;
}

mode_t new_file_mode() {
    mode_t mask = umask(0);  // the only way to read it; put back at once
    umask(mask);
    return 0666 & ~mask;
}

// A name no file had, beside the target: mkostemp makes it with O_EXCL
// (so a link planted under it is never followed) under a random suffix,
// trying another while one is taken. The name is cut to fit a folder.
int create_temporary(const std::string& target, std::string& name) {
    std::string leaf = leaf_of(target);
    constexpr size_t room = NAME_MAX - std::char_traits<char>::length("..XXXXXX");
    if (leaf.size() > room) leaf.resize(room);
    name = folder_of(target) + "/." + leaf + ".XXXXXX";
    return mkostemp(name.data(), O_CLOEXEC | O_NOFOLLOW);
}

// The maker's bytes into fd. 0, or the errno of the write that failed;
// -1 when the maker gave up, its reason in `why`.
int fill(int fd, const output_maker& make, std::string& why) {
    int failed = 0;
    output_sink sink = [fd, &failed](std::string_view bytes, std::string& error) {
        if (write_all(fd, bytes)) return true;
        failed = errno;
        error = std::strerror(failed);
        return false;
    };
    if (make(sink, why)) return 0;
    return failed != 0 ? failed : -1;
}

int replace(const place& to, const output_maker& make, std::string& why) {
    std::string temporary;
    int fd = create_temporary(to.path, temporary);
    if (fd < 0) return errno;
    int error = 0;
    mode_t mode = new_file_mode();
    if (to.how == place::kind::regular) {
        mode = to.was.st_mode & 0777;
        // Root replacing someone's picture leaves it theirs.
        bool someone_elses = to.was.st_uid != geteuid() || to.was.st_gid != getegid();
        if (someone_elses && fchown(fd, to.was.st_uid, to.was.st_gid) != 0) {
            // Anyone else cannot give a file away: the new one is theirs.
        }
    }
    error = fill(fd, make, why);
    if (error == 0 && fchmod(fd, mode) != 0) error = errno;
    if (close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
    if (error == 0 && rename(temporary.c_str(), to.path.c_str()) != 0) error = errno;
    if (error != 0) unlink(temporary.c_str());
    return error;
}

// Whether the kernel's link names one of this program's own open files
// (/proc/self/fd/N, where /dev/stdout and /dev/fd/N lead) that was opened
// for appending, as a shell's >> opens it.
bool own_file_appends(const std::string& link) {
    const std::string folders[] = {"/proc/self/fd/", "/proc/thread-self/fd/", "/dev/fd/",
                                   "/proc/" + std::to_string(getpid()) + "/fd/"};
    std::string number;
    for (const std::string& folder : folders)
        if (link.starts_with(folder)) number = link.substr(folder.size());
    if (number.empty() || number.size() > 9 || number.find_first_not_of("0123456789") != std::string::npos) return false;
    int flags = fcntl(std::stoi(number), F_GETFL);
    return flags >= 0 && (flags & O_APPEND) != 0;
}

// Written where it is, never renamed over: a FIFO, a device, or an open
// file behind a link of the kernel's. A regular file reached that way is
// cut to the picture, as a shell's > would cut it, but one that the
// program's own output appends to (>> log) is added to, never cut.
int write_in_place(const place& to, const output_maker& make, std::string& why) {
    const bool append = own_file_appends(to.path);
    int fd = ::open(to.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | (append ? O_APPEND : 0));
    if (fd < 0) return errno;
    int error = 0;
    struct stat st {};
    if (fstat(fd, &st) != 0 || (S_ISREG(st.st_mode) && !append && ftruncate(fd, 0) != 0)) error = errno;
    if (error == 0) error = fill(fd, make, why);
    if (close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
    return error;
}

}  // namespace

std::string folder_of(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string leaf_of(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool write_output_file(const std::string& path, std::string_view bytes, std::string& error) {
    return write_output_file(
        path, [bytes](const output_sink& sink, std::string& why) { return sink(bytes, why); }, error);
}

bool write_output_file(const std::string& path, const output_maker& make, std::string& error, output_name whose) {
    if (whose == output_name::derived) {
        struct stat st {};
        if (lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            error = S_ISLNK(st.st_mode) ? "it is a symbolic link, which is not written through; -o names it to write there"
                                        : "it is there and is not a regular file; -o names it to write there";
            return false;
        }
    }
    place to;
    std::string why;
    int failure = locate(path, to);
    if (failure == 0)
        failure = to.how == place::kind::direct ? write_in_place(to, make, why) : replace(to, make, why);
    if (failure > 0) error = std::strerror(failure);
    if (failure < 0) error = why;
    return failure == 0;
}

}  // namespace qrb
