// Input sources (the typed line, script files, project files) and the literate-script filter.
//
// One source is open at a time (the typed line, a script file or a project file). The reader
// sees it through a window of two characters, currentChar and nextChar, and every character
// it consumes passes through advanceChar (or skipToProgramLine for a newline between tokens).
// The reader is not re-entrant: all of its state is global.
#pragma once

#include <cstdint>
#include <cstdio>

enum ReadingMode { READ_NONE = 0, READ_KEYBOARD = 1, READ_SCRIPT = 2, READ_PROJECT = 3 };
enum LineKind { LINE_BLANK = 1, LINE_TEXT = 2, LINE_PROGRAM = 3 };

extern int readingMode;          // a ReadingMode
extern int currentChar;          // 0..255, or -1 at the end of the input
extern int nextChar;             // the character after it, 0..255 or -1
extern int currentRow;           // 1 for a file's first line; 0 on the typed line
extern int currentColumn;        // 1-based; 0 once the end of the input is reached
extern std::int32_t charsRead;   // steps taken through the current script (its progress count)
extern FILE* inputFile;          // the open script or project file
extern bool literateMode;        // the script being read is literate
extern int programLineCount;     // program lines met so far in the current literate script
extern int lastLineKind;         // a LineKind, or 0 at the start of a script

// Makes the line typed at the prompt the source; prints prompt (nothing when it is null) and
// flushes. Nothing is read yet. A line left over from an abandoned command is discarded first.
void consoleInput(const char* prompt);
// Opens a project file ("Unable to open project file \"%s\"" when it cannot be read).
void projInput(const char* file);
// Opens a script for the parser and starts the "Parsing" progress report over size bytes
// ("Unable to open file \"%s\"" when it cannot be read).
void openScriptFile(const char* file, long size);
// Whether a script of that name is literate (by its extension, else toggle l).
bool isLiterateName(const char* file);
// Moves the window on by one character.
void advanceChar();
// Steps over a newline; in a literate script also over every following non-program line.
void skipToProgramLine();
// Records the kind of a literate line and checks it against the previous one (toggle e).
void noteLineKind(int kind);
// Ends the current source. On the typed line the rest of an already fetched line is
// consumed; a line that was not begun is never started.
void closeInput();
// The break: nothing more of the typed line is read (the input control routine calls this
// for CTRL_BREAK; it does nothing while another source is open).
void breakInput();

// Where the typed line's characters come from: by default the console's standard input
// (WinGetc, which gives EOF at the end of a piped input) and the console's message pump
// (WinKbhit). Unit tests substitute a string.
extern int (*keyboardChar)();
extern void (*keyboardPump)();
