// The high-water mark of a process's resident set, as Linux keeps it for
// the image it runs (VmHWM, which starts afresh at exec).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qrb::bench {

// In KiB from a status file such as /proc/self/status; -1 when it cannot
// be read.
inline long vm_hwm_kib(const char* status_path) {
    FILE* status = std::fopen(status_path, "r");
    if (status == nullptr) return -1;
    long kib = -1;
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr)
        if (std::strncmp(line, "VmHWM:", 6) == 0) kib = std::strtol(line + 6, nullptr, 10);
    std::fclose(status);
    return kib;
}

}  // namespace qrb::bench
