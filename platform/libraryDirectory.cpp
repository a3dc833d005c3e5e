// Finding the bundled library folder relative to the executable, on every platform.
#include <sys/stat.h>

#include <string>

#include "platform/executable.h"

std::string executablePath(const char* programPath);   // per platform

static bool isFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string bundledLibraryDirectory(const char* programPath) {
    std::string exe = executablePath(programPath);
    std::size_t slash = exe.find_last_of("/\\");
    if (slash == std::string::npos) return std::string();
    std::string dir = exe.substr(0, slash + 1);
    for (const char* relative : {"lib/", "../share/kolu/", "../lib/"}) {
        std::string candidate = dir + relative;
        if (isFile(candidate + "Prelude.hs")) {
            candidate.pop_back();   // a folder of the search path carries no trailing separator
            return candidate;
        }
    }
    return std::string();
}
