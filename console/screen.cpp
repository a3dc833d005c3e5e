// The screen buffer: writing characters, escape sequences, cursor moves, clearing and scrolling.

#include "console/view.h"

#include <cassert>
#include <cstring>

ConsoleWnd hWndText = nullptr;

// ------------------------------------------------ record

TextWindowRecord* consoleCreate(int rows, int columns, ViewKind view, FILE* in, FILE* out) {
    if (rows < 1) rows = consoleSize::defaultRows;
    if (columns < 1) columns = consoleSize::defaultColumns;
    auto* w = new TextWindowRecord;
    w->rows = rows;
    w->columns = columns;
    w->visibleRows = rows;
    w->visibleColumns = columns;
    w->screenBuffer.assign(size_t(2) * rows * columns, ' ');
    std::memset(attrCell(w, 1, 1), plainAttribute, size_t(rows) * columns);
    w->view = view;
    w->in = in;
    w->out = out;
    return w;
}

void consoleDestroy(TextWindowRecord* w) {
    if (w == hWndText) hWndText = nullptr;
    delete w;
}

// ------------------------------------------------ cursor

// Places the cursor, clamped to the grid: every move of the cursor ends here, so no position
// outside the buffer is ever written.
void WinGotoxy(ConsoleWnd w, int x, int y) {
    int oldX = w->cursorX, oldY = w->cursorY;
    w->cursorX = x < 1 ? 1 : x > w->columns ? w->columns : x;
    w->cursorY = y < 1 ? 1 : y > w->rows ? w->rows : y;
    if (w->cursorX != oldX || w->cursorY != oldY) viewMoved(w, oldX, oldY);
    viewCaret(w, false);
}

int WinWherex(ConsoleWnd w) { return w->cursorX; }
int WinWherey(ConsoleWnd w) { return w->cursorY; }

// The terminal's own cursor is the caret: the views show it (in its shape) when they flush.
int WinSetcursor(ConsoleWnd w, int flag) {
    int previous = w->caretOn;
    w->caretOn = flag;
    viewCaret(w, true);
    return previous;
}

int WinSetinsert(ConsoleWnd w, int mode) {
    int previous = w->insertMode;
    w->insertMode = mode;
    viewCaret(w, true);
    return previous;
}

// Moves the cursor by count cells in reading order; back never beyond column 1 of row 1.
void moveCursor(ConsoleWnd w, int count) {
    int x = w->cursorX, y = w->cursorY;
    for (; count < 0; ++count) {
        if (x > 1) --x;
        else if (y > 1) { x = w->columns; --y; }
    }
    if (count > 0) {
        long offset = long(x - 1) + count;
        y += int(offset / w->columns);
        x = int(offset % w->columns) + 1;
    }
    WinGotoxy(w, x, y);
}

// ------------------------------------------------ colours

void WinTextcolor(ConsoleWnd w, int colour) {
    if (w) w->textColor = colour & 7;
}
void WinTextbackground(ConsoleWnd w, int colour) {
    if (w) w->backColor = colour & 7;
}
void WinTextbright(ConsoleWnd w, int flag) {
    if (w) w->bright = flag ? 1 : 0;
}

// ------------------------------------------------ scrolling and clearing

// Advances to the next row after cursorY grew; past the last row the buffer scrolls up one row,
// its new last row blank in the current attribute, and the edited line moves up with the text.
static void lineAdvance(ConsoleWnd w) {
    viewAdvanced(w);
    if (w->cursorY <= w->rows) return;
    size_t plane = size_t(w->rows) * w->columns;
    size_t kept = plane - w->columns;
    unsigned char* chars = w->screenBuffer.data();
    unsigned char* attrs = chars + plane;
    std::memmove(chars, chars + w->columns, kept);
    std::memset(chars + kept, ' ', w->columns);
    std::memmove(attrs, attrs + w->columns, kept);
    std::memset(attrs + kept, currentAttribute(w), w->columns);
    --w->editStartY;
    ++w->scrolls;
    w->cursorY = w->rows;
    viewScrolled(w);
}

void WinClrscr(ConsoleWnd w) {
    size_t plane = size_t(w->rows) * w->columns;
    std::memset(w->screenBuffer.data(), ' ', plane);
    std::memset(w->screenBuffer.data() + plane, plainAttribute, plane);
    w->cursorX = w->cursorY = 1;
    viewCleared(w);
}

// Blanks the cells from the cursor to the end of its row in the current attribute; the cursor
// stays where it is.
void WinClreol(ConsoleWnd w) {
    unsigned char attr = currentAttribute(w);
    int count = w->columns - w->cursorX + 1;
    std::memset(charCell(w, w->cursorX, w->cursorY), ' ', count);
    std::memset(attrCell(w, w->cursorX, w->cursorY), attr, count);
    viewClearedToEol(w, attr);
}

// ------------------------------------------------ escape sequences

// ANSI colour numbers 0 to 7 (black, red, green, yellow, blue, magenta, cyan, white) as the
// console's colour indices.
static const int ansiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

static void graphicRendition(ConsoleWnd w, int p) {
    if (p == 0) { w->textColor = 0; w->backColor = 7; w->bright = 0; }
    else if (p == 1 || p == 2) w->bright = 0;
    else if (p == 5 || p == 6) w->bright = 1;
    else if (p == 7) { int t = w->textColor; w->textColor = w->backColor; w->backColor = t; }
    else if (p >= 30 && p <= 37) w->textColor = ansiColour[p - 30];
    else if (p >= 40 && p <= 47) w->backColor = ansiColour[p - 40];
}

