// The machine's memory and the process's limits on POSIX systems (Linux first).
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/memory.h"

namespace {

constexpr std::size_t unlimited = std::numeric_limits<std::size_t>::max();

// pages * pageSize without wrapping round (a wrap would look like little memory).
std::size_t pagesToBytes(long pages, long pageSize) {
    if (pages <= 0 || pageSize <= 0) return 0;
    auto n = static_cast<unsigned long long>(pages);
    auto size = static_cast<unsigned long long>(pageSize);
    if (n > unlimited / size) return unlimited;
    return static_cast<std::size_t>(n * size);
}

// Linux's estimate of the memory that can be had without swapping (free memory plus what
// the caches can give back); 0 when the system does not say.
std::size_t linuxAvailable() {
    std::FILE* f = std::fopen("/proc/meminfo", "r");
    if (f == nullptr) return 0;
    char line[256];
    std::size_t bytes = 0;
    while (std::fgets(line, sizeof line, f) != nullptr) {
        unsigned long long kb = 0;
        if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1) {
            bytes = kb > unlimited / 1024 ? unlimited : static_cast<std::size_t>(kb * 1024);
            break;
        }
    }
    std::fclose(f);
    return bytes;
}

// The soft limit of a resource in bytes, or unlimited.
std::size_t softLimit(int resource) {
    struct rlimit limit;
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return unlimited;
    if (limit.rlim_cur > unlimited) return unlimited;
    return static_cast<std::size_t>(limit.rlim_cur);
}

std::size_t smaller(std::size_t a, std::size_t b) { return a < b ? a : b; }

}  // namespace

std::size_t physicalMemory() {
    return pagesToBytes(sysconf(_SC_PHYS_PAGES), sysconf(_SC_PAGESIZE));
}

std::size_t obtainableMemory() {
    std::size_t available = linuxAvailable();
    if (available == 0) {
#ifdef _SC_AVPHYS_PAGES
        available = pagesToBytes(sysconf(_SC_AVPHYS_PAGES), sysconf(_SC_PAGESIZE));
#endif
        if (available == 0) available = unlimited;
    }
    available = smaller(available, softLimit(RLIMIT_AS));
#ifdef RLIMIT_DATA
    available = smaller(available, softLimit(RLIMIT_DATA));
#endif
    return available;
}
