// The text window's rules that need no window: selection runs, copy, paste, cut, clear, keys, sizes.

#include "console/textWindowRules.h"

#include <algorithm>
#include <cassert>
#include <cstring>

// ------------------------------------------------ pop-up menu

const PopupItem textPopupItems[] = {
    {textCommand::evaluate, "&Evaluate"}, {textCommand::info, "&Info"},
    {textCommand::find, "&Find"},         {textCommand::type, "&Type"},
    {0, nullptr},
    {textCommand::cut, "Cu&t"},           {textCommand::copy, "&Copy"},
    {textCommand::paste, "&Paste"},       {textCommand::clear, "C&lear"},
    {0, nullptr},
    {textCommand::loadFile, "&Load file"}, {textCommand::editFile, "E&dit file"},
};
const int textPopupItemCount = int(sizeof textPopupItems / sizeof textPopupItems[0]);

// ------------------------------------------------ cells

static int clampTo(int v, int low, int high) { return v < low ? low : v > high ? high : v; }

// A measure of 0 (a font not measured yet) counts as 1, so no division ever fails.
static int measure(int m) { return m > 0 ? m : 1; }

void pixelToCell(const TextWindowRecord* w, int px, int py, int* x, int* y) {
    *x = clampTo((px - 2) / measure(w->charWidth) + w->leftColumn + 1, 1, w->columns);
    *y = clampTo((py - 2) / measure(w->lineHeight) + w->topRow + 1, 1, w->rows);
}

CellRun paintCellsOf(const TextWindowRecord* w, int left, int top, int right, int bottom) {
    int cw = measure(w->charWidth), lh = measure(w->lineHeight);
    CellRun r;
    r.startY = std::max(1, (top - 2) / lh + w->topRow + 1);
    r.endY = std::min(w->rows, (bottom - 3) / lh + w->topRow + 1);
    r.startX = std::max(1, (left - 2) / cw + w->leftColumn + 1);
    r.endX = std::min(w->columns, (right - 3) / cw + w->leftColumn + 1);
    return r;
}

// The cell at a reading-order offset.
static void cellAt(const TextWindowRecord* w, long offset, int* x, int* y) {
    *x = int(offset % w->columns) + 1;
    *y = int(offset / w->columns) + 1;
}

static CellRun runOf(const TextWindowRecord* w, long from, long to) {
    CellRun r;
    cellAt(w, from, &r.startX, &r.startY);
    cellAt(w, to, &r.endX, &r.endY);
    return r;
}

// ------------------------------------------------ selection

void selectionBegin(TextWindowRecord* w, int x, int y) {
    w->selStartX = w->selEndX = w->anchorX = x;
    w->selStartY = w->selEndY = w->anchorY = y;
    w->dragging = 1;
    w->buttonDown = 1;
}

// The new run always holds the anchor, as the old one does, so each difference is at most one
// run on either side. The anchor alone is never highlighted (a click shows none): the first move
// away highlights it with the cells that join it, a move back onto it repaints the whole run.
SelectionChange selectionDragTo(TextWindowRecord* w, int x, int y) {
    SelectionChange change;
    long anchor = cellOffset(w, w->anchorX, w->anchorY);
    long s = cellOffset(w, w->selStartX, w->selStartY), e = cellOffset(w, w->selEndX, w->selEndY);
    long p = cellOffset(w, x, y);
    long ns = std::min(anchor, p), ne = std::max(anchor, p);
    assert(s <= anchor && anchor <= e);
    if (ns == s && ne == e) return change;
    if (ns == ne) {
        change.repaint.push_back(runOf(w, s, e));
    } else if (s == e) {
        change.highlight.push_back(runOf(w, ns, ne));
    } else {
        if (s < ns) change.repaint.push_back(runOf(w, s, ns - 1));
        if (e > ne) change.repaint.push_back(runOf(w, ne + 1, e));
        if (ns < s) change.highlight.push_back(runOf(w, ns, s - 1));
        if (ne > e) change.highlight.push_back(runOf(w, e + 1, ne));
    }
    cellAt(w, ns, &w->selStartX, &w->selStartY);
    cellAt(w, ne, &w->selEndX, &w->selEndY);
    return change;
}

bool selectionHighlighted(const TextWindowRecord* w, int x, int y) {
    if (!w->dragging && !w->selectionShown) return false;
    long s = cellOffset(w, w->selStartX, w->selStartY), e = cellOffset(w, w->selEndX, w->selEndY);
    long k = cellOffset(w, x, y);
    return s < e && s <= k && k <= e;
}

