// The console routines the interpreter prints through and reads from (the text window's interface).
#pragma once

#include <cstdio>

struct TextWindowRecord;

// The handle every console routine takes first. Where a real text window exists it may become
// that window's handle; until then it is the console record itself.
using ConsoleWnd = TextWindowRecord*;

extern ConsoleWnd hWndText;   // the interpreter's console

// ---------------------------------------------------------------- screen output (screen.cpp)

int WinPutchar(ConsoleWnd w, int c);
int WinPuts(ConsoleWnd w, const char* s);
void WinTextcolor(ConsoleWnd w, int colour);
void WinTextbackground(ConsoleWnd w, int colour);
void WinTextbright(ConsoleWnd w, int flag);
void WinGotoxy(ConsoleWnd w, int x, int y);
int WinWherex(ConsoleWnd w);
int WinWherey(ConsoleWnd w);
int WinSetcursor(ConsoleWnd w, int flag);
int WinSetinsert(ConsoleWnd w, int mode);
void WinClrscr(ConsoleWnd w);
void WinClreol(ConsoleWnd w);
void moveCursor(ConsoleWnd w, int count);

// ---------------------------------------------------------------- streams (streams.cpp)

// The one-line string stream: a unique non-null identity that is never opened or closed.
extern FILE* const stdstr;
extern char* stdstrbuff;   // the line being collected; grows so that no line is ever cut
extern int StrInx;         // next write position in stdstrbuff

int WinPutc(ConsoleWnd w, int c, FILE* stream);
int TextWinPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int TextWinFprintf(FILE* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));
int WinPrintf(ConsoleWnd w, const char* format, ...) __attribute__((format(printf, 2, 3)));
int WinFprintf(ConsoleWnd w, FILE* stream, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void consoleFlush(FILE* stream);   // flush a stream; the window streams flush the view

// ---------------------------------------------------------------- keyboard (keyboard.cpp)

int WinKbhit(ConsoleWnd w);
int WinGetch(ConsoleWnd w);
char* WinGets(ConsoleWnd w, char* line);
int WinGetc(ConsoleWnd w, FILE* stream);   // EOF at the end of a piped standard input
int WinAllowBreak(ConsoleWnd w);
void WinCancelLine(ConsoleWnd w);   // abandon the line being edited (a jump out of WinGets)

// The Stop command (Ctrl+Break, or Ctrl+C in a terminal). The pump records a request and runs
// this routine after it has finished dispatching, from the interpreter's own code.
extern void (*consoleStopCommand)();

// ---------------------------------------------------------------- the console itself

// Opens the console on the standard streams: drawn in the terminal when both are terminals,
// otherwise as a plain stream of lines. rows and columns are used when no terminal says otherwise.
void consoleOpen(int rows, int columns);
void consoleClose();          // restore the terminal; safe to call more than once
bool consoleIsTerminal();

// A message box: its text is shown without waiting for a key, never tearing the console's drawing.
void consoleMessageBox(const char* text, const char* caption);
