// The stream view: the console as plain lines on an output stream, lines read from an input stream.
//
// What the console would show goes out line by line without colours. The current line is kept
// with a write position, so backspaces and blanks written over text rub it out again before the
// line is emitted; a line is one logical line, however wide the buffer is. Both ways the text is
// UTF-8; a line read is handed on whole, however long.

#include "console/view.h"

#include <cerrno>
#include <cstring>

// ------------------------------------------------ output

static void emit(TextWindowRecord* w, size_t upTo);

// A line that grows without end (a long list printed) goes out as it stands and is forgotten, so
// it neither waits for its newline nor fills memory. What it held can no longer be rubbed out.
static void emitLongLine(TextWindowRecord* w) {
    StreamLine& s = w->streamLine;
    emit(w, s.index);
    s.text.clear();
    s.erased.clear();
    s.index = 0;
    s.emitted = 0;
}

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
    if (s.index >= consoleSize::streamLongLine && s.index == s.text.size()) emitLongLine(w);
}

// The length of the line without the erased blanks at its end.
static size_t keptLength(const StreamLine& s) {
    size_t n = s.text.size();
    while (n > s.emitted && s.erased[n - 1]) --n;
    return n;
}

// Hands the collected bytes to the output in one write; a write that fails ends the session.
static void deliver(TextWindowRecord* w) {
    std::string& bytes = w->pendingOut;
    if (bytes.empty()) return;
    if (w->writeHook) {
        w->writeHook(w, bytes.data(), bytes.size());
    } else if (w->out) {
        if (std::fwrite(bytes.data(), 1, bytes.size(), w->out) != bytes.size() ||
            std::fflush(w->out) != 0)
            consoleOutputFailed(errno);
    }
    bytes.clear();
}

// Writes characters to the output in UTF-8 (a capture takes them as they are, at once). They
// are collected and written when the collection fills or the view is flushed.
static void writeOut(TextWindowRecord* w, const char* text, size_t count) {
    if (w->capture) {
        w->capture->append(text, count);
        return;
    }
    if (!w->out && !w->writeHook) return;
    std::string& bytes = w->pendingOut;
    // Plain ASCII, by far the common case, needs no encoding.
    size_t ascii = 0;
    while (ascii < count && (unsigned char)text[ascii] < 0x80) ++ascii;
    if (ascii == count) bytes.append(text, count);
    else appendUtf8(bytes, text, count);
    if (bytes.size() >= consoleSize::streamOutput) deliver(w);
}

static void emit(TextWindowRecord* w, size_t upTo) {
    StreamLine& s = w->streamLine;
    if (upTo <= s.emitted) return;
    writeOut(w, s.text.data() + s.emitted, upTo - s.emitted);
    s.emitted = upTo;
}

void streamNewline(TextWindowRecord* w) {
    StreamLine& s = w->streamLine;
    emit(w, keptLength(s));
    writeOut(w, "\n", 1);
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
    deliver(w);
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

// Reads the next line of the input, whole and without showing it, into pipedLine, and its first
// 160 characters into line (as much as the editor would have held). The prompt and whatever else
// stands on the current line are written out first. The line is decoded from UTF-8; NUL bytes
// are dropped and a carriage return before the newline ends the line too.
bool streamReadLine(TextWindowRecord* w, char* line) {
    line[0] = '\0';
    w->pipedLine.clear();
    if (w->inputEnded || !w->in) {
        w->inputEnded = true;
        return false;
    }
    streamFlush(w, true);
    if (consoleStopPending()) WinKbhit(w);   // a Stop that came while the program ran
    std::string bytes;
    int c;
    while ((c = readByte(w)) != EOF && c != '\n') {
        if (c != '\0') bytes.push_back(char(c));
    }
    if (c == EOF && bytes.empty()) {
        w->inputEnded = true;
        return false;
    }
    if (!bytes.empty() && bytes.back() == '\r') bytes.pop_back();
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    for (size_t i = 0; i < bytes.size();) {
        int code;
        i += decodeUtf8(b + i, bytes.size() - i, true, &code);
        w->pipedLine.push_back(char(code));
    }
    size_t kept = w->pipedLine.size() < size_t(consoleSize::lineLength) ? w->pipedLine.size()
                                                                          : consoleSize::lineLength;
    w->pipedLine.copy(line, kept);
    line[kept] = '\0';
    return true;
}

// Looks at the next byte of the input, waiting for it, and puts it back: whether the input has
// ended there.
bool streamInputEnded(TextWindowRecord* w) {
    if (w->inputEnded || !w->in) {
        w->inputEnded = true;
        return true;
    }
    streamFlush(w, true);
    int c = readByte(w);
    if (c == EOF) {
        w->inputEnded = true;
        return true;
    }
    std::ungetc(c, w->in);
    return false;
}

// Reads one key: one character, decoded from UTF-8 (a byte that does not go on the sequence is
// left for the next key).
int streamGetKey(TextWindowRecord* w) {
    if (w->inputEnded || !w->in) {
        w->inputEnded = true;
        return EOF;
    }
    streamFlush(w, true);
    int c = readByte(w);
    if (c == EOF) {
        w->inputEnded = true;
        return EOF;
    }
    unsigned char bytes[4] = {(unsigned char)c};
    size_t count = 1;
    for (;;) {
        int code;
        size_t used = decodeUtf8(bytes, count, false, &code);
        if (used > 0) {
            if (used < count) std::ungetc(bytes[count - 1], w->in);
            return code;
        }
        c = readByte(w);
        if (c == EOF) {
            decodeUtf8(bytes, count, true, &code);
            return code;
        }
        bytes[count++] = (unsigned char)c;
    }
}
