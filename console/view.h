// The views that show the console model: what the model tells them, dispatched without virtual calls.
//
// The model (screen.cpp, keyboard.cpp) keeps the buffer and cursor; after each change it tells the
// record's view with the inline routines at the bottom. The terminal view lives in the platform
// layer (platform/posixTerminal.cpp; a stand-in elsewhere), the stream view in streamView.cpp.
#pragma once

#include "console/textwin.h"

// ---------------------------------------------------------------- terminal view (platform layer)

// Takes over the terminal when standard input and output both are one: raw keys, the size of the
// buffer (rows, columns) and the row on which output starts. False when there is no terminal.
bool termOpen(int& rows, int& columns, int& startRow);
void termClose(TextWindowRecord* w);   // flush, restore the modes; safe to call again
void termCell(TextWindowRecord* w, int x, int y, unsigned char ch, unsigned char attr);
void termScrolled(TextWindowRecord* w);
void termCleared(TextWindowRecord* w);
void termClearedToEol(TextWindowRecord* w, int x, int y, unsigned char attr);
void termFlush(TextWindowRecord* w);
// Lends the terminal to another program: output written, the caret shown on a fresh line, the
// terminal's own modes back. termTakeBack takes it again and redraws the whole screen.
void termHandOver(TextWindowRecord* w);
void termTakeBack(TextWindowRecord* w);
// Reads the keys that have arrived into the queue; with wait, blocks until input or a signal.
void termPump(TextWindowRecord* w, bool wait);

// Installs the signal handlers: Stop on an interrupt; with a terminal also restore its modes on
// termination, fatal signals and suspension.
void platformInstallSignals(bool terminal);

// Turns the bytes a terminal sends for one key into its code (terminalKeys.cpp): 0 to 255 a
// character, negative an editing key, key::stop for Ctrl+C, 0 for none. Returns the bytes used,
// or 0 when they end inside a sequence that may go on (unless final: then they are taken as
// they stand). Characters beyond ASCII arrive as UTF-8 (decodeUtf8).
size_t decodeTerminalKey(const unsigned char* bytes, size_t count, bool final, int* code);

// ---------------------------------------------------------------- UTF-8 (utf8.cpp)
// Both views speak UTF-8, in and out, whatever the locale says. Characters 0 to 255 are the
// code points U+0000 to U+00FF. What cannot be a character becomes utf8Replacement: a code point
// above U+00FF (one "?" for its whole sequence) and each undecodable piece (a stray continuation
// byte, a byte that never starts a sequence, an overlong form, a sequence cut short: one "?" for
// the first byte and the continuation bytes that fitted before the fault).

constexpr int utf8Replacement = '?';

// Decodes the character at the start of bytes into code (0 to 255). Returns the bytes used, or
// 0 when they end inside a sequence that may go on (unless final: then the piece is undecodable).
size_t decodeUtf8(const unsigned char* bytes, size_t count, bool final, int* code);
// Writes the UTF-8 form of one character (1 or 2 bytes) into out; returns its length.
size_t encodeUtf8(unsigned char ch, char* out);
void appendUtf8(std::string& out, const char* text, size_t count);

// Restores the terminal's modes without writing to it (its output has failed).
void termAbandon();

// ---------------------------------------------------------------- output failures (console.cpp)

// Ends the session after a write to standard output failed (error: the errno of the failure):
// the terminal's modes are restored, a message goes to standard error and the program exits with
// status 1. So output never vanishes unnoticed while the session reads on.
[[noreturn]] void consoleOutputFailed(int error);

// ---------------------------------------------------------------- stream view (streamView.cpp)

void streamCell(TextWindowRecord* w, unsigned char ch);
void streamNewline(TextWindowRecord* w);
void streamMoved(TextWindowRecord* w, long delta);   // cursor moved by delta cells in reading order
void streamClearedToEol(TextWindowRecord* w, int count);
void streamFlush(TextWindowRecord* w, bool partial);  // partial: also the unfinished line
bool streamReadLine(TextWindowRecord* w, char* line); // false at the end of the input
int streamGetKey(TextWindowRecord* w);                // EOF at the end of the input
bool streamInputEnded(TextWindowRecord* w);           // the next byte, looked at and put back, is the end

// ---------------------------------------------------------------- what the model tells its view

inline void viewCell(TextWindowRecord* w, int x, int y, unsigned char ch, unsigned char attr) {
    switch (w->view) {
    case ViewKind::terminal: termCell(w, x, y, ch, attr); break;
    case ViewKind::stream: streamCell(w, ch); break;
    case ViewKind::window: w->windowOps->cell(w, x, y, ch, attr); break;
    case ViewKind::none: break;
    }
}

// cursorY was increased by a newline or a wrap (before the buffer scrolls, if it must).
inline void viewAdvanced(TextWindowRecord* w) {
    if (w->view == ViewKind::window) w->windowOps->advanced(w);
}

// The cursor moved (reshape false), or the caret's wish or shape changed (reshape true).
inline void viewCaret(TextWindowRecord* w, bool reshape) {
    if (w->view == ViewKind::window) w->windowOps->caret(w, reshape);
}

inline void viewNewline(TextWindowRecord* w) {
    if (w->view == ViewKind::stream) streamNewline(w);
}

// The buffer scrolled up one row.
inline void viewScrolled(TextWindowRecord* w) {
    if (w->view == ViewKind::terminal) termScrolled(w);
    else if (w->view == ViewKind::window) w->windowOps->scrolled(w);
}

// The cursor was placed elsewhere (not by writing a character).
inline void viewMoved(TextWindowRecord* w, int oldX, int oldY) {
    if (w->view == ViewKind::stream)
        streamMoved(w, long(w->cursorY - oldY) * w->columns + (w->cursorX - oldX));
}

// The buffer was cleared and the cursor homed; a stream ends its unfinished line.
inline void viewCleared(TextWindowRecord* w) {
    if (w->view == ViewKind::terminal) termCleared(w);
    else if (w->view == ViewKind::window) w->windowOps->cleared(w);
    else if (w->view == ViewKind::stream && !w->streamLine.text.empty()) streamNewline(w);
}

// The cells from the cursor to the end of its row were blanked in attribute attr.
inline void viewClearedToEol(TextWindowRecord* w, unsigned char attr) {
    if (w->view == ViewKind::terminal) termClearedToEol(w, w->cursorX, w->cursorY, attr);
    else if (w->view == ViewKind::stream) streamClearedToEol(w, w->columns - w->cursorX + 1);
    else if (w->view == ViewKind::window)
        for (int x = w->cursorX; x <= w->columns; ++x) w->windowOps->cell(w, x, w->cursorY, ' ', attr);
}

inline void viewFlush(TextWindowRecord* w) {
    if (w->view == ViewKind::terminal) termFlush(w);
    else if (w->view == ViewKind::stream) streamFlush(w, false);
}
