// The console record (screen buffer, cursor, colours, escapes, key queue, editor, history) and its sizes.
#pragma once

#include "console/console.h"

#include <cstdio>
#include <string>
#include <vector>

// ---------------------------------------------------------------- sizes
// The console's sizes are the same in every data model.
namespace consoleSize {
constexpr int lineLength = 160;         // characters of one edited line (the buffer holds one more)
constexpr int historyLines = 15;        // lines kept by the history, 0 the most recent
constexpr int keyQueueEntries = 1024;   // entries of the key queue block
constexpr int keyQueueLimit = 1023;     // keys the queue accepts before it refuses more
constexpr int escapeBuffer = 200;       // characters of a collected escape sequence, terminator included
constexpr int escapeParameters = 20;    // parameters an escape sequence may carry
constexpr int stringLine = 260;         // initial size of the string stream's line buffer
constexpr int formatBuffer = 2000;      // local buffer of the formatting routines
constexpr int defaultRows = 25;
constexpr int defaultColumns = 80;
constexpr size_t streamOutput = 16384; // bytes the stream view collects before it writes them
constexpr size_t streamLongLine = 4096;   // an unfinished line this long goes out as it stands
}

// Editing keys, as the key queue holds them (negated key codes).
namespace key {
constexpr int end = -35, home = -36, left = -37, up = -38, right = -39, down = -40;
constexpr int insert = -45, del = -46;
constexpr int backspace = 8, enter = 13, escape = 27;
constexpr int endOfInput = 4;   // Ctrl+D: on an empty line the input ends, as a pipe's does
constexpr int stop = -1000;   // Ctrl+C in a terminal: never queued, it requests the Stop command
}

// Attribute bytes: background * 16 + foreground, plus 128 for bright.
constexpr unsigned char plainAttribute = 0x70;   // black on white
constexpr unsigned char selectionAttribute = 0x87;

// How the console is shown: not at all (tests), as a stream of lines, drawn in a terminal, or
// painted in a text window (the Windows front end).
enum class ViewKind : unsigned char { none, stream, terminal, window };

// What the window view does when the model changes; the text window (winui/) fills it in, so the
// model itself needs no window system.
struct WindowViewOps {
    void (*cell)(TextWindowRecord* w, int x, int y, unsigned char ch, unsigned char attr);
    void (*advanced)(TextWindowRecord* w);   // cursorY grew past the view: follow it
    void (*scrolled)(TextWindowRecord* w);   // the buffer scrolled up one row
    void (*cleared)(TextWindowRecord* w);    // the whole buffer changed
    // The cursor moved (reshape false: the caret follows, if it exists), or caretOn or insertMode
    // changed (reshape: the caret is made again in its shape, or destroyed).
    void (*caret)(TextWindowRecord* w, bool reshape);
    void (*pump)(TextWindowRecord* w, bool wait);   // dispatch messages; with wait, block first
    void (*messageBox)(TextWindowRecord* w, const char* text, const char* caption);
};

// The stream view's current output line. Positions written over again with a blank count as
// erased: they are dropped when they end the line, so text the console rubs out never appears.
struct StreamLine {
    std::vector<char> text;
    std::vector<unsigned char> erased;   // parallel to text: 1 where a blank overwrote a character
    size_t index = 0;                    // write position within the line
    size_t emitted = 0;                  // characters already written out (a prompt before input)
};

