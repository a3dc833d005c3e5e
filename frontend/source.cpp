// Input sources (the typed line, script files, project files) and the literate-script filter.
#include "frontend/source.h"

#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "toplevel/errors.h"
#include "toplevel/options.h"

// ---------------------------------------------------------------- state

int readingMode = READ_NONE;
int currentChar = -1;
int nextChar = -1;
int currentRow = 0;
int currentColumn = 0;
std::int32_t charsRead = 0;
FILE* inputFile = nullptr;
bool literateMode = false;
int programLineCount = 0;
int lastLineKind = 0;

// Set once the first character of a typed line has been handed over by the console and
// cleared when its newline (or the end of the input) has been: only while it is set does
// consuming the rest of the line read anything, so no cleanup ever begins a new line.
static bool keyboardLineOpen = false;

static int consoleChar() { return WinGetc(hWndText, stdin); }
static void consolePump() { WinKbhit(hWndText); }

int (*keyboardChar)() = consoleChar;
void (*keyboardPump)() = consolePump;

// Fetches the next character of the typed line, keeping track of whether the line is open.
static int fetchKeyboardChar() {
    int c = keyboardChar();
    if (c == EOF || c == '\n') {
        keyboardLineOpen = false;
        return c == EOF ? -1 : c;
    }
    keyboardLineOpen = true;
    return c & 0xFF;
}

// Reads and drops what is left of a typed line that has been begun.
static void discardKeyboardLine() {
    while (keyboardLineOpen) fetchKeyboardChar();
}

// ---------------------------------------------------------------- opening sources

void consoleInput(const char* promptText) {
    discardKeyboardLine();
    if (promptText != nullptr) TextWinPrintf("%s", promptText);
    consoleFlush(stdout);
    readingMode = READ_KEYBOARD;
    currentChar = nextChar = ' ';
    currentColumn = -1;   // the two priming steps bring the first typed character to column 1
    currentRow = 0;
}

// The window of a file starts as a blank and a newline, so that line 1 is entered like
// every other line (and classified like every other line of a literate script).
static void primeFile(FILE* f, int mode) {
    if (inputFile != nullptr) std::fclose(inputFile);   // a file left open by an abandoned read
    inputFile = f;
    readingMode = mode;
    currentChar = ' ';
    nextChar = '\n';
    currentColumn = 1;
    currentRow = 0;
}

void projInput(const char* file) {
    FILE* f = std::fopen(file, "r");
    if (f == nullptr) errorReport(0, "Unable to open project file \"%s\"", file);
    primeFile(f, READ_PROJECT);
}

void openScriptFile(const char* file, long size) {
    FILE* f = std::fopen(file, "r");
    if (f == nullptr) errorReport(0, "Unable to open file \"%s\"", file);
    primeFile(f, READ_SCRIPT);
    charsRead = 0;
    lastLineKind = 0;
    programLineCount = 0;
    literateMode = isLiterateName(file);
    setGoal("Parsing", size > 0x7FFFFFFFL ? 0x7FFFFFFF : static_cast<int>(size));
}

bool isLiterateName(const char* file) {
    const char* dot = std::strrchr(file, '.');
    if (dot == nullptr) return literateScripts != 0;
    if (std::strcmp(dot + 1, "hs") == 0) return false;
    if (std::strcmp(dot + 1, "lhs") == 0 || std::strcmp(dot + 1, "verb") == 0) return true;
    return literateScripts != 0;
}

// ---------------------------------------------------------------- stepping

void advanceChar() {
    if (currentChar == -1) return;
    if (currentChar == '\n') {
        currentRow++;
        currentColumn = 1;
        if (readingMode == READ_SCRIPT) soFar(charsRead);
    } else if (currentChar == '\t') {
        currentColumn += 8 - ((currentColumn - 1) % 8);
    } else {
        currentColumn++;
    }

    currentChar = nextChar;
    charsRead++;
    if (currentChar == -1) {
        currentColumn = 0;
        if (readingMode == READ_SCRIPT) done();
        closeInput();
        return;
    }

    switch (readingMode) {
        case READ_KEYBOARD:
            keyboardPump();   // menu commands and the break can run (and jump away) here
            // The pump may have ended the line (a break); then nothing more is read.
            if (readingMode != READ_KEYBOARD || currentChar == -1) return;
            nextChar = currentChar == '\n' ? -1 : fetchKeyboardChar();
            break;
        case READ_SCRIPT:
        case READ_PROJECT: {
            int c = std::getc(inputFile);
            nextChar = c == EOF ? -1 : (c & 0xFF);
            break;
        }
        default:
            nextChar = -1;
            break;
    }
}

// ---------------------------------------------------------------- literate scripts

void skipToProgramLine() {
    if (readingMode != READ_SCRIPT || !literateMode) {
        advanceChar();
        return;
    }
    do {
        advanceChar();   // over the newline, onto the first character of the next line
        if (currentChar == '>') {
            noteLineKind(LINE_PROGRAM);
            advanceChar();   // the '>' keeps column 1, so layout columns are the file's own
            programLineCount++;
            return;
        }
        while (currentChar == ' ' || currentChar == '\t') advanceChar();
        if (currentChar == '\n' || currentChar == -1) {
            noteLineKind(LINE_BLANK);
        } else {
            noteLineKind(LINE_TEXT);
            while (currentChar != '\n' && currentChar != -1) advanceChar();
        }
    } while (currentChar != -1);

    if (programLineCount == 0 && literateErrors)
        errorReport(currentRow, "Empty script - perhaps you forgot the `%c's?", '>');
}

void noteLineKind(int kind) {
    if (!literateErrors) return;
    if ((kind == LINE_PROGRAM && lastLineKind == LINE_TEXT) ||
        (kind == LINE_TEXT && lastLineKind == LINE_PROGRAM))
        errorReport(currentRow, "Program line next to comment");
    lastLineKind = kind;
}

// ---------------------------------------------------------------- closing

void closeInput() {
    switch (readingMode) {
        case READ_KEYBOARD:
            // Only the characters already typed are consumed; the line is never read past.
            discardKeyboardLine();
            break;
        case READ_SCRIPT:
        case READ_PROJECT:
            if (inputFile != nullptr) std::fclose(inputFile);
            inputFile = nullptr;
            break;
        default:
            break;
    }
    // Whatever reads next sees the end of the input.
    readingMode = READ_NONE;
    currentChar = nextChar = -1;
    currentColumn = 0;
}

void breakInput() {
    if (readingMode != READ_KEYBOARD) return;
    currentChar = nextChar = -1;
    currentColumn = 0;
}
