// The running executable's path and the current directory on Windows.
#include <windows.h>

#include <string>

#include "platform/executable.h"

std::string executablePath(const char* programPath) {
    char buffer[MAX_PATH + 1];
    DWORD n = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
    if (n > 0 && n < MAX_PATH) return std::string(buffer, n);
    return programPath != nullptr ? std::string(programPath) : std::string();
}

bool changeWorkingDirectory(const char* dir) { return SetCurrentDirectoryA(dir) != 0; }
