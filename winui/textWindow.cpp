// The text window: the console model painted, scrolled, selected and typed into in a Win32 window.

#include "winui/textWindow.h"

#include "console/view.h"

#include <cstring>
#include <exception>
#include <new>
#include <string>

// ------------------------------------------------ errors inside callbacks

static std::exception_ptr callbackError;

void rememberCallbackError() {
    // Works only inside a catch handler, where current_exception is set. The first error wins:
    // later ones are dropped until rethrowCallbackError has taken it out.
    if (!callbackError) callbackError = std::current_exception();
}

void rethrowCallbackError() {
    if (!callbackError) return;
    // The shared slot is emptied before the throw, because nothing after rethrow_exception runs;
    // otherwise the same error would come up again at the next message and block new ones.
    std::exception_ptr e = callbackError;
    callbackError = nullptr;
    std::rethrow_exception(e);
}

// ------------------------------------------------ replaceable services

static int systemMessageBox(HWND owner, const char* text, const char* caption, UINT style) {
    return MessageBoxA(owner, text, caption, style);
}
static void systemBeep() { MessageBeep(0); }

int (*textWindowMessageBox)(HWND, const char*, const char*, UINT) = systemMessageBox;
void (*textWindowBeep)() = systemBeep;

// ------------------------------------------------ drawing

