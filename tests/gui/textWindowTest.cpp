// The text window: colours, selection, scrolling, caret, clipboard, keys and its pop-up menu.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "console/textWindowRules.h"
#include "tests/gui/guiSupport.h"
#include "winui/mainWindow.h"
#include "winui/textWindow.h"

namespace {

using gui::act;
using gui::waitUntil;

HWND text() { return gui::textWindow(); }

// MAKELPARAM keeps 16 bits of each coordinate, as real mouse messages do, so a negative one
// survives only if the receiver reads it as signed.
LPARAM at(POINT p) { return MAKELPARAM(p.x, p.y); }

// A drag by window messages from one cell to another.
void drag(int x1, int y1, int x2, int y2) {
    // SendMessageA returns once the window procedure has handled the message, so the selection is
    // final when the drag returns and no pumping is needed.
    SendMessageA(text(), WM_LBUTTONDOWN, MK_LBUTTON, at(gui::cellCentre(x1, y1)));
    SendMessageA(text(), WM_MOUSEMOVE, MK_LBUTTON, at(gui::cellCentre(x2, y2)));
    SendMessageA(text(), WM_LBUTTONUP, 0, at(gui::cellCentre(x2, y2)));
}

// Reads the corners whether or not the selection is shown; a test that cares about that asks
// TWM_HASSELECTION as well.
CellRun selection() {
    TextWindowRecord* w = gui::record();
    return {w->selStartX, w->selStartY, w->selEndX, w->selEndY};
}

// Returns void because ASSERT_TRUE can only leave a void function; a failure ends this helper, not
// the test that called it.
void setClipboard(const std::string& s) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // SetClipboardData wants a movable block, and CF_TEXT ends at a null character, hence the
    // extra byte.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, s.size() + 1);
    std::memcpy(GlobalLock(block), s.c_str(), s.size() + 1);
    GlobalUnlock(block);
    // From here the system owns the block, so it is not freed here.
    SetClipboardData(CF_TEXT, block);
    CloseClipboard();
}

// The colours of every pixel of cell (x, y) of the buffer.
std::set<COLORREF> cellColours(int x, int y) {
    TextWindowRecord* w = gui::record();
    // Paints what is still invalid first; otherwise the pixels read could be those from before the
    // last change.
    UpdateWindow(text());
    HDC dc = GetDC(text());
    std::set<COLORREF> colours;
    // Cells count from 1, while topRow and leftColumn count from 0, and the text starts 2 pixels
    // in. Unscrolled, cell (3, 3) begins at 2 + 2 * charWidth across and 2 + 2 * lineHeight down.
    int left = 2 + (x - 1 - w->leftColumn) * w->charWidth, top = 2 + (y - 1 - w->topRow) * w->lineHeight;
    for (int py = top; py < top + w->lineHeight; ++py)
        for (int px = left; px < left + w->charWidth; ++px) colours.insert(GetPixel(dc, px, py) & 0xFFFFFF);
    ReleaseDC(text(), dc);
    return colours;
}

int ask(UINT message) { return int(SendMessageA(text(), message, 0, 0)); }

// The tests share one window and its record, so SetUp brings both back to a known state. Waiting
// messages are dispatched before the key queue is emptied, since a late key message could
// otherwise fill it again.
class TextWindow : public ::testing::Test {
protected:
    void SetUp() override {
        gui::openMainWindow();
        ASSERT_NE(gui::record(), nullptr);
        gui::resetRecords();
        gui::bringToFront();
        gui::dispatchAll();
        TextWindowRecord* w = gui::record();
        w->selectionShown = 0;
        w->keyCount = 0;
        // Goes back to the default colours, which text printed by an earlier test may have
        // changed.
        WinPuts(w, "\x1b[0m");
        WinClrscr(w);
    }
    // Runs after a failed assertion too, so a selection, queued keys or modifier flags that a test
    // set in the record do not reach the next one.
    void TearDown() override {
        TextWindowRecord* w = gui::record();
        w->selectionShown = 0;
        w->keyCount = 0;
        w->ctrlDown = w->shiftDown = 0;
    }
};

// ------------------------------------------------ painting