// Interprets one collected escape sequence (the text after the escape character, ending with its
// first letter). Returns the position in seq after which the rest is ordinary text.
int doEscape(ConsoleWnd w, const char* seq) {
    if (seq[0] != '[') {
        WinPutchar(w, 23);
        return 0;
    }
    constexpr int maxParams = consoleSize::escapeParameters;
    int param[maxParams];
    bool given[maxParams] = {};
    int count = 0;
    int i = 1;
    // Parameters are digit runs separated by ";"; an empty one is missing. No digit and no ";"
    // after the bracket: no parameters at all.
    if ((seq[i] >= '0' && seq[i] <= '9') || seq[i] == ';') {
        for (;;) {
            bool digits = false;
            long value = 0;
            while (seq[i] >= '0' && seq[i] <= '9') {
                if (value < 100000) value = value * 10 + (seq[i] - '0');
                digits = true;
                ++i;
            }
            if (count < maxParams) {
                given[count] = digits;
                param[count] = int(value);
            }
            ++count;
            if (seq[i] != ';') break;
            ++i;
        }
    }
    if (count > maxParams) count = maxParams;
    int final = (unsigned char)seq[i];
    if (seq[i + 1] != '\0') return int(std::strlen(seq)) - 1;   // a private or unknown sequence: nothing
    int missing = (final == 'J' || final == 'm') ? 0 : 1;
    auto P = [&](int k) { return k < count && given[k] ? param[k] : missing; };
    switch (final) {
    case 'A': WinGotoxy(w, w->cursorX, w->cursorY - P(0)); break;
    case 'B': WinGotoxy(w, w->cursorX, w->cursorY + P(0)); break;
    case 'C': WinGotoxy(w, w->cursorX + P(0), w->cursorY); break;
    case 'D': WinGotoxy(w, w->cursorX - P(0), w->cursorY); break;
    case 'H':
    case 'f': WinGotoxy(w, P(1), P(0)); break;
    case 'J':
        if (P(0) == 2) WinClrscr(w);
        break;
    case 'K': WinClreol(w); break;
    case 'R':
        WinGotoxy(w, P(1), P(0));
        w->savedX = w->cursorX;
        w->savedY = w->cursorY;
        break;
    case 's':
        w->savedX = w->cursorX;
        w->savedY = w->cursorY;
        break;
    case 'u': WinGotoxy(w, w->savedX, w->savedY); break;   // (0, 0) before any "s": clamped home
    case 'm':
        if (count == 0) graphicRendition(w, 0);
        for (int k = 0; k < count; ++k) graphicRendition(w, P(k));
        break;
    default: break;
    }
    return i;
}

static bool isLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Adds a character to the escape sequence being collected; a letter ends and interprets it.
// A sequence that fills the buffer without ending is dropped and shown as ordinary text.
static void collectEscape(ConsoleWnd w, unsigned char c) {
    constexpr int capacity = consoleSize::escapeBuffer - 1;   // one place for the terminator
    w->escapeBuffer[w->escapeLength++] = char(c);
    if (isLetter(c)) {
        w->escapeBuffer[w->escapeLength] = '\0';
        w->escapeLength = 0;
        char seq[consoleSize::escapeBuffer];
        std::memcpy(seq, w->escapeBuffer, sizeof seq);
        w->inEscape = 0;
        int stop = doEscape(w, seq);
        if (seq[stop] != '\0' && seq[stop + 1] != '\0') WinPuts(w, seq + stop + 1);
        return;
    }
    if (w->escapeLength < capacity) return;
    char seq[consoleSize::escapeBuffer];
    std::memcpy(seq, w->escapeBuffer, capacity);
    seq[capacity] = '\0';
    w->escapeLength = 0;
    w->inEscape = 0;
    WinPutchar(w, 23);
    for (int k = 0; k < capacity; ++k)
        WinPutchar(w, seq[k] == 27 ? 23 : (unsigned char)seq[k]);
}

// ------------------------------------------------ writing

// Stores one character at the cursor and advances; the last column goes on to the next row.
static inline void putCell(ConsoleWnd w, unsigned char c) {
    assert(w->cursorX >= 1 && w->cursorX <= w->columns && w->cursorY >= 1 && w->cursorY <= w->rows);
    unsigned char attr = currentAttribute(w);
    *charCell(w, w->cursorX, w->cursorY) = c;
    *attrCell(w, w->cursorX, w->cursorY) = attr;
    viewCell(w, w->cursorX, w->cursorY, c, attr);
    if (++w->cursorX > w->columns) {
        w->cursorX = 1;
        ++w->cursorY;
        lineAdvance(w);
    }
}

int WinPutchar(ConsoleWnd w, int c) {
    unsigned char ch = (unsigned char)c;
    if (!w) {
        std::fputc(ch, stdout);
        return (signed char)ch;
    }
    if (w->inEscape) {
        collectEscape(w, ch);
        return (signed char)ch;
    }
    switch (ch) {
    case 27: w->inEscape = 1; break;
    case 8:
        if (w->cursorX > 1) WinGotoxy(w, w->cursorX - 1, w->cursorY);
        break;
    case 10:
        w->cursorX = 1;
        ++w->cursorY;
        viewNewline(w);
        lineAdvance(w);
        break;
    case 9: WinPuts(w, "        "); break;
    default: putCell(w, ch); break;
    }
    viewCaret(w, false);
    return (signed char)ch;
}

int WinPuts(ConsoleWnd w, const char* s) {
    int n = 0;
    for (; s[n]; ++n) WinPutchar(w, (unsigned char)s[n]);
    return n;
}