DragPointer dragPointer(int px, int py, int clientWidth, int clientHeight) {
    DragPointer d{px, py, 0};
    if (d.x > clientWidth - 4) d.x = clientWidth - 4;
    if (d.x < 0) d.x = 0;
    if (py < 0) {
        d.scroll = -1;
        d.y = 1;
    } else if (py > clientHeight - 4) {
        d.scroll = 1;
        d.y = clientHeight - 5;
    }
    return d;
}

int releaseEditIndex(const TextWindowRecord* w, int x, int y) {
    if (!w->editing) return -1;
    long index = cellOffset(w, x, y) - cellOffset(w, w->editStartX, w->editStartY);
    return index >= 0 && index <= w->editLength ? int(index) : -1;
}

bool selectionInEditLine(const TextWindowRecord* w) {
    if (!w->selectionShown || !w->editing) return false;
    long first = cellOffset(w, w->editStartX, w->editStartY);
    return first <= cellOffset(w, w->selStartX, w->selStartY) &&
           cellOffset(w, w->selEndX, w->selEndY) <= first + w->editLength - 1;
}

void selectionRows(const TextWindowRecord* w, int* firstVisibleRow, int* lastVisibleRow) {
    *firstVisibleRow = w->selStartY - w->topRow - 1;
    *lastVisibleRow = w->selEndY - w->topRow - 1;
}

// ------------------------------------------------ copy

static const unsigned char* characterPlane(const TextWindowRecord* w) { return w->screenBuffer.data(); }

size_t selectionCopyBytes(const TextWindowRecord* w) {
    long n = cellOffset(w, w->selEndX, w->selEndY) - cellOffset(w, w->selStartX, w->selStartY) + 1;
    return size_t(n) + 2 * size_t(w->selEndY - w->selStartY) + 1;
}

std::string selectionCopyText(const TextWindowRecord* w) {
    std::string text;
    const unsigned char* chars = characterPlane(w);
    long from = cellOffset(w, w->selStartX, w->selStartY), to = cellOffset(w, w->selEndX, w->selEndY);
    size_t rowStart = 0;
    for (long k = from; k <= to; ++k) {
        text.push_back(char(chars[k]));
        if ((k + 1) % w->columns == 0 && k < to) {
            while (text.size() > rowStart && text.back() == ' ') text.pop_back();
            text += "\r\n";
            rowStart = text.size();
        }
    }
    return text;
}

bool selectedCharacters(const TextWindowRecord* w, char* buffer) {
    if (!w->selectionShown) return false;
    constexpr long limit = consoleSize::keyQueueLimit;   // 1023 characters and the terminator
    const unsigned char* chars = characterPlane(w);
    long from = cellOffset(w, w->selStartX, w->selStartY), to = cellOffset(w, w->selEndX, w->selEndY);
    long n = std::min(to - from + 1, limit);
    std::memcpy(buffer, chars + from, size_t(n));
    buffer[n] = '\0';
    return true;
}

// ------------------------------------------------ paste, cut, clear

// The clipboard's text as the line takes it: each line break (CR LF, CR or LF) one blank, every
// other control character but tab a blank.
static std::string pasteable(const char* text) {
    std::string out;
    for (const char* p = text; *p; ++p) {
        unsigned char c = (unsigned char)*p;
        if (c == '\r' && p[1] == '\n') ++p;
        out.push_back(c < 32 && c != '\t' ? ' ' : c == 127 ? ' ' : char(c));
    }
    return out;
}

// The line on the screen is printed again from its start; the screen cursor and editCursor end
// at index.
static void reprintLine(TextWindowRecord* w, int oldLength, int index) {
    moveCursor(w, -w->editCursor);
    int length = int(std::strlen(w->editLine));
    WinPuts(w, w->editLine);
    int printed = length;
    for (; printed < oldLength; ++printed) WinPutchar(w, ' ');
    moveCursor(w, index - printed);
    w->editCursor = index;
    w->editLength = length;
}

// Inserting at the cursor and overwriting the line's end when it would grow past 160 come to
// the same thing: the line is what it was with the text put in at the cursor, cut to 160.
void pasteIntoLine(TextWindowRecord* w, const char* text) {
    if (!w->editing || !w->editLine) return;
    constexpr size_t limit = consoleSize::lineLength;
    std::string pasted = pasteable(text);
    std::string line(w->editLine, size_t(w->editLength));
    size_t at = size_t(std::clamp(w->editCursor, 0, w->editLength));
    line.insert(at, pasted);
    if (line.size() > limit) line.resize(limit);
    std::memcpy(w->editLine, line.c_str(), line.size() + 1);
    reprintLine(w, 0, int(at));
}