namespace {

struct Rgb {
    unsigned char r, g, b;
};
// Both tables share one index: bit 0 adds blue, bit 1 green and bit 2 red, so 5 is red with blue.
// Entries 0 and 7 are the same in both tables, so brightness changes only colours 1 to 6.
const Rgb normalPalette[8] = {{0, 0, 0},     {0, 0, 175},   {0, 175, 0},   {0, 175, 175},
                              {175, 0, 0},   {175, 0, 175}, {175, 175, 0}, {255, 255, 255}};
const Rgb brightPalette[8] = {{0, 0, 0},     {0, 0, 255},   {0, 255, 0},   {0, 255, 255},
                              {255, 0, 0},   {255, 0, 255}, {255, 255, 0}, {255, 255, 255}};

COLORREF colourOf(int index, bool bright) {
    const Rgb& c = (bright ? brightPalette : normalPalette)[index & 7];
    return RGB(c.r, c.g, c.b);
}

HWND windowOf(TextWindowRecord* w) { return static_cast<HWND>(w->window); }

// A device context with the window's font selected, given back when it goes.
struct WindowDC {
    // Members are initialised in the order they are declared, and dc is obtained from window, so
    // window must stay first.
    HWND window;
    HDC dc;
    HGDIOBJ savedFont;
    explicit WindowDC(TextWindowRecord* w) : window(windowOf(w)), dc(GetDC(window)) {
        savedFont = SelectObject(dc, static_cast<HFONT>(w->font));
    }
    ~WindowDC() {
        // The old font goes back before the release, so that the window's font is no longer
        // selected in a context that has been given up.
        SelectObject(dc, savedFont);
        ReleaseDC(window, dc);
    }
};

// Draws count characters in one attribute at a cell of the visible part (column and row from 1).
void drawCells(TextWindowRecord* w, HDC dc, int column, int row, const unsigned char* chars,
               int count, unsigned char attr) {
    // Bit 7 brightens text and background together, bits 0 to 2 give the text colour and bits 4 to
    // 6 the background; bit 3 has no effect. For example 0x94 is bright red (4) on bright blue
    // (1).
    bool bright = (attr & 0x80) != 0;
    SetTextColor(dc, colourOf(attr & 7, bright));
    SetBkColor(dc, colourOf((attr >> 4) & 7, bright));
    SetBkMode(dc, OPAQUE);
    // The 2 is the margin left of and above the grid, which the caret, scrolling and selection
    // code repeat. With cells 8 pixels wide, column 3 starts at 2 * 8 + 2 = 18.
    TextOutA(dc, (column - 1) * w->charWidth + 2, (row - 1) * w->lineHeight + 2,
             reinterpret_cast<const char*>(chars), count);
}

unsigned char shownAttribute(TextWindowRecord* w, int x, int y) {
    // The highlight is worked out at drawing time and the stored attribute is left alone, so
    // clearing a selection needs only a repaint.
    return selectionHighlighted(w, x, y) ? selectionAttribute : *attrCell(w, x, y);
}

// Redraws a rectangle of cells, one drawing call for each run of equal attributes in a row.
void paintCells(TextWindowRecord* w, HDC dc, int x1, int y1, int x2, int y2) {
    // Callers may pass cells beyond the buffer; clamping keeps the cell lookups inside it. A
    // rectangle wholly outside ends up with its start after its end, and the loops draw nothing.
    if (x1 < 1) x1 = 1;
    if (y1 < 1) y1 = 1;
    if (x2 > w->columns) x2 = w->columns;
    if (y2 > w->rows) y2 = w->rows;
    for (int y = y1; y <= y2; ++y) {
        int x = x1;
        while (x <= x2) {
            unsigned char attr = shownAttribute(w, x, y);
            // A run starts with one cell already counted, so x advances on each pass and the loop
            // ends.
            int end = x + 1;
            while (end <= x2 && shownAttribute(w, end, y) == attr) ++end;
            // The single pointer stands for end - x characters, so a row's characters must lie
            // next to each other in memory. Subtracting the offsets turns buffer cells into
            // visible ones: with leftColumn 10, buffer column 11 is drawn at column 1.
            drawCells(w, dc, x - w->leftColumn, y - w->topRow, charCell(w, x, y), end - x, attr);
            x = end;
        }
    }
}

// Redraws a run of cells in reading order as the selection now shows them.
void paintRange(TextWindowRecord* w, const CellRun& run) {
    // A run from column 70 of row 2 to column 5 of row 4 becomes three pieces: row 2 from 70 to
    // the last column, row 3 whole, and row 4 from 1 to 5.
    WindowDC dc(w);
    for (int y = run.startY; y <= run.endY; ++y)
        paintCells(w, dc.dc, y == run.startY ? run.startX : 1, y, y == run.endY ? run.endX : w->columns, y);
}

// ------------------------------------------------ caret

void hideCaretWhile(TextWindowRecord* w, bool hide) {
    // A nonzero caretHeight means that this window's caret exists. Windows counts HideCaret calls,
    // so each call with true needs one with false after it, or the caret stays invisible.
    if (!w->caretHeight) return;
    if (hide) HideCaret(windowOf(w));
    else ShowCaret(windowOf(w));
}

void placeCaret(TextWindowRecord* w) {
    if (!w->caretHeight) return;
    // With 8 by 16 cells, an unscrolled view and the cursor at column 3, row 2, the caret goes to
    // (18, 18) in insert mode and to (18, 26) in overwrite mode, half a line lower.
    int x = (w->cursorX - 1 - w->leftColumn) * w->charWidth + 2;
    int y = (w->cursorY - 1 - w->topRow) * w->lineHeight + 2 + (w->insertMode ? 0 : w->lineHeight / 2);
    SetCaretPos(x, y);
}

// The caret exists while it is wanted and the window has the focus: a full cell in insert mode,
// the lower half in overwrite mode.
void caretChanged(TextWindowRecord* w, bool reshape) {
    HWND window = windowOf(w);
    if (reshape) {
        int height = w->insertMode ? w->lineHeight : w->lineHeight / 2;
        // Windows cannot resize an existing caret, so a changed height means destroying and
        // recreating it. Clearing caretHeight lets the next test create the new one in the same
        // call.
        if (w->caretHeight && (!w->caretOn || !w->hasFocus || w->caretHeight != height)) {
            DestroyCaret();
            w->caretHeight = 0;
        }
        // The height is 0 until CreateTextWindow has stored the font's measurements, and no caret
        // is made before then. A new caret starts hidden, hence the ShowCaret after it is placed.
        if (w->caretOn && w->hasFocus && !w->caretHeight && height > 0) {
            CreateCaret(window, nullptr, w->charWidth, height);
            w->caretHeight = height;
            placeCaret(w);
            ShowCaret(window);
            return;
        }
    }
    placeCaret(w);
}

// ------------------------------------------------ what the model tells the window

void viewCellDrawn(TextWindowRecord* w, int x, int y, unsigned char ch, unsigned char attr) {
    // Drawing over a visible caret would leave stray pixels when it next blinks. The inner block
    // gives the device context back before the caret is shown again.
    hideCaretWhile(w, true);
    {
        WindowDC dc(w);
        // A cell written while it is selected keeps the highlight on screen instead of the
        // attribute passed in.
        if (selectionHighlighted(w, x, y)) attr = selectionAttribute;
        drawCells(w, dc.dc, x - w->leftColumn, y - w->topRow, &ch, 1, attr);
    }
    hideCaretWhile(w, false);
}

// The view follows the cursor down.
void viewCursorAdvanced(TextWindowRecord* w) {
    // With 25 visible rows and topRow 0, a cursor on row 26 scrolls by one line. SendMessageA
    // returns after scroll has handled it, so topRow is up to date for the drawing that follows.
    if (w->cursorY - w->topRow > w->visibleRows)
        SendMessageA(windowOf(w), WM_VSCROLL, SB_LINEDOWN, 0);
}

// The buffer moved up one row: so do the pixels below the top margin; the uncovered strip is
// painted from the buffer.
void viewBufferScrolled(TextWindowRecord* w) {
    HWND window = windowOf(w);
    RECT client;
    GetClientRect(window, &client);
    client.top = 2;
    ScrollWindowEx(window, 0, -w->lineHeight, &client, &client, nullptr, nullptr, SW_INVALIDATE);
    // Painting at once keeps screen and buffer in step; a pending repaint could otherwise be moved
    // along by the next scroll.
    UpdateWindow(window);
}

void viewBufferCleared(TextWindowRecord* w) {
    InvalidateRect(windowOf(w), nullptr, FALSE);
    UpdateWindow(windowOf(w));
}

void viewMessageBox(TextWindowRecord*, const char* text, const char* caption) {
    textWindowMessageBox(GetFocus(), text, caption ? caption : "", MB_OK | MB_ICONWARNING);
}

// The entries are matched by position, so their order must follow the members of WindowViewOps.
const WindowViewOps windowOps = {viewCellDrawn,    viewCursorAdvanced, viewBufferScrolled,
                                 viewBufferCleared, caretChanged,      textWindowPump,
                                 viewMessageBox};

// ------------------------------------------------ selection

void hideSelection(TextWindowRecord* w) {
    if (!w->selectionShown) return;
    w->selectionShown = 0;   // first, so that the repaint draws the cells plainly
    HWND window = windowOf(w);
    RECT client;
    GetClientRect(window, &client);
    // No text is drawn in the top margin, so it has to be erased (TRUE). The band of cells below
    // is repainted with opaque text and can skip erasing, which avoids flicker.
    RECT margin = {0, 0, client.right, 2};
    InvalidateRect(window, &margin, TRUE);
    int first, last;
    selectionRows(w, &first, &last);
    // first and last count visible rows from 0. Rows 2 to 3 with 16-pixel lines give a band from 2
    // * 16 + 2 = 34 to 4 * 16 + 2 = 66.
    RECT band = {2 - w->leftColumn * w->charWidth, first * w->lineHeight + 2,
                 2 + (w->columns - w->leftColumn) * w->charWidth, (last + 1) * w->lineHeight + 2};
    InvalidateRect(window, &band, FALSE);
    UpdateWindow(window);
}

// Whether the pointer (client coordinates) is still past the edge the drag scrolled over.
bool stillOutside(HWND window, int scroll) {
    POINT p;
    GetCursorPos(&p);
    ScreenToClient(window, &p);
    RECT client;
    GetClientRect(window, &client);
    return scroll < 0 ? p.y < 0 : p.y > client.bottom - 4;
}

bool leftButtonHeld() {
    // GetAsyncKeyState reports the physical buttons, so when the user has swapped them the logical
    // left button is the right one.
    int button = GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
    return (GetAsyncKeyState(button) & 0x8000) != 0;
}

void mouseMove(TextWindowRecord* w, int px, int py) {
    HWND window = windowOf(w);
    RECT client;
    GetClientRect(window, &client);
    DragPointer d = dragPointer(px, py, client.right, client.bottom);
    if (d.scroll) {
        // The scroll is finished before the cell is looked up below, so the selection extends to
        // the row that is now under the pointer.
        SendMessageA(window, WM_VSCROLL, d.scroll < 0 ? SB_LINEUP : SB_LINEDOWN, 0);
        // Scrolling goes on while the button is held outside, until the view reaches its end;
        // a button released outside the window ends it too.
        bool more = d.scroll < 0 ? w->topRow > 0 : w->topRow < verticalMaximum(w);
        if (more && w->buttonDown && leftButtonHeld() && stillOutside(window, d.scroll)) {
            POINT p;
            GetCursorPos(&p);
            ScreenToClient(window, &p);
            // Posting one more move instead of looping keeps the scroll going while the mouse
            // stands still, yet lets the pump handle other messages, such as the button's release,
            // in between.
            PostMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        }
    }
    int x, y;
    pixelToCell(w, d.x, d.y, &x, &y);
    SelectionChange change = selectionDragTo(w, x, y);
    hideCaretWhile(w, true);
    // selectionDragTo has already updated the selection, and paintRange asks for each cell's
    // present state; that is why one routine serves both the cells that lose the highlight and
    // those that gain it.
    for (const CellRun& r : change.repaint) paintRange(w, r);
    for (const CellRun& r : change.highlight) paintRange(w, r);
    hideCaretWhile(w, false);
}

void buttonDown(TextWindowRecord* w, int px, int py) {
    // The old selection must be hidden while its bounds are still in the record, since the repaint
    // band is computed from them; selectionBegin comes after.
    hideSelection(w);
    SetCapture(windowOf(w));
    // The caret is switched off for the drag, and its former state is kept in caretOn, which
    // buttonUp hands to WinSetcursor to bring it back.
    int previous = WinSetcursor(w, 0);
    w->caretOn = previous;
    int x, y;
    pixelToCell(w, px, py, &x, &y);
    selectionBegin(w, x, y);
}

void buttonUp(TextWindowRecord* w, int px, int py) {
    w->buttonDown = 0;
    if (w->dragging) {
        w->dragging = 0;
        w->selectionShown = 1;
        ReleaseCapture();
        WinSetcursor(w, w->caretOn);
    }
    int x, y;
    pixelToCell(w, px, py, &x, &y);
    int index = releaseEditIndex(w, x, y);
    if (index >= 0) {
        // moveCursor takes a signed distance, so it must run before editCursor changes: going from
        // index 5 to 2 passes -3. A negative index from releaseEditIndex leaves the cursor where
        // it is.
        moveCursor(w, index - w->editCursor);
        w->editCursor = index;
    }
}

// ------------------------------------------------ clipboard

// Puts the selection's text on the clipboard. When the clipboard cannot be opened the block is
// freed, the selection stays and the user hears it; false then, and when no block could be had.
bool copySelection(TextWindowRecord* w, bool hide) {
    if (!w->selectionShown) return false;
    std::string text = selectionCopyText(w);
    size_t bytes = selectionCopyBytes(w);
    if (bytes < text.size() + 1) bytes = text.size() + 1;
    // The clipboard takes only movable memory. The size was raised to at least the text plus its
    // terminator, so the copy below fits.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!block) return false;
    char* p = static_cast<char*>(GlobalLock(block));
    if (!p) {
        GlobalFree(block);
        return false;
    }
    std::memcpy(p, text.c_str(), text.size() + 1);
    GlobalUnlock(block);
    if (!OpenClipboard(windowOf(w))) {
        GlobalFree(block);
        textWindowBeep();
        return false;
    }
    EmptyClipboard();
    // Once SetClipboardData succeeds the system owns the block, and freeing it here would corrupt
    // the clipboard; only a refused block is still ours.
    if (!SetClipboardData(CF_TEXT, block)) GlobalFree(block);
    CloseClipboard();
    if (hide) hideSelection(w);
    return true;
}

// The clipboard's text (the text or the OEM text format), read within the block's size: a block
// without a terminator is not read past its end. False when the clipboard cannot be opened.
bool clipboardText(HWND window, std::string& text) {
    if (!OpenClipboard(window)) return false;
    HANDLE data = GetClipboardData(CF_TEXT);
    if (!data) data = GetClipboardData(CF_OEMTEXT);
    if (data) {
        const char* p = static_cast<const char*>(GlobalLock(data));
        if (p) {
            size_t size = GlobalSize(data);
            // The text is copied out while the clipboard is open, because the handle belongs to
            // the clipboard: it is unlocked but not freed. With neither format present the text is
            // left as it was and the result is still true.
            text.assign(p, strnlen(p, size));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return true;
}

void paste(TextWindowRecord* w) {
    if (!w->editing) return;
    std::string text;
    if (!clipboardText(windowOf(w), text)) return;
    pasteIntoLine(w, text.c_str());
}

// Cut copies first; when the copy fails the line keeps its text (nothing is lost).
void cutOrClear(TextWindowRecord* w, bool cut) {
    if (!selectionInEditLine(w)) return;
    // The copy is told not to hide the selection, since removeSelectionFromLine still needs it;
    // hiding comes last.
    if (cut && !copySelection(w, false)) return;
    removeSelectionFromLine(w);
    hideSelection(w);
}

int canPaste(HWND window) {
    if (!OpenClipboard(window)) return 0;
    int offers = IsClipboardFormatAvailable(CF_TEXT) || IsClipboardFormatAvailable(CF_OEMTEXT);
    CloseClipboard();
    return offers ? 1 : 0;
}

// ------------------------------------------------ scrolling

ScrollCode scrollCodeOf(WPARAM wParam) {
    switch (LOWORD(wParam)) {
    case SB_LINEUP: return ScrollCode::lineUp;
    case SB_LINEDOWN: return ScrollCode::lineDown;
    case SB_PAGEUP: return ScrollCode::pageUp;
    case SB_PAGEDOWN: return ScrollCode::pageDown;
    case SB_THUMBPOSITION: return ScrollCode::thumbPosition;
    // Thumb tracking ends up here too, so the view does not follow a thumb being dragged; it jumps
    // when the thumb is let go and SB_THUMBPOSITION arrives.
    default: return ScrollCode::other;
    }
}

// One rule for both bars: a line or a page moves one cell and scrolls the pixels after the
// margin; the thumb repaints everything.
void scroll(TextWindowRecord* w, bool vertical, WPARAM wParam) {
    HWND window = windowOf(w);
    ScrollCode code = scrollCodeOf(wParam);
    // A reference, so that the assignment below changes the record's topRow or leftColumn itself,
    // which all the drawing code reads.
    int& offset = vertical ? w->topRow : w->leftColumn;
    int maximum = vertical ? verticalMaximum(w) : horizontalMaximum(w);
    int step = vertical ? w->lineHeight : w->charWidth;
    int next = scrollRule(code, offset, maximum, short(HIWORD(wParam)));
    if (code == ScrollCode::other) return;
    // A negative result means no move. The offset is stored before anything is invalidated,
    // because the repaint reads it.
    if (next >= 0 && next != offset) {
        int delta = next - offset;
        offset = next;
        SetScrollPos(window, vertical ? SB_VERT : SB_HORZ, offset, TRUE);
        RECT client;
        GetClientRect(window, &client);
        if (code == ScrollCode::thumbPosition) {
            InvalidateRect(window, nullptr, TRUE);
        } else {
            RECT area = client;
            (vertical ? area.top : area.left) = 2;
            ScrollWindowEx(window, vertical ? 0 : -delta * step, vertical ? -delta * step : 0, &area,
                           &area, nullptr, nullptr, SW_INVALIDATE);
            // Scrolling back uncovers the first cells. With 16-pixel lines the strip reaches from
            // 0 to 18, the margin and one row.
            if (delta < 0) {
                RECT strip = client;
                (vertical ? strip.bottom : strip.right) = step + 2;
                InvalidateRect(window, &strip, FALSE);
            }
        }
    }
    UpdateWindow(window);
    // The caret only: while a line advances the cursor stands one row past the grid for a
    // moment, and placing the cursor itself would clamp it back and keep the buffer from scrolling.
    caretChanged(w, false);
}

void resized(TextWindowRecord* w, unsigned width, unsigned height) {
    HWND window = windowOf(w);
    ScrollLayout layout = sizeRule(w, width, height);
    // The ranges are set without redrawing and the positions with it, so each bar is drawn once,
    // with both values in place.
    SetScrollRange(window, SB_HORZ, 0, layout.horizontalMax, FALSE);
    SetScrollPos(window, SB_HORZ, w->leftColumn, TRUE);
    SetScrollRange(window, SB_VERT, 0, layout.verticalMax, FALSE);
    SetScrollPos(window, SB_VERT, w->topRow, TRUE);
    if (layout.caretMoved) WinGotoxy(w, w->cursorX, w->cursorY);
}

// ------------------------------------------------ pop-up menu

void popupMenu(TextWindowRecord* w, int px, int py) {
    HWND window = windowOf(w);
    HMENU menu = CreatePopupMenu();
    if (!menu) return;
    for (int i = 0; i < textPopupItemCount; ++i) {
        const PopupItem& item = textPopupItems[i];
        // An entry whose command is 0 becomes a separator.
        if (item.command) AppendMenuA(menu, MF_STRING, UINT_PTR(item.command), item.text);
        else AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    }
    POINT p = {px, py};
    ClientToScreen(window, &p);
    // The parent is given as the owner, so the chosen command arrives there as WM_COMMAND, not in
    // this window. The call returns only when the menu has closed, so the menu can be destroyed
    // right after it.
    TrackPopupMenu(menu, TPM_RIGHTBUTTON, p.x, p.y, 0, GetParent(window), nullptr);
    DestroyMenu(menu);
}

// ------------------------------------------------ keys

LRESULT keyDown(TextWindowRecord* w, WPARAM wParam, LPARAM lParam) {
    HWND window = windowOf(w);
    // Bit 24 marks the extended keys, which tells the separate arrow and editing keys from those
    // on the numeric keypad.
    bool extended = (lParam >> 24) & 1;
    switch (keyDownRule(w, int(wParam), extended)) {
    case KeyDownAction::stop:
        PostMessageA(GetParent(window), WM_COMMAND, textCommand::stop, 0);
        textWindowBeep();
        return 0;
    case KeyDownAction::modifier: return 0;
    case KeyDownAction::resend:
        // The key code travels in place of a character with lParam unchanged, so character() still
        // sees the extended bit and can tell such a key from a typed letter.
        SendMessageA(window, WM_CHAR, wParam, lParam);
        return 0;
    case KeyDownAction::translate: return 1;
    }
    return 1;
}

LRESULT character(TextWindowRecord* w, WPARAM wParam, LPARAM lParam) {
    HWND window = windowOf(w);
    bool extended = (lParam >> 24) & 1;
    int c = int(wParam & 0xFF);
    switch (charRule(w, c, extended)) {
    // The editing keys go through the same messages that other windows can send, so keyboard and
    // menu commands share one path.
    case CharAction::copy: SendMessageA(window, WM_COPY, 0, 0); return 0;
    case CharAction::paste: SendMessageA(window, WM_PASTE, 0, 0); return 0;
    case CharAction::clear: SendMessageA(window, WM_CLEAR, 0, 0); return 0;
    case CharAction::cut: SendMessageA(window, WM_CUT, 0, 0); return 0;
    case CharAction::queue: break;
    }
    hideSelection(w);
    queueKey(w, charKeyCode(c, extended));
    return 1;
}

// ------------------------------------------------ window procedure

struct CreationSize {
    int rows, columns;
};

LRESULT handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    TextWindowRecord* w = textWindowRecord(window);
    if (message == WM_CREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        auto* size = static_cast<const CreationSize*>(create->lpCreateParams);
        if (!size) return -1;
        try {
            w = consoleCreate(size->rows, size->columns, ViewKind::window);
        } catch (const std::bad_alloc&) {
            return -1;   // the creation fails; CreateTextWindow answers null
        }
        w->window = window;
        w->windowOps = &windowOps;
        w->hasFocus = 0;
        w->visibleRows = w->visibleColumns = 0;
        // From here on textWindowRecord finds the record, so its fields are filled in first.
        // Messages that arrive before this, such as WM_NCCREATE, find null and get the default
        // handling.
        SetWindowLongPtrA(window, 0, LONG_PTR(w));
        return 0;
    }
    if (!w) return DefWindowProcA(window, message, wParam, lParam);
    switch (message) {
    case WM_DESTROY:
        if (w->caretHeight) DestroyCaret();
        // The slot is cleared before the record is freed, so that later messages such as
        // WM_NCDESTROY find null and not a dangling pointer.
        SetWindowLongPtrA(window, 0, 0);
        consoleDestroy(w);
        return 1;
    case WM_SIZE: resized(w, LOWORD(lParam), HIWORD(lParam)); return 1;
    case WM_SETFOCUS:
        // Set before WinSetcursor, because caretChanged creates the caret only when hasFocus is
        // set; on losing the focus the same order makes it destroy the caret.
        w->hasFocus = 1;
        WinSetcursor(w, w->caretOn);
        hideSelection(w);
        return 1;
    case WM_KILLFOCUS:
        w->hasFocus = 0;
        WinSetcursor(w, w->caretOn);
        hideSelection(w);
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        if (w->lineHeight == 0) {   // not measured yet: CreateTextWindow paints it afterwards
            // BeginPaint has already marked the area as painted, so leaving early does not bring
            // WM_PAINT back in an endless loop.
            EndPaint(window, &ps);
            return 1;
        }
        HGDIOBJ saved = SelectObject(dc, static_cast<HFONT>(w->font));
        CellRun r = paintCellsOf(w, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right, ps.rcPaint.bottom);
        paintCells(w, dc, r.startX, r.startY, r.endX, r.endY);
        SelectObject(dc, saved);
        EndPaint(window, &ps);
        return 1;
    }
    case WM_KEYDOWN: return keyDown(w, wParam, lParam);
    case WM_KEYUP:
        w->ctrlDown = w->shiftDown = 0;
        return 0;
    case WM_CHAR: return character(w, wParam, lParam);
    case WM_HSCROLL: scroll(w, false, wParam); return 1;
    case WM_VSCROLL: scroll(w, true, wParam); return 1;
    // The coordinates are signed 16-bit values: with the mouse captured, 0xFFFB means 5 pixels
    // left of or above the window, and without the cast it would read as 65531.
    case WM_LBUTTONDOWN: buttonDown(w, short(LOWORD(lParam)), short(HIWORD(lParam))); return 1;
    case WM_MOUSEMOVE:
        if (w->dragging) mouseMove(w, short(LOWORD(lParam)), short(HIWORD(lParam)));
        return 1;
    case WM_LBUTTONUP: buttonUp(w, short(LOWORD(lParam)), short(HIWORD(lParam))); return 1;
    case WM_RBUTTONDOWN: popupMenu(w, short(LOWORD(lParam)), short(HIWORD(lParam))); return 1;
    case WM_CUT: cutOrClear(w, true); return 1;
    case WM_CLEAR: cutOrClear(w, false); return 1;
    case WM_COPY: copySelection(w, true); return 1;
    case WM_PASTE: paste(w); return 1;
    case TWM_HASSELECTION: return w->selectionShown;
    case TWM_CANCUT:
    case TWM_CANCLEAR: return selectionInEditLine(w) ? 1 : 0;
    case TWM_CANPASTE: return canPaste(window);
    default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace

// No exception leaves the procedure: it is recorded and thrown again by the pump.
LRESULT CALLBACK TextWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        return handleMessage(window, message, wParam, lParam);
    } catch (...) {
        rememberCallbackError();
        // Answering -1 to WM_CREATE makes the window's creation fail; for other messages 0 is a
        // neutral answer.
        return message == WM_CREATE ? -1 : 0;
    }
}

TextWindowRecord* textWindowRecord(HWND window) {
    if (!window) return nullptr;
    char name[16];
    // The class is checked because the extra bytes of another class's window would not hold a
    // record pointer. A longer class name is cut to 15 characters and still cannot match.
    if (!GetClassNameA(window, name, sizeof name) || std::strcmp(name, "TextWindow") != 0) return nullptr;
    return reinterpret_cast<TextWindowRecord*>(GetWindowLongPtrA(window, 0));
}

// ------------------------------------------------ class and creation

BOOL RegisterTextClass(HINSTANCE instance) {
    WNDCLASSA c = {};
    c.style = CS_HREDRAW | CS_VREDRAW;
    c.lpfnWndProc = TextWndProc;
    // Room for the record pointer. Windows fills the extra bytes with zeros, so textWindowRecord
    // answers null until WM_CREATE has stored one.
    c.cbWndExtra = sizeof(LONG_PTR);
    c.hInstance = instance;
    c.hCursor = LoadCursor(nullptr, IDC_IBEAM);
    c.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    c.lpszClassName = "TextWindow";
    return RegisterClassA(&c) != 0;
}

HWND CreateTextWindow(HINSTANCE instance, HWND parent, int x, int y, int columns, int rows,
                      HFONT font, HACCEL accelerators) {
    // Rows come first here, as in CreationSize, although the parameters name columns first. The
    // local variable is enough, since WM_CREATE is handled before CreateWindowA returns.
    CreationSize size = {rows, columns};
    HWND window = CreateWindowA("TextWindow", nullptr, WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, parent,
                                nullptr, instance, &size);
    if (!window) return nullptr;
    TextWindowRecord* w = textWindowRecord(window);
    if (!font) font = static_cast<HFONT>(GetStockObject(SYSTEM_FIXED_FONT));
    HDC dc = GetDC(parent);
    HGDIOBJ saved = SelectObject(dc, font);
    TEXTMETRICA metrics;
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, saved);
    ReleaseDC(parent, dc);
    w->xPos = x;
    w->yPos = y;
    w->font = font;
    w->accelerators = accelerators;
    w->charWidth = metrics.tmAveCharWidth;
    w->lineHeight = metrics.tmHeight + metrics.tmExternalLeading;
    // The measurements must be in the record before this call, because the WM_SIZE it causes works
    // with them. An 80 by 25 grid of 8 by 16 cells asks for 643 by 403 pixels.
    MoveWindow(window, x, y, w->columns * w->charWidth + 3, w->rows * w->lineHeight + 3, FALSE);
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    return window;
}