struct TextWindowRecord {
    int rows = 0, columns = 0;            // size of the screen buffer
    int visibleRows = 0, visibleColumns = 0;
    int cursorX = 1, cursorY = 1;         // cursor column and row, from 1, always inside the grid
    int textColor = 0, backColor = 7;     // colour indices 0 to 7
    int bright = 0;
    std::vector<unsigned char> screenBuffer;   // character plane, then attribute plane
    int caretOn = 1;
    int insertMode = 1;
    int hasFocus = 1;                     // a terminal or stream console always has the keyboard
    int keyQueue[consoleSize::keyQueueEntries] = {};
    int keyCount = 0;
    char lineBuffer[consoleSize::lineLength + 1] = {};
    char history[consoleSize::historyLines][consoleSize::lineLength + 1] = {};
    int readIndex = -1;
    char escapeBuffer[consoleSize::escapeBuffer] = {};
    int escapeLength = 0;
    int inEscape = 0;
    int savedX = 0, savedY = 0;
    int topRow = 0, leftColumn = 0;
    int dragging = 0, selectionShown = 0;
    int selStartX = 0, selStartY = 0, selEndX = 0, selEndY = 0, anchorX = 0, anchorY = 0;
    int editing = 0;
    int editStartX = 0, editStartY = 0;
    char* editLine = nullptr;
    int editCursor = 0, editLength = 0;
    int editCaret = 0;                    // caret state to restore when the editor ends
    int ctrlDown = 0, shiftDown = 0, buttonDown = 0;

    // The window view's own fields: the window, its font and measures, the accelerators its pump
    // applies and what it does on the model's changes (null in the other views).
    void* window = nullptr;
    void* font = nullptr;
    void* accelerators = nullptr;
    int xPos = 0, yPos = 0;
    int charWidth = 0, lineHeight = 0;
    const WindowViewOps* windowOps = nullptr;
    int caretHeight = 0;                  // the window's caret as made; 0 when it has none

    unsigned scrolls = 0;                 // buffer scrolls so far (keeps remembered positions valid)
    ViewKind view = ViewKind::none;
    FILE* in = nullptr;                   // the stream view's input and output
    FILE* out = nullptr;
    std::string* capture = nullptr;       // when set, the stream view's output goes here instead,
                                          // as the console's characters (not encoded)
    StreamLine streamLine;
    // The stream view's encoded bytes not yet written: they go out in one write when this fills
    // and at every flush, so a long output costs no system call per character or per line.
    std::string pendingOut;
    // When set, the stream view's writes go here instead of to out (tests count them).
    void (*writeHook)(TextWindowRecord* w, const char* bytes, size_t count) = nullptr;
    bool inputEnded = false;              // the view's input has reached its end
    // A line read by the stream view, whole, however long: standard input hands it out instead
    // of lineBuffer (which holds its first 160 characters, as the history keeps them).
    std::string pipedLine;
    bool pipedActive = false;
    std::string lastMessage;              // the last message box shown (kept for tests)
};

// ---------------------------------------------------------------- record

// Creates a console record of the given size shown by the given view (stream views read in and
// write out). Tests use it with ViewKind::none to drive the model without any terminal.
TextWindowRecord* consoleCreate(int rows, int columns, ViewKind view, FILE* in = nullptr,
                                FILE* out = nullptr);
void consoleDestroy(TextWindowRecord* w);

inline unsigned char* charCell(TextWindowRecord* w, int x, int y) {
    return &w->screenBuffer[size_t(y - 1) * w->columns + (x - 1)];
}
inline unsigned char* attrCell(TextWindowRecord* w, int x, int y) {
    return &w->screenBuffer[size_t(w->rows) * w->columns + size_t(y - 1) * w->columns + (x - 1)];
}
inline unsigned char currentAttribute(const TextWindowRecord* w) {
    return (unsigned char)(w->backColor * 16 + w->textColor + (w->bright ? 128 : 0));
}

// Interprets one escape sequence collected after the escape character (ending with its first
// letter); returns the position after which the rest of it is ordinary text.
int doEscape(TextWindowRecord* w, const char* sequence);

// ---------------------------------------------------------------- keys and stop

// Appends a key to the queue (the key handler's rule): refused, with the message box
// "Keyboard buffer full", once 1023 keys wait. Returns whether the key was queued.
bool queueKey(TextWindowRecord* w, int code);

// Records a Stop request; safe in a signal handler. The pump runs consoleStopCommand later.
void consoleRequestStop();
bool consoleStopPending();
