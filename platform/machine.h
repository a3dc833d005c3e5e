// The platform's file, process and stack services under the machine-dependent module.
#pragma once

#include <cstddef>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

// True for an existing regular file (never a directory).
bool isRegularFile(const char* path);

// The modification time and size of an existing file; false (nothing set) when it is missing.
bool fileTimeAndSize(const char* path, std::time_t* time, long* size);

// Whether path names the very file that stream has open, however it is spelled (the same
// device and inode; on Windows the same volume and file index); false when path names no file.
bool sameOpenFile(const char* path, std::FILE* stream);

// The longest path, in characters, that the platform's file calls accept: its own limit
// less the terminating NUL.
extern const std::size_t pathLengthLimit;

// Sets full to path made absolute against the current directory, with "." and ".." steps and
// doubled separators removed, lower-cased where the file system ignores case. No length limit
// applies here. False when path is relative and the current directory cannot be found (it may
// have been removed).
bool fullPath(const char* path, std::string& full);

// The separator that joins a directory of the search path and a file name.
extern const char directorySeparator;

// Runs the program words[0] with the other words as its arguments, without a shell and
// without waiting; false when it could not be started.
bool spawnDetached(const std::vector<std::string>& words);
// Runs the program of words and waits until it ends; false when it cannot be started.
bool spawnAndWait(const std::vector<std::string>& words);

// The command line that makes a Windows program's argument parser see exactly these words.
std::string windowsCommandLine(const std::vector<std::string>& words);

// Near the top of the current thread's native stack: the scan's end when CStackBase is unset.
void* nativeStackTop();

// The lowest address and the size of the current thread's native stack (its whole reserved
// extent, not just what is committed); false when the platform cannot tell.
bool nativeStackExtent(char** low, std::size_t* size);

// Runs body(argc, argv) on a native stack of at least size bytes and returns its result: on
// the calling thread when its stack may grow that far already (on Windows the program's
// reservation is set when it is linked), otherwise on a new thread with a stack of that size,
// which the calling thread waits for. When no such thread can be made, body runs here.
int runWithNativeStack(std::size_t size, int (*body)(int, char**), int argc, char** argv);
