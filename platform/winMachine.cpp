// File status, full paths, the editor's process and the stack's extent on Windows.
#include <windows.h>

#include <io.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/machine.h"

const char directorySeparator = '\\';

bool isRegularFile(const char* path) {
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool fileTimeAndSize(const char* path, std::time_t* time, long* size) {
    struct _stat st;
    if (_stat(path, &st) != 0) return false;
    *time = st.st_mtime;
    *size = static_cast<long>(st.st_size);
    return true;
}

// Files are the same when their volume serial number and file index agree; the name is
// opened without any access right, so a file that another stream holds is still reachable.
bool sameOpenFile(const char* path, std::FILE* stream) {
    if (stream == nullptr) return false;
    HANDLE open = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    if (open == INVALID_HANDLE_VALUE) return false;
    HANDLE named = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (named == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION a, b;
    bool same = GetFileInformationByHandle(named, &a) && GetFileInformationByHandle(open, &b) &&
                a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
                a.nFileIndexLow == b.nFileIndexLow;
    CloseHandle(named);
    return same;
}

const std::size_t pathLengthLimit = MAX_PATH - 1;

// The file system ignores case: the path is lowered (ASCII letters only, whatever the locale).
// The buffer grows to the size the system asks for, so no path is cut.
bool fullPath(const char* path, std::string& full) {
    std::vector<char> buffer(MAX_PATH);
    for (;;) {
        DWORD n = GetFullPathNameA(path, static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
        if (n == 0) return false;
        if (n < buffer.size()) {
            full.assign(buffer.data(), n);
            break;
        }
        buffer.resize(n + 1);   // n counts the NUL when the buffer was too small
    }
    for (char& c : full)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return true;
}

bool spawnDetached(const std::vector<std::string>& words) {
    if (words.empty()) return false;
    std::string line = windowsCommandLine(words);
    std::vector<char> command(line.begin(), line.end());
    command.push_back('\0');
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

bool spawnAndWait(const std::vector<std::string>& words) {
    if (words.empty()) return false;
    std::string line = windowsCommandLine(words);
    std::vector<char> command(line.begin(), line.end());
    command.push_back('\0');
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

void* nativeStackTop() {
    // The committed part of the stack that holds this frame ends at the stack's top.
    volatile int here = 0;
    MEMORY_BASIC_INFORMATION region;
    if (VirtualQuery(const_cast<int*>(&here), &region, sizeof region) == 0) return nullptr;
    return static_cast<char*>(region.BaseAddress) + region.RegionSize - 4 * sizeof(void*);
}

bool nativeStackExtent(char** low, std::size_t* size) {
    // The stack is one reservation: its allocation base is the lowest address the thread
    // may grow to, and this frame lies near its top.
    volatile int here = 0;
    MEMORY_BASIC_INFORMATION region;
    if (VirtualQuery(const_cast<int*>(&here), &region, sizeof region) == 0) return false;
    char* bottom = static_cast<char*>(region.AllocationBase);
    char* top = static_cast<char*>(region.BaseAddress) + region.RegionSize;
    *low = bottom;
    *size = static_cast<std::size_t>(top - bottom);
    return true;
}

// The program's stack reservation is a linker option (see CMakeLists.txt), so the main
// thread already has the room.
int runWithNativeStack(std::size_t, int (*body)(int, char**), int argc, char** argv) { return body(argc, argv); }