TEST_F(TextWindow, CellsArePaintedInTheConsolesColours) {
    TextWindowRecord* w = gui::record();
    // Row 1 is red on blue. In row 2 the first W has attribute 1 and is expected in the normal
    // green, 175; the second adds attribute 5 and is expected in the bright green, 255. Row 3 has
    // the default colours.
    WinPuts(w, "\x1b[31;44mMMM\x1b[0m\n\x1b[32;1mW\x1b[5mW\x1b[0m\nabcdef");
    InvalidateRect(text(), nullptr, TRUE);   // painted again from the buffer, not only as printed
    std::set<COLORREF> red = cellColours(2, 1);
    EXPECT_TRUE(red.count(RGB(175, 0, 0))) << "foreground";
    EXPECT_TRUE(red.count(RGB(0, 0, 175))) << "background";
    EXPECT_TRUE(cellColours(1, 2).count(RGB(0, 175, 0)));       // normal palette
    EXPECT_TRUE(cellColours(2, 2).count(RGB(0, 255, 0)));       // bright palette
    EXPECT_TRUE(cellColours(2, 2).count(RGB(255, 255, 255)));   // white is white in both
    std::set<COLORREF> plain = cellColours(2, 3);
    EXPECT_TRUE(plain.count(RGB(0, 0, 0)) && plain.count(RGB(255, 255, 255)));

    // A selected cell is bright white on black, and stays so when painted again.
    drag(2, 3, 4, 3);
    EXPECT_EQ(ask(TWM_HASSELECTION), 1);
    std::set<COLORREF> selected = cellColours(3, 3);
    EXPECT_TRUE(selected.count(RGB(0, 0, 0)));
    // The colour set cannot tell a selected letter from a plain one, as both hold black and white.
    // The cell's corner pixel belongs to its background, so it shows which of the two is behind
    // the letter.
    HDC dc = GetDC(text());
    POINT corner = {2 + 2 * w->charWidth, 2 + 2 * w->lineHeight};   // cell (3, 3)'s first pixel
    EXPECT_EQ(GetPixel(dc, corner.x, corner.y) & 0xFFFFFF, RGB(0, 0, 0));
    ReleaseDC(text(), dc);
    InvalidateRect(text(), nullptr, TRUE);
    EXPECT_TRUE(cellColours(3, 3).count(RGB(0, 0, 0)));
    // Cell 5 holds a black "e" on white, so finding black is no failure; the check fails only when
    // there is black and no white.
    EXPECT_FALSE(cellColours(5, 3).count(RGB(0, 0, 0)) && !cellColours(5, 3).count(RGB(255, 255, 255)));
    // Hidden again (a key queued), the cells are black on white once more.
    SendMessageA(text(), WM_CHAR, 'x', 1);
    EXPECT_EQ(ask(TWM_HASSELECTION), 0);
    dc = GetDC(text());
    EXPECT_EQ(GetPixel(dc, corner.x, corner.y) & 0xFFFFFF, RGB(255, 255, 255));
    ReleaseDC(text(), dc);
}

// ------------------------------------------------ selection, scrolling and the caret

TEST_F(TextWindow, DragsDownAndBackAboveTheAnchor) {
    WinPuts(gui::record(), "one\ntwo\nthree\nfour\nfive");
    SendMessageA(text(), WM_LBUTTONDOWN, MK_LBUTTON, at(gui::cellCentre(2, 2)));
    // Pressing the button only sets the anchor; a selection appears once the pointer moves.
    EXPECT_EQ(ask(TWM_HASSELECTION), 0);
    SendMessageA(text(), WM_MOUSEMOVE, MK_LBUTTON, at(gui::cellCentre(3, 5)));
    // The run follows reading order: from column 2 of row 2, through the whole of rows 3 and 4, to
    // column 3 of row 5.
    EXPECT_EQ(selection(), (CellRun{2, 2, 3, 5}));
    EXPECT_TRUE(cellColours(1, 4).count(RGB(0, 0, 0)) && cellColours(1, 4).count(RGB(255, 255, 255)));
    EXPECT_FALSE(cellColours(6, 5).count(RGB(0, 0, 0)));   // a blank after the selection
    SendMessageA(text(), WM_MOUSEMOVE, MK_LBUTTON, at(gui::cellCentre(1, 1)));
    // The pointer is now before the anchor, so the ends change places: the start is kept before
    // the end, and the anchor (2, 2) becomes the end.
    EXPECT_EQ(selection(), (CellRun{1, 1, 2, 2}));
    SendMessageA(text(), WM_LBUTTONUP, 0, at(gui::cellCentre(1, 1)));
    EXPECT_EQ(ask(TWM_HASSELECTION), 1);
    // GetSelectedText gives the raw cells without line breaks: "one" and 77 blanks fill the 80
    // columns of row 1, then come two cells of row 2. Copying to the clipboard trims and breaks
    // the lines instead.
    EXPECT_STREQ(GetSelectedText(text()), std::string("one" + std::string(77, ' ') + "tw").c_str());
    // Below the anchor the cells are plain again: row 4 shows white around its text.
    EXPECT_TRUE(cellColours(5, 4).count(RGB(255, 255, 255)) && !cellColours(5, 4).count(RGB(0, 0, 0)));
}