char* GetSelectedText(HWND window) {
    // One buffer serves all windows and calls, so the returned text lasts only until the next call
    // and must not be freed.
    static char selected[consoleSize::keyQueueEntries];
    TextWindowRecord* w = textWindowRecord(window);
    return w && selectedCharacters(w, selected) ? selected : nullptr;
}

// ------------------------------------------------ pump

void textWindowPump(TextWindowRecord* w, bool wait) {
    if (wait) {
        MSG peeked;
        // WaitMessage sleeps through messages that were already seen in the queue, so it is called
        // only when the queue is empty.
        if (!PeekMessageA(&peeked, nullptr, 0, 0, PM_NOREMOVE)) WaitMessage();
    }
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) continue;   // the program ends by its exit, never by a quit
        HWND focus = GetFocus();
        // Accelerators go to the parent of the focused window, which receives the WM_COMMAND.
        // Without a focus or a parent the key is dispatched as usual.
        HWND target = focus ? GetParent(focus) : nullptr;
        if (w->accelerators && target &&
            TranslateAcceleratorA(target, static_cast<HACCEL>(w->accelerators), &msg)) {
            // TranslateAcceleratorA sends its command at once, so a callback may already have
            // recorded an error by now.
            rethrowCallbackError();
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        // Checked after each message, outside the window procedure, so that the error does not
        // unwind through Windows' own frames. Messages still queued wait for the next pump.
        rethrowCallbackError();
    }
}
