// Finding the bundled library folder relative to the executable, on every platform.
#include <sys/stat.h>

#include <filesystem>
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
            // Shown in :set, so "bin/../share/kolu" is given as "share/kolu"; a folder of the
            // search path carries no trailing separator.
            std::string folder = std::filesystem::path(candidate).lexically_normal().string();
            while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
            return folder;
        }
    }
    return std::string();
}