TEST_F(TextWindow, ScrollingMovesOneLineAtATime) {
    TextWindowRecord* w = gui::record();
    RECT full;
    GetWindowRect(text(), &full);
    // MoveWindow takes coordinates relative to the parent, so the screen rectangle is converted,
    // both corners at once. It is kept to restore the size at the end, as later tests use the same
    // window.
    MapWindowPoints(nullptr, gui::mainWindow(), reinterpret_cast<POINT*>(&full), 2);
    MoveWindow(text(), full.left, full.top, full.right - full.left, 10 * w->lineHeight, TRUE);
    ASSERT_LT(w->visibleRows, w->rows);
    // The largest topRow, at which the last row of the buffer stands at the bottom of the view.
    int maximum = w->rows - w->visibleRows;
    EXPECT_EQ(GetScrollPos(text(), SB_VERT), 0);

    SendMessageA(text(), WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(w->topRow, 1);   // a page is one line
    SendMessageA(text(), WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(w->topRow, 2);
    EXPECT_EQ(GetScrollPos(text(), SB_VERT), 2);
    SendMessageA(text(), WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 7), 0);
    EXPECT_EQ(w->topRow, 2);   // tracking does nothing
    SendMessageA(text(), WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, maximum), 0);
    EXPECT_EQ(w->topRow, maximum);
    // At the end of the range a further line down changes nothing.
    SendMessageA(text(), WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(w->topRow, maximum);
    SendMessageA(text(), WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), 0);

    // Dragging below the bottom edge: one line per mouse move (the pointer itself is inside).
    POINT inside = gui::cellCentre(5, 3);
    ClientToScreen(text(), &inside);
    SetCursorPos(inside.x, inside.y);
    RECT client;
    GetClientRect(text(), &client);
    SendMessageA(text(), WM_LBUTTONDOWN, MK_LBUTTON, at(gui::cellCentre(2, 2)));
    for (int move = 1; move <= 3; ++move) {
        SendMessageA(text(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(40, client.bottom + 30));
        EXPECT_EQ(w->topRow, move);
        // The selection's end follows the scrolling: each move raises topRow by one, and so the
        // selected bottom row by one.
        EXPECT_EQ(w->selEndY, (client.bottom - 7) / w->lineHeight + w->topRow + 1);   // the bottom row
    }
    // A pointer above the top edge scrolls back one line, from 3 to 2. The first visible row is
    // then row 3, still below the anchor in row 2, so the anchor remains the start of the
    // selection.
    SendMessageA(text(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(40, -30));
    EXPECT_EQ(w->topRow, 2);
    EXPECT_EQ(w->selStartY, 2);
    SendMessageA(text(), WM_LBUTTONUP, 0, MAKELPARAM(40, 40));
    gui::dispatchAll();
    EXPECT_EQ(w->topRow, 2);   // no scrolling goes on after the button is up

    // Output past the last row scrolls the buffer while the view follows the cursor by a line.
    SendMessageA(text(), WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), 0);
    // Starting in the last row, the newline pushes the buffer up by one: "before" moves to the row
    // above and "after" takes the last row, where the cursor stays.
    WinGotoxy(w, 1, w->rows);
    WinPuts(w, "before\nafter");
    EXPECT_EQ(gui::screenRow(w->rows - 1), "before");
    EXPECT_EQ(gui::screenRow(w->rows), "after");
    EXPECT_EQ(w->cursorY, w->rows);
    // The view moves by one line for the one newline; it does not jump to the cursor, which is
    // still below the rows in view.
    EXPECT_EQ(w->topRow, 1);

    MoveWindow(text(), full.left, full.top, full.right - full.left, full.bottom - full.top, TRUE);
    EXPECT_EQ(w->visibleRows, w->rows);
    // With the whole buffer visible there is nothing to scroll to, so the view returns to the top.
    EXPECT_EQ(w->topRow, 0);
}

TEST_F(TextWindow, TheCaretShowsAgainAfterAClick) {
    TextWindowRecord* w = gui::record();
    WinPuts(w, "abc");
    WinSetcursor(w, 1);
    // The caret belongs to the window with the focus, so the positions read below mean something
    // only if the text window has it.
    ASSERT_EQ(GetFocus(), text());
    EXPECT_GT(w->caretHeight, 0);
    POINT p;
    GetCaretPos(&p);
    // After "abc" the cursor is in column 4, three cell widths past the 2-pixel margin.
    EXPECT_EQ(p.x, 2 + 3 * w->charWidth);
    EXPECT_EQ(p.y, 2);
    SendMessageA(text(), WM_LBUTTONDOWN, MK_LBUTTON, at(gui::cellCentre(1, 1)));
    // A height of 0 marks the caret as hidden, while caretOn still records that it is wanted; that
    // is how releasing the button can bring it back.
    EXPECT_EQ(w->caretHeight, 0);   // hidden while the button is down
    EXPECT_EQ(w->caretOn, 1);
    SendMessageA(text(), WM_LBUTTONUP, 0, at(gui::cellCentre(1, 1)));
    EXPECT_EQ(w->caretHeight, w->lineHeight);
    // Clicking cell (1, 1) has not moved the output cursor, so the caret comes back behind "abc".
    GetCaretPos(&p);
    EXPECT_EQ(p.x, 2 + 3 * w->charWidth);
    // Overwrite mode: the lower half of the cell.
    WinSetinsert(w, 0);
    EXPECT_EQ(w->caretHeight, w->lineHeight / 2);
    GetCaretPos(&p);
    EXPECT_EQ(p.y, 2 + w->lineHeight / 2);
    // Insert mode lives in the shared record, and the Ctrl+Insert test expects it to be on.
    WinSetinsert(w, 1);
}

// ------------------------------------------------ clipboard

TEST_F(TextWindow, CopyByCommandAndByCtrlInsert) {
    WinPuts(gui::record(), "first   \nsecond\nthird part");
    drag(1, 1, 7, 3);
    SendMessageA(gui::mainWindow(), WM_COMMAND, textCommand::copy, 0);
    // Blanks at the end of a row are dropped and rows are joined by CR LF. The last row stops at
    // column 7, which gives "third p".
    EXPECT_EQ(gui::clipboardText(), "first\r\nsecond\r\nthird p");
    EXPECT_EQ(ask(TWM_HASSELECTION), 0);   // the copy hides the selection

    drag(2, 2, 4, 2);
    gui::bringToFront();
    gui::sendKey(VK_INSERT, true);
    // A key sent as input arrives later through the message queue, so the test pumps until the
    // copy shows. Columns 2 to 4 of "second" are "eco".
    EXPECT_TRUE(gui::pumpUntil([] { return gui::clipboardText() == "eco"; }));
    EXPECT_EQ(gui::record()->insertMode, 1);   // Insert with Ctrl copies; it toggles nothing
    EXPECT_EQ(gui::record()->keyCount, 0);
}

// The handshake between the test and the holding thread: opened tells the test that the thread has
// tried the clipboard, release tells the thread to let go.
struct HolderEvents {
    HANDLE opened, release;
};

// Another thread's hold on the clipboard, until release is set.
DWORD WINAPI holdClipboard(void* p) {
    auto* e = static_cast<HolderEvents*>(p);
    BOOL ok = OpenClipboard(nullptr);
    // Set even if the clipboard could not be opened, so that the test does not sit out its whole
    // wait.
    SetEvent(e->opened);
    WaitForSingleObject(e->release, 10000);
    // An open clipboard is closed by the thread that opened it, so the test cannot do this on the
    // holder's behalf.
    if (ok) CloseClipboard();
    return 0;
}

TEST_F(TextWindow, AClipboardHeldElsewhereKeepsTheSelection) {
    WinPuts(gui::record(), "abc");
    setClipboard("x");
    EXPECT_EQ(ask(TWM_CANPASTE), 1);
    HANDLE opened = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HolderEvents events = {opened, release};
    HANDLE holder = CreateThread(nullptr, 0, holdClipboard, &events, 0, nullptr);
    ASSERT_EQ(WaitForSingleObject(opened, 10000), WAIT_OBJECT_0);
    EXPECT_EQ(ask(TWM_CANPASTE), 0);
    drag(1, 1, 2, 1);
    // This copy cannot open the clipboard: it beeps and leaves the selection, so that the user can
    // try again.
    SendMessageA(text(), WM_COPY, 0, 0);
    EXPECT_EQ(ask(TWM_HASSELECTION), 1);
    EXPECT_EQ(gui::beeps, 1);
    SetEvent(release);
    // The thread still uses both events and the struct on this stack, so it has to end before the
    // handles are closed.
    WaitForSingleObject(holder, 10000);
    CloseHandle(holder);
    CloseHandle(opened);
    CloseHandle(release);
    // The refused copy left the old contents alone; the next one succeeds with the selection that
    // was kept.
    EXPECT_EQ(gui::clipboardText(), "x");
    SendMessageA(text(), WM_COPY, 0, 0);
    EXPECT_EQ(gui::clipboardText(), "ab");
}

// ------------------------------------------------ keys and the pop-up menu

TEST_F(TextWindow, TypedKeysAreQueued) {
    TextWindowRecord* w = gui::record();
    gui::sendText("a-.B");
    EXPECT_TRUE(gui::pumpUntil([w] { return w->keyCount == 4; }));
    EXPECT_EQ(std::vector<int>(w->keyQueue, w->keyQueue + 4), (std::vector<int>{'a', '-', '.', 'B'}));
    w->keyCount = 0;
    // A "-" or "." with stale modifier flags is still a character.
    SendMessageA(text(), WM_KEYDOWN, VK_CONTROL, 0);
    SendMessageA(text(), WM_CHAR, '-', 1);
    SendMessageA(text(), WM_KEYDOWN, VK_SHIFT, 0);
    SendMessageA(text(), WM_CHAR, '.', 1);
    EXPECT_EQ(std::vector<int>(w->keyQueue, w->keyQueue + w->keyCount), (std::vector<int>{'-', '.'}));
    // Releasing an ordinary key is expected to clear both stale flags.
    SendMessageA(text(), WM_KEYUP, 'X', 0);
    EXPECT_EQ(w->ctrlDown + w->shiftDown, 0);
    w->keyCount = 0;
    // The 1024th key is refused with a box.
    for (int i = 0; i < 1024; ++i) SendMessageA(text(), WM_CHAR, 'k', 1);
    // The queue holds 1023 keys, so the first 1023 are kept and the last one brings up the single
    // box.
    EXPECT_EQ(w->keyCount, 1023);
    ASSERT_EQ(gui::boxes.size(), 1u);
    EXPECT_EQ(gui::boxes[0].text, "Keyboard buffer full");
    EXPECT_TRUE(gui::boxes[0].style & MB_ICONWARNING);
}

TEST_F(TextWindow, CtrlBreakPostsStop) {
    MSG msg;
    // Removes commands posted earlier, so that the one found below can only come from this key.
    while (PeekMessageA(&msg, gui::mainWindow(), WM_COMMAND, WM_COMMAND, PM_REMOVE)) {
    }
    gui::record()->ctrlDown = 1;
    SendMessageA(text(), WM_KEYDOWN, VK_CANCEL, LPARAM(1) << 24);
    EXPECT_EQ(gui::record()->ctrlDown, 0);
    EXPECT_EQ(gui::beeps, 1);
    // Stop is posted, not sent, so it waits in the queue; taking it off here also keeps the main
    // window from carrying it out.
    ASSERT_TRUE(PeekMessageA(&msg, gui::mainWindow(), WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(LOWORD(msg.wParam), textCommand::stop);
}

struct ShownItem {
    int id;
    std::string text;
    bool grayed;
};
// A hook procedure gets no pointer of the caller's, so it hands its findings to the test through
// these globals.
std::vector<ShownItem> shownItems;
HHOOK menuHook = nullptr;

// Reads the pop-up menu once the main window has initialised it, inside the menu's own loop,
// then closes it.
LRESULT CALLBACK afterMessage(int code, WPARAM wParam, LPARAM lParam) {
    auto* m = reinterpret_cast<CWPRETSTRUCT*>(lParam);
    // This kind of hook runs after the window procedure has returned, so the main window has
    // already grayed the items. The window check leaves out the same message sent elsewhere.
    if (code == HC_ACTION && m->message == WM_INITMENUPOPUP && m->hwnd == gui::mainWindow()) {
        HMENU menu = reinterpret_cast<HMENU>(m->wParam);
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            char name[64] = "";
            GetMenuStringA(menu, UINT(i), name, sizeof name, MF_BYPOSITION);
            UINT state = GetMenuState(menu, UINT(i), MF_BYPOSITION);
            shownItems.push_back({int(GetMenuItemID(menu, i)), name, (state & MF_GRAYED) != 0});
        }
        // Posted so that it is handled once the menu's own loop runs. Without it the menu would
        // stay open and the right click that opened it would not return.
        PostMessageA(gui::mainWindow(), WM_CANCELMODE, 0, 0);
    }
    return CallNextHookEx(menuHook, code, wParam, lParam);
}

TEST_F(TextWindow, PopupMenuOffersItsItemsInOrder) {
    WinPuts(gui::record(), "abc");
    // The selection lies outside any edited line, so Cut and Clear are expected gray, while the
    // text on the clipboard keeps Paste available.
    drag(1, 1, 2, 1);
    setClipboard("x");
    shownItems.clear();
    menuHook = SetWindowsHookExA(WH_CALLWNDPROCRET, afterMessage, nullptr, GetCurrentThreadId());
    ASSERT_NE(menuHook, nullptr);
    SendMessageA(text(), WM_RBUTTONDOWN, MK_RBUTTON, at(gui::cellCentre(5, 5)));
    UnhookWindowsHookEx(menuHook);
    const std::vector<ShownItem> want = {
        {701, "&Evaluate", false}, {702, "&Info", false}, {703, "&Find", false},
        {704, "&Type", false},     {0, "", false},        {204, "Cu&t", true},
        {201, "&Copy", false},     {202, "&Paste", false}, {205, "C&lear", true},
        {0, "", false},            {705, "&Load file", false}, {706, "E&dit file", false},
    };
    // Fatal, because the loop below indexes both lists by the same number.
    ASSERT_EQ(shownItems.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(shownItems[i].id, want[i].id) << i;
        EXPECT_EQ(shownItems[i].text, want[i].text) << i;
        // Separators have the number 0, and their gray state is not compared.
        if (want[i].id) EXPECT_EQ(shownItems[i].grayed, want[i].grayed) << want[i].text;
    }
}

// ------------------------------------------------ in the line being edited

class TextSession : public TextWindow {};

std::string editedLine() {
    TextWindowRecord* w = gui::record();
    return w->editing && w->editLine ? std::string(w->editLine) : std::string("<none>");
}

gui::Step lineReads(const std::string& want) {
    return waitUntil([want] { return editedLine() == want; });
}

// The cell of index i of the line being edited.
POINT lineCell(int i) {
    TextWindowRecord* w = gui::record();
    // Counts cells from 0 through the rows, so that a long line wraps. With 80 columns and a line
    // starting in column 3 of row 1, the start is offset 2; index 78 gives 80, which is column 1
    // of row 2.
    long offset = cellOffset(w, w->editStartX, w->editStartY) + i;
    return gui::cellCentre(int(offset % w->columns) + 1, int(offset / w->columns) + 1);
}

// Both ends are included: 1 to 3 of "atwo" selects "two". It reads the record's editing position,
// so it has to run in a step while a line is being edited.
void selectInLine(int first, int last) {
    SendMessageA(text(), WM_LBUTTONDOWN, MK_LBUTTON, at(lineCell(first)));
    SendMessageA(text(), WM_MOUSEMOVE, MK_LBUTTON, at(lineCell(last)));
    SendMessageA(text(), WM_LBUTTONUP, 0, at(lineCell(last)));
}

TEST_F(TextSession, EditingKeysReachTheEditor) {
    auto keys = [](std::initializer_list<WORD> list) {
        // Copying an initializer_list does not copy its elements. They last until the end of the
        // full expression, so the steps must run within the statement that builds them, as they do
        // below.
        return act([list](TextWindowRecord*) {
            gui::bringToFront();
            for (WORD k : list) gui::sendKey(k);
        });
    };
    auto type = [](const char* s) { return act([s](TextWindowRecord*) { gui::sendText(s); }); };
    // Each wait lets the editor take the keys before the next ones are sent. After "Xbc" in
    // overwrite mode the cursor is at 1; Insert switches back, Right moves to 2, and "y" goes in
    // there, giving "Xbyc".
    EXPECT_TRUE(gui::runSession({
        type("1+1\r"), waitUntil([] { return gui::screenShows("\n2\n"); }),
        type("bc"), lineReads("bc"),
        keys({VK_HOME}), type("a"), lineReads("abc"),
        keys({VK_END}), type("d"), lineReads("abcd"),
        keys({VK_LEFT, VK_DELETE}), lineReads("abc"),
        keys({VK_INSERT, VK_HOME}), type("X"), lineReads("Xbc"),   // overwrite mode
        waitUntil([] { return gui::record()->insertMode == 0; }),
        keys({VK_INSERT, VK_RIGHT}), type("y"), lineReads("Xbyc"),
        keys({VK_UP}), lineReads("1+1"),
        keys({VK_DOWN}), lineReads("1+1"),   // below the most recent line: nothing
        act([](TextWindowRecord*) { gui::sendKey(VK_ESCAPE); }), lineReads(""),
    }));
}

TEST_F(TextSession, PasteCutAndClearInTheEditedLine) {
    TextWindowRecord* w = gui::record();
    EXPECT_TRUE(gui::runSession({
        act([](TextWindowRecord*) {
            // The line break is pasted as one blank, since the edited line is a single line: "two
            // lines" goes between "a" and "b".
            setClipboard("two\r\nlines");
            gui::bringToFront();
            gui::sendText("ab");
        }),
        lineReads("ab"),
        // A click in the line moves the editor there.
        act([](TextWindowRecord*) {
            // Pasting leaves the cursor at 1, in front of the new text, so the second paste lands
            // before the first: "a", "two lines", "two linesb".
            SendMessageA(text(), WM_LBUTTONDOWN, MK_LBUTTON, at(lineCell(1)));
            SendMessageA(text(), WM_LBUTTONUP, 0, at(lineCell(1)));
        }),
        waitUntil([w] { return w->editCursor == 1; }),
        act([](TextWindowRecord*) { SendMessageA(gui::mainWindow(), WM_COMMAND, textCommand::paste, 0); }),
        lineReads("atwo linesb"),
        waitUntil([w] { return w->editCursor == 1 && w->editLength == 11; }),
        act([](TextWindowRecord*) { gui::sendKey(VK_INSERT, false, true); }),   // Shift+Insert
        lineReads("atwo linestwo linesb"),
        // Cut needs the selection inside the line: one cell past its end does nothing.
        act([](TextWindowRecord*) {
            // The line has 20 characters, indices 0 to 19, so a selection ending at 20 reaches the
            // cell behind it.
            selectInLine(15, 20);
            SendMessageA(gui::mainWindow(), WM_COMMAND, textCommand::cut, 0);
        }),
        lineReads("atwo linestwo linesb"),
        act([](TextWindowRecord*) {
            selectInLine(1, 3);
            EXPECT_EQ(ask(TWM_CANCUT), 1);
            EXPECT_EQ(ask(TWM_CANCLEAR), 1);
            SendMessageA(gui::mainWindow(), WM_COMMAND, textCommand::cut, 0);
        }),
        lineReads("a linestwo linesb"),
        waitUntil([] { return gui::clipboardText() == "two"; }),
        act([](TextWindowRecord*) {
            // Takes out "a" and the blank after it. Clearing leaves the clipboard alone, which
            // still holds "two" from the cut when it is checked below.
            selectInLine(0, 1);
            gui::sendKey(VK_DELETE, true);   // Ctrl+Delete clears
        }),
        lineReads("linestwo linesb"),
        act([](TextWindowRecord*) {
            selectInLine(0, 4);
            SendMessageA(gui::mainWindow(), WM_COMMAND, textCommand::clear, 0);
        }),
        lineReads("two linesb"),
        waitUntil([] { return gui::clipboardText() == "two" && gui::screenShows("? two linesb\n"); }),
        act([](TextWindowRecord*) {
            // Indices 4 to 8 of "two linesb" are "lines". The screen is checked along with the
            // line, as the cells behind the shortened text must be blanked too.
            selectInLine(4, 8);
            gui::sendKey(VK_DELETE, false, true);   // Shift+Delete cuts
        }),
        lineReads("two b"),
        waitUntil([] { return gui::clipboardText() == "lines" && gui::screenShows("? two b\n"); }),
        act([](TextWindowRecord*) { gui::sendKey(VK_ESCAPE); }),
        lineReads(""),
    }));
}

}  // namespace