bool removeSelectionFromLine(TextWindowRecord* w) {
    if (!selectionInEditLine(w)) return false;
    long first = cellOffset(w, w->editStartX, w->editStartY);
    int a = int(cellOffset(w, w->selStartX, w->selStartY) - first);
    int b = int(cellOffset(w, w->selEndX, w->selEndY) - first);
    int removed = b - a + 1;
    int oldLength = w->editLength;
    std::memmove(w->editLine + a, w->editLine + b + 1, size_t(oldLength - b));   // terminator too
    int cursor = w->editCursor;
    if (cursor > a) cursor = std::max(a, cursor - removed);
    reprintLine(w, oldLength, cursor);
    return true;
}

// ------------------------------------------------ keys

KeyDownAction keyDownRule(TextWindowRecord* w, int code, bool extended) {
    if (code == virtualKey::cancel && extended) {
        w->ctrlDown = 0;
        return KeyDownAction::stop;
    }
    if (code == virtualKey::control) {
        w->ctrlDown = 1;
        return KeyDownAction::modifier;
    }
    if (code == virtualKey::shift) {
        w->shiftDown = 1;
        return KeyDownAction::modifier;
    }
    static const int resent[] = {virtualKey::up,  virtualKey::down,   virtualKey::left,
                                 virtualKey::right, virtualKey::del,  virtualKey::insert,
                                 virtualKey::home, virtualKey::end};
    if (extended)
        for (int k : resent)
            if (code == k) return KeyDownAction::resend;
    return KeyDownAction::translate;
}

// Only the re-sent Insert and Delete carry the extended flag with codes 45 and 46; a typed "-"
// or "." never does, so it is queued whatever the modifier flags say.
CharAction charRule(const TextWindowRecord* w, int c, bool extended) {
    c &= 0xFF;
    if (extended && c == virtualKey::insert) {
        if (w->ctrlDown) return CharAction::copy;
        if (w->shiftDown) return CharAction::paste;
    }
    if (extended && c == virtualKey::del) {
        if (w->ctrlDown) return CharAction::clear;
        if (w->shiftDown) return CharAction::cut;
    }
    return CharAction::queue;
}

// ------------------------------------------------ sizes and scrolling

int verticalMaximum(const TextWindowRecord* w) { return std::max(0, w->rows - w->visibleRows); }
int horizontalMaximum(const TextWindowRecord* w) {
    return std::max(0, w->columns - w->visibleColumns);
}

// A client area smaller than its margin shows no whole cell; the ranges then cover the whole
// buffer and never go below 0, so no offset points before the buffer.
ScrollLayout sizeRule(TextWindowRecord* w, unsigned clientWidth, unsigned clientHeight) {
    ScrollLayout layout{0, 0, false};
    if (w->lineHeight > 0) w->visibleRows = clientHeight >= 2 ? int((clientHeight - 2) / unsigned(w->lineHeight)) : 0;
    if (w->charWidth > 0) w->visibleColumns = clientWidth >= 2 ? int((clientWidth - 2) / unsigned(w->charWidth)) : 0;
    if (w->visibleColumns < w->columns) {
        layout.horizontalMax = w->columns - w->visibleColumns;
        if (w->leftColumn > layout.horizontalMax) {
            w->leftColumn = layout.horizontalMax;
            layout.caretMoved = true;
        }
    } else {
        layout.horizontalMax = 0;
        w->leftColumn = 0;
        layout.caretMoved = true;
    }
    layout.verticalMax = verticalMaximum(w);
    if (layout.verticalMax < w->topRow) {
        w->topRow = layout.verticalMax;
        layout.caretMoved = true;
    }
    return layout;
}

int scrollRule(ScrollCode code, int offset, int maximum, int thumb) {
    switch (code) {
    case ScrollCode::lineUp:
    case ScrollCode::pageUp: return offset > 0 ? offset - 1 : -1;
    case ScrollCode::lineDown:
    case ScrollCode::pageDown: return offset < maximum ? offset + 1 : -1;
    case ScrollCode::thumbPosition: return std::clamp(thumb, 0, std::max(0, maximum));
    case ScrollCode::other: return -1;
    }
    return -1;
}
