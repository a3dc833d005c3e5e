// The console routines the interpreter prints through and reads from (the text window's interface).
#pragma once

#include <cstdio>

struct TextWindowRecord;

// The handle every console routine takes first. Where a real text window exists it may become
// that window's handle; until then it is the console record itself.
using ConsoleWnd = TextWindowRecord*;

extern ConsoleWnd hWndText;   // the interpreter's console

// ---------------------------------------------------------------- screen output (screen.cpp)

// Every routine takes the console first; the interpreter passes hWndText. Before the console is
// opened (a null console) output goes straight to the standard streams.
int WinPutchar(ConsoleWnd w, int c);   // the character as a signed byte
int WinPuts(ConsoleWnd w, const char* s);
void WinTextcolor(ConsoleWnd w, int colour);
void WinTextbackground(ConsoleWnd w, int colour);
void WinTextbright(ConsoleWnd w, int flag);
void WinGotoxy(ConsoleWnd w, int x, int y);   // clamped to the grid: columns and rows from 1
int WinWherex(ConsoleWnd w);
int WinWherey(ConsoleWnd w);
int WinSetcursor(ConsoleWnd w, int flag);
int WinSetinsert(ConsoleWnd w, int mode);
void WinClrscr(ConsoleWnd w);
void WinClreol(ConsoleWnd w);                 // blanks to the end of the row; the cursor stays
void moveCursor(ConsoleWnd w, int count);     // by count cells in reading order

// ---------------------------------------------------------------- streams (streams.cpp)

// The one-line string stream: a unique non-null identity that is never opened or closed.
// A newline written to it ends the line, which is then readable in stdstrbuff. The buffer grows,
// so no line is ever cut; it may move when it grows, so read it through stdstrbuff each time.
extern FILE* const stdstr;
extern char* stdstrbuff;   // the line being collected
extern int StrInx;         // next write position in stdstrbuff

// By stream: stdout and stderr print in the console (in its current colours), stdstr collects
// into stdstrbuff, a null stream takes nothing (formatting into it gives 0), any other stream
// is written as it is.
// Formatted text of any length reaches the console whole.
int WinPutc(ConsoleWnd w, int c, FILE* stream);
int TextWinPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int TextWinFprintf(FILE* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));
int WinPrintf(ConsoleWnd w, const char* format, ...) __attribute__((format(printf, 2, 3)));
int WinFprintf(ConsoleWnd w, FILE* stream, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// Flushes a stream. For stdout and stderr the view's pending output is written: the terminal's
// at once; the stream view's complete lines (an unfinished line, such as a prompt, goes out when
// input is read, so that text rubbed out again never appears).
void consoleFlush(FILE* stream);

// ---------------------------------------------------------------- keyboard (keyboard.cpp)

// Whether keys wait. Cheap enough for every evaluator step: it looks at the terminal only every
// so many calls, but runs a recorded Stop request at once (consoleStopCommand).
int WinKbhit(ConsoleWnd w);
// The next key, waiting for it: 0 to 255 a character (Return 13, Backspace 8, Escape 27), negative
// an editing key (-35 End, -36 Home, -37 Left, -38 Up, -39 Right, -40 Down, -46 Delete). Insert
// only toggles the insert mode. EOF (-1) when the input has ended (a piped standard input).
int WinGetch(ConsoleWnd w);
// Edits line (161 characters) in place until Return and returns it; null when the input ends
// first, or at Ctrl+D on an empty line. In the stream view the line is read from standard input
// without being shown; line gets its first 160 characters, WinGetc hands out the whole line.
char* WinGets(ConsoleWnd w, char* line);
// The next character of stream; for standard input, characters (0 to 255) of edited lines (or
// piped lines of any length), each followed by a newline, and EOF at the end of a piped standard
// input or at Ctrl+D on an empty line, which the command reader takes as :quit.
int WinGetc(ConsoleWnd w, FILE* stream);
// Whether the next read of standard input finds its end: no key waits, no line is being handed
// out, and the input has ended. The stream view looks at the next byte (waiting for it) and puts
// it back; the terminal's input ends only when it hangs up.
bool consoleInputEnded(ConsoleWnd w);
int WinAllowBreak(ConsoleWnd w);
// Abandons the line being edited: clears editing and editLine and restores the caret. WinGets
// calls it itself when a Stop or a window command leaves it by an exception.
void WinCancelLine(ConsoleWnd w);

// The Stop command (Ctrl+Break, or Ctrl+C in a terminal). The pump records a request and runs
// this routine after it has finished dispatching, from the interpreter's own code.
extern void (*consoleStopCommand)();

// ---------------------------------------------------------------- the console itself

// Opens the console on the standard streams, once, before anything is printed: drawn in the
// terminal when both are terminals (the buffer then has the terminal's size), otherwise as a
// plain stream of lines on stdout, read from stdin (rows and columns give the buffer's size).
// The terminal's modes are restored at exit and on fatal and terminating signals. Both ways
// read and write UTF-8: characters 128 to 255 go out as two bytes; what comes in and is no
// character 0 to 255 (a code point above U+00FF, an undecodable byte) is read as "?". A write
// to standard output that fails ends the program with status 1 after a message on stderr.
void consoleOpen(int rows, int columns);
void consoleClose();          // write what is pending, restore the terminal; safe to call again
bool consoleIsTerminal();
// Around a program that uses the terminal itself (the editor): the console gives the terminal
// up and then takes it back and redraws; nothing is done unless the console is a terminal.
void consoleHandOver();
void consoleTakeBack();

// A message box: its text is shown without waiting for a key, never tearing the console's drawing.
void consoleMessageBox(const char* text, const char* caption);
