// The console streams: standard output and error to the console, the one-line string stream, files.

#include "console/view.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

// ------------------------------------------------ the string stream

// The string stream's identity: the address of a private object, so it is never null and never
// equal to a real stream; a null stream is not the string stream.
static char stringStreamIdentity;
FILE* const stdstr = reinterpret_cast<FILE*>(&stringStreamIdentity);

static char initialStringLine[consoleSize::stringLine];
char* stdstrbuff = initialStringLine;
int StrInx = 0;
static size_t stringCapacity = sizeof initialStringLine;

// Makes room for at least need characters in stdstrbuff, keeping what it holds.
static void reserveString(size_t need) {
    if (need <= stringCapacity) return;
    size_t capacity = stringCapacity;
    while (capacity < need) capacity *= 2;
    char* bigger = static_cast<char*>(std::malloc(capacity));
    if (!bigger) std::abort();
    std::memcpy(bigger, stdstrbuff, stringCapacity);
    if (stdstrbuff != initialStringLine) std::free(stdstrbuff);
    stdstrbuff = bigger;
    stringCapacity = capacity;
}

static void putString(int c) {
    reserveString(size_t(StrInx) + 2);
    if (c == '\n') {
        stdstrbuff[StrInx] = '\0';
        StrInx = 0;
    } else {
        stdstrbuff[StrInx++] = char(c);
    }
}

// Formats into the string stream from StrInx on; a final newline ends the line.
static int formatString(const char* format, va_list args) {
    va_list again;
    va_copy(again, args);
    size_t room = stringCapacity - size_t(StrInx);
    int n = std::vsnprintf(stdstrbuff + StrInx, room, format, args);
    if (n >= 0 && size_t(n) >= room) {
        reserveString(size_t(StrInx) + size_t(n) + 1);
        std::vsnprintf(stdstrbuff + StrInx, stringCapacity - size_t(StrInx), format, again);
    }
    va_end(again);
    if (n <= 0) return n;
    if (stdstrbuff[StrInx + n - 1] == '\n') {
        stdstrbuff[StrInx + n - 1] = '\0';
        StrInx = 0;
    } else {
        StrInx += n;
    }
    return n;
}

// ------------------------------------------------ the window streams

static bool isWindowStream(FILE* stream) { return stream == stdout || stream == stderr; }

// Formats into a local buffer (or, for a longer text, a heap buffer) and writes it to the window.
static int formatWindow(ConsoleWnd w, FILE* stream, const char* format, va_list args) {
    if (!w) return std::vfprintf(stream, format, args);
    char local[consoleSize::formatBuffer];
    va_list again;
    va_copy(again, args);
    int n = std::vsnprintf(local, sizeof local, format, args);
    if (n >= int(sizeof local)) {
        char* big = static_cast<char*>(std::malloc(size_t(n) + 1));
        if (big) {
            std::vsnprintf(big, size_t(n) + 1, format, again);
            WinPuts(w, big);
            std::free(big);
        }
    } else if (n > 0) {
        WinPuts(w, local);
    }
    va_end(again);
    return n;
}

// Routes one formatted write by its stream: the string stream, the window, or a file.
static int formatTo(ConsoleWnd w, FILE* stream, const char* format, va_list args) {
    if (stream == stdstr) return formatString(format, args);
    if (!stream) return 0;
    if (isWindowStream(stream)) return formatWindow(w, stream, format, args);
    return std::vfprintf(stream, format, args);
}

int WinPutc(ConsoleWnd w, int c, FILE* stream) {
    if (isWindowStream(stream)) {
        if (w) return WinPutchar(w, c);
        std::fputc(c, stream);
    } else if (stream == stdstr) {
        putString(c);
    } else if (stream) {
        if (std::fputc(c, stream) == EOF) return EOF;
    }
    return (signed char)(unsigned char)c;
}

int TextWinPrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = formatWindow(hWndText, stdout, format, args);
    va_end(args);
    return n;
}

int TextWinFprintf(FILE* stream, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = formatTo(hWndText, stream, format, args);
    va_end(args);
    return n;
}

int WinPrintf(ConsoleWnd w, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = formatWindow(w, stdout, format, args);
    va_end(args);
    return n;
}

int WinFprintf(ConsoleWnd w, FILE* stream, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = formatTo(w, stream, format, args);
    va_end(args);
    return n;
}

void consoleFlush(FILE* stream) {
    if (isWindowStream(stream)) {
        if (hWndText) viewFlush(hWndText);
        else std::fflush(stream);
    } else if (stream && stream != stdstr) {
        std::fflush(stream);
    }
}
