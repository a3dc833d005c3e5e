// Machine-dependent services: file search, file status, collector hooks, terminal modes, breaks, editor, floats.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "runtime/storage.h"

extern void* CStackBase;   // the frame of koluMain: the upper end of the native-stack scan

// ---------------------------------------------------------------- files

constexpr int EDITOR_COMMAND_SIZE = 260;   // characters of the command line that starts the editor

// The full path of the script file that name denotes; along is the importing script or null.
// Tried: along's directory, each directory of the search path, the current directory, each
// with the bare name, ".hs" and ".lhs"; only regular files count, and a candidate longer than
// the platform's limit is not tried. When nothing exists the result is the name itself. The
// result is normalisePath's buffer. "File name too long (more than %d characters)" when the
// result would exceed the platform's limit.
char* findPathname(const char* along, const char* name);

// path made absolute against the current directory ("." and ".." removed), lower-cased
// only where the file system ignores case; a static buffer that the next call overwrites.
// Never cut: "File name too long (more than %d characters)" beyond the platform's limit, and
// "Unable to find the current directory for file \"%s\"" for a relative path when the
// current directory cannot be found.
char* normalisePath(const char* path);

// The modification time and size of a file; both 0 when it does not exist.
void fileStatus(const char* path, std::time_t* time, long* size);

// ---------------------------------------------------------------- collector hooks

void gcStarted();
void gcScanning();
void gcRecovered(int n);

// Marks every word of the native stack between the current frame and CStackBase as a
// possible cell (markWithoutMove); words that are a cell's byte offset from the heap tops,
// or that point into the heap arrays, count as well.
// When CStackBase is not set (unit tests that forgot) the thread's stack top is used.
void gcCStack();

// ---------------------------------------------------------------- terminal and breaks

int getTerminalWidth();
void normalTerminal();    // terminal reads of running programs are edited, echoed lines
void noechoTerminal();    // terminal reads are single keys without echo
int readTerminalChar();   // the next character for the I/O primitives' terminal reads
bool breakOn(bool on);    // sets whether breaks are enabled; returns the previous setting

// ---------------------------------------------------------------- editor and shell

// Starts the editor (koluEdit) on file at line without waiting; always false.
// "Kolu is not configured to use an editor" when there is no setting.
bool startEdit(int line, const char* file);

// The program and the arguments that startEdit runs: the setting split into words (blanks
// separate them; double quotes group and are removed), "%d" and "%s" substituted inside the
// words when file and line are given, the file appended when no "%s" placed it. Returns false
// when the command would not fit in EDITOR_COMMAND_SIZE characters, or when there is no program.
bool editorWords(const char* setting, const char* file, int line, std::vector<std::string>& words);

[[noreturn]] void shellEsc(const char* command);

// ---------------------------------------------------------------- floats

// A float cell: pair(TAG_FLOAT, the single-precision bits), or in the small model
// pair(TAG_FLOAT, pair(low, high)) with the two 16-bit halves as Int cells.
Cell mkFloat(double x);
float floatOf(Cell c);
char* floatToString(double x);   // "%g" with ".0" where it has no point; a static buffer
float stringToFloat(const char* s);

#if KOLU_SMALL_MODEL
extern Cell bfTemp;   // the low half of a float while its high half is allocated (a root)
#endif
// The two 16-bit halves of x rounded to single precision, and the number rebuilt from them
// (the small model's code store keeps float operands this way).
int part1Float(double x);
int part2Float(double x);
float floatFromParts(int low, int high);

// ---------------------------------------------------------------- control

void machdep(int what);
