// The running executable's path and the current directory on POSIX systems.
#include <unistd.h>

#include <climits>
#include <string>

#include "platform/executable.h"

std::string executablePath(const char* programPath) {
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n > 0) return std::string(buffer, static_cast<std::size_t>(n));
    return programPath != nullptr ? std::string(programPath) : std::string();
}

bool changeWorkingDirectory(const char* dir) { return chdir(dir) == 0; }
