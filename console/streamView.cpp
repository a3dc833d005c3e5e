// The stream view: the console as plain lines on an output stream, lines read from an input stream.
//
// What the console would show goes out line by line without colours. The current line is kept
// with a write position, so backspaces and blanks written over text rub it out again before the
// line is emitted; a line is one logical line, however wide the buffer is.

#include "console/view.h"

#include <cerrno>
#include <cstring>

// ------------------------------------------------ output

void streamCell(TextWindowRecord* w, unsigned char ch) {
    StreamLine& s = w->streamLine;
    if (s.index < s.text.size()) {
        if (s.index >= s.emitted) {
            s.text[s.index] = char(ch);
            s.erased[s.index] = ch == ' ';
        }
    } else {
        // A move forward past the end leaves a gap of blanks that nothing wrote.
        while (s.text.size() < s.index) {
            s.text.push_back(' ');
            s.erased.push_back(1);
        }
        s.text.push_back(char(ch));
        s.erased.push_back(0);
    }
    ++s.index;
}

// The length of the line without the erased blanks at its end.
static size_t keptLength(const StreamLine& s) {
    size_t n = s.text.size();
    while (n > s.emitted && s.erased[n - 1]) --n;
    return n;
}

static void emit(TextWindowRecord* w, size_t upTo) {
    StreamLine& s = w->streamLine;
    if (upTo <= s.emitted) return;
    if (w->capture) w->capture->append(s.text.data() + s.emitted, upTo - s.emitted);
    else if (w->out) std::fwrite(s.text.data() + s.emitted, 1, upTo - s.emitted, w->out);
    s.emitted = upTo;
}

void streamNewline(TextWindowRecord* w) {
    StreamLine& s = w->streamLine;
    emit(w, keptLength(s));
    if (w->capture) w->capture->push_back('\n');
    else if (w->out) std::fputc('\n', w->out);
    s.text.clear();
    s.erased.clear();
    s.index = 0;
    s.emitted = 0;
}

void streamMoved(TextWindowRecord* w, long delta) {
    StreamLine& s = w->streamLine;
    long index = long(s.index) + delta;
    s.index = index < 0 ? 0 : size_t(index);
}

void streamClearedToEol(TextWindowRecord* w, int count) {
    StreamLine& s = w->streamLine;
    size_t end = s.index + size_t(count);
    if (end > s.text.size()) end = s.text.size();
    for (size_t i = s.index < s.emitted ? s.emitted : s.index; i < end; ++i) {
        s.text[i] = ' ';
        s.erased[i] = 1;
    }
}

void streamFlush(TextWindowRecord* w, bool partial) {
    if (partial) emit(w, keptLength(w->streamLine));
    if (w->out && !w->capture) std::fflush(w->out);
}

// ------------------------------------------------ input

// Reads one byte of the input; a Stop requested meanwhile is run first.
static int readByte(TextWindowRecord* w) {
    for (;;) {
        int c = std::getc(w->in);
        if (c != EOF) return c;
        if (std::ferror(w->in) && errno == EINTR) {
            std::clearerr(w->in);
            if (consoleStopPending()) WinKbhit(w);
            continue;
        }
        return EOF;
    }
}

// Reads the next line of the input without showing it. The prompt and whatever else stands on
// the current line are written out first. The line is cut at 160 characters as the editor would
// cut it; NUL bytes are dropped and a carriage return before the newline ends the line too.
bool streamReadLine(TextWindowRecord* w, char* line) {
    line[0] = '\0';
    if (w->inputEnded || !w->in) {
        w->inputEnded = true;
        return false;
    }
    streamFlush(w, true);
    if (consoleStopPending()) WinKbhit(w);   // a Stop that came while the program ran
    int length = 0;
    int c;
    while ((c = readByte(w)) != EOF && c != '\n') {
        if (c == '\0') continue;
        if (length < consoleSize::lineLength) line[length++] = char(c);
    }
    if (length > 0 && line[length - 1] == '\r') --length;
    line[length] = '\0';
    if (c == EOF && length == 0) {
        w->inputEnded = true;
        return false;
    }
    return true;
}

int streamGetKey(TextWindowRecord* w) {
    if (w->inputEnded || !w->in) {
        w->inputEnded = true;
        return EOF;
    }
    streamFlush(w, true);
    int c = readByte(w);
    if (c == EOF) w->inputEnded = true;
    return c;
}
