// The machine's memory and the process's address space on Windows.
#include <windows.h>

#include <limits>

#include "platform/memory.h"

namespace {

constexpr std::size_t unlimited = std::numeric_limits<std::size_t>::max();

std::size_t asSize(DWORDLONG n) { return n > unlimited ? unlimited : static_cast<std::size_t>(n); }

}  // namespace

std::size_t physicalMemory() {
    MEMORYSTATUSEX status;
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status)) return 0;
    return asSize(status.ullTotalPhys);
}

std::size_t obtainableMemory() {
    MEMORYSTATUSEX status;
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status)) return unlimited;
    // A 32-bit process runs out of address space long before the machine runs out of memory.
    std::size_t physical = asSize(status.ullAvailPhys);
    std::size_t virtualSpace = asSize(status.ullAvailVirtual);
    return physical < virtualSpace ? physical : virtualSpace;
}
