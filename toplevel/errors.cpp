// Error reporting and recovery, progress lines, the broadcast of control codes, and copyString.
#include "toplevel/errors.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "runtime/storage.h"
#include "toplevel/broadcast.h"
#include "toplevel/evaluate.h"
#include "toplevel/machdep.h"
#include "toplevel/options.h"
#include "toplevel/scripts.h"

#if defined(_WIN32) && defined(KOLU_MODEL16)
const char* const appName = "Kolu for Windows";
#elif defined(_WIN32)
const char* const appName = "Kolu for Win 32";
#else
const char* const appName = "Kolu";
#endif

void (*errorBox)(const char* text, const char* caption) = consoleMessageBox;

// ---------------------------------------------------------------- recovery

void jumpToRecovery() { throw RecoveryJump{1}; }

// ---------------------------------------------------------------- errors

void errHead(int line) {
    stopGoal();
    endOutputLine();
    TextWinFprintf(stderr, "ERROR");
    if (currentScript != nullptr) {
        TextWinFprintf(stderr, " \"%s\"", currentScript);
        setEditTarget(currentScript, line);
        if (line != 0) TextWinFprintf(stderr, " (line %d)", line);
        currentScript = nullptr;   // later reports of the same command carry no file
    }
    TextWinFprintf(stderr, ": ");
    consoleFlush(stderr);
}

void errFail() {
    TextWinFprintf(stderr, "\n");
    consoleFlush(stderr);
    jumpToRecovery();
}

void errAbort() {
    stopGoal();
    endOutputLine();
    errFail();
}

void errorStart(int line) {
    WinTextcolor(hWndText, 4);
    errHead(line);
}

void errorEnd() {
    WinTextcolor(hWndText, 0);
    errFail();
}

void errorReport(int line, const char* format, ...) {
    errorStart(line);
    va_list args;
    va_start(args, format);
    char small[300];
    va_list again;
    va_copy(again, args);
    int n = std::vsnprintf(small, sizeof small, format, args);
    if (n >= 0 && static_cast<std::size_t>(n) < sizeof small) {
        TextWinFprintf(stderr, "%s", small);
    } else if (n >= 0) {
        // A long message (a long file name, say) is printed whole, never cut.
        char* big = static_cast<char*>(std::malloc(static_cast<std::size_t>(n) + 1));
        if (big != nullptr) {
            std::vsnprintf(big, static_cast<std::size_t>(n) + 1, format, again);
            TextWinFprintf(stderr, "%s", big);
            std::free(big);
        } else {
            TextWinFprintf(stderr, "%s", small);
        }
    }
    va_end(again);
    va_end(args);
    errorEnd();
}

// Formats a heading and its subject for a message box, keeping the whole subject.
static void showMessageBox(const char* heading, const char* subject) {
    std::size_t n = std::strlen(heading) + std::strlen(subject) + 1;
    char* text = static_cast<char*>(std::malloc(n));
    if (text == nullptr) {
        errorBox(heading, appName);
        return;
    }
    std::snprintf(text, n, "%s%s", heading, subject);
    errorBox(text, appName);
    std::free(text);
}

void internal(const char* what) {
    showMessageBox("INTERNAL ERROR: ", what);
    stopGoal();
    endOutputLine();
    TextWinFprintf(stderr, "INTERNAL ERROR: %s\n", what);
    consoleFlush(stderr);
    jumpToRecovery();
}

void fatal(const char* msg) {
    showMessageBox("FATAL ERROR: ", msg);
    consoleFlush(stdout);
    TextWinFprintf(stdout, "\nFATAL ERROR: %s\n", msg);
    consoleFlush(stdout);
    everybody(CTRL_EXIT);
    consoleClose();
    std::exit(1);
}

void breakHandler() {
    // The message box of a Windows build runs a modal loop, in which the user can press
    // Stop again; that second Stop must not start a second interruption.
    static bool interrupting = false;
    if (interrupting) return;
    interrupting = true;
    errorBox("Interrupted!", appName);
    interrupting = false;

    WinTextcolor(hWndText, 4);
    TextWinFprintf(stdout, "{Interrupted!}\n");
    WinTextcolor(hWndText, 0);
    breakOn(true);
    everybody(CTRL_BREAK);
    stopGoal();
    endOutputLine();
    consoleFlush(stdout);
    jumpToRecovery();
}

// ---------------------------------------------------------------- progress

static int goalTotal = 1;     // the current goal's total, never 0
static int goalWidth = 79;    // the last column a row of dots may reach
static int goalColumn = 0;    // characters on the progress line in dots mode
static int goalErase = 0;     // goal characters shown in plain mode, erased by done
static bool goalOpen = false; // a progress line is open

void setGoal(const char* goal, int total) {
    goalTotal = total > 0 ? total : 1;
    goalOpen = true;
    if (progressDots) {
        goalColumn = static_cast<int>(std::strlen(goal));
        goalWidth = getTerminalWidth() - 1;
        TextWinPrintf("%s", goal);
    } else {
        goalErase = 0;
        for (const char* s = goal; *s != '\0'; s++) {
            WinPutchar(hWndText, static_cast<unsigned char>(*s));
            goalErase++;
        }
    }
    consoleFlush(stdout);
}

void soFar(int n) {
    if (!progressDots) return;
    // Wide arithmetic: n times the width can pass the range of int for a long file.
    long long target = static_cast<long long>(n < 0 ? 0 : n) * goalWidth / goalTotal;
    if (target > goalWidth) target = goalWidth;
    while (goalColumn < target) {
        TextWinPrintf(".");
        goalColumn++;
    }
    consoleFlush(stdout);
}

void done() {
    if (progressDots) {
        while (goalColumn < goalWidth) {
            TextWinPrintf(".");
            goalColumn++;
        }
        TextWinPrintf("\n");
        goalOpen = false;
    } else {
        for (; goalErase > 0; goalErase--) {
            WinPutchar(hWndText, '\b');
            WinPutchar(hWndText, ' ');
            WinPutchar(hWndText, '\b');
        }
        // The erased goal leaves the cursor where the line began, so nothing is left open.
        goalOpen = false;
    }
    consoleFlush(stdout);
}

void stopGoal() {
    if (goalOpen) {
        goalOpen = false;
        TextWinPrintf("\n");
        consoleFlush(stdout);
    }
}

// ---------------------------------------------------------------- broadcast

void everybody(int what) {
    machdep(what);
    storage(what);
    substitution(what);
    input(what);
    staticAnalysis(what);
    typeChecker(what);
    compiler(what);
    machine(what);
    builtIn(what);
}

// ---------------------------------------------------------------- strings

char* copyString(const char* s) {
    if (s == nullptr || *s == '\0') return nullptr;
    std::size_t n = std::strlen(s) + 1;
    char* t = static_cast<char*>(std::malloc(n));
    if (t == nullptr) errorReport(0, "String storage space exhausted");
    std::memcpy(t, s, n);
    return t;
}
