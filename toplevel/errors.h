// Error reporting and recovery, progress lines, the broadcast of control codes, and copyString.
#pragma once

// Thrown to return to the command loop's recovery point: every error, interrupt and window
// command that abandons the current command ends in one. Nothing catches it but the loop.
struct RecoveryJump {
    int value;
};

[[noreturn]] void jumpToRecovery();   // return to the command loop (the value is always 1)

// ---------------------------------------------------------------- errors

// An ordinary error is reported by its detector as
//   WinTextcolor(hWndText, 4); errHead(line); TextWinFprintf(stderr, ...); WinTextcolor(hWndText, 0); errFail();
// ERRMSG and ERRFAIL below write exactly that sequence.
void errHead(int line);
[[noreturn]] void errFail();
[[noreturn]] void errAbort();
[[noreturn]] void internal(const char* what);
[[noreturn]] void fatal(const char* msg);
// The Stop command: reports the interruption and returns to the command loop. A second Stop
// while the first one's message is shown is ignored, and then this routine simply returns.
void breakHandler();

extern const char* const appName;   // caption of the program's message boxes

// Shows the message box of an internal or fatal error or of an interrupt: the console's
// routine. A Windows box runs a modal loop that may deliver Stop again meanwhile; a test puts
// a routine here that does just that.
extern void (*errorBox)(const char* text, const char* caption);

// Starts an ordinary error report at line: red, the heading, then the message printed by the caller.
void errorStart(int line);
// Ends an ordinary error report: black again, then back to the command loop.
[[noreturn]] void errorEnd();
// A whole ordinary error in one call: the message is formatted like printf.
[[noreturn]] void errorReport(int line, const char* format, ...) __attribute__((format(printf, 2, 3)));

// ---------------------------------------------------------------- progress

void setGoal(const char* goal, int total);
void soFar(int n);
void done();
void stopGoal();   // end an open progress line before other output

// ---------------------------------------------------------------- broadcast

void everybody(int what);

// ---------------------------------------------------------------- strings

char* copyString(const char* s);   // a private copy, or null for a null or empty string
