// The GUI tests' helpers: opening the windows, pumping, sessions run by the pump's waits, and readers.
#include "tests/gui/guiSupport.h"

#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "toplevel/errors.h"
#include "toplevel/koluMain.h"
#include "winui/mainWindow.h"
#include "winui/textWindow.h"

namespace gui {

std::vector<Box> boxes;
// A test's own answer holds for each later box too, until resetRecords puts IDOK back.
int boxAnswer = IDOK;
std::vector<HelpCall> helpCalls;
std::vector<UINT> exitStatuses;
int beeps = 0;

void resetRecords() {
    boxes.clear();
    boxAnswer = IDOK;
    helpCalls.clear();
    exitStatuses.clear();
    beeps = 0;
}

// ------------------------------------------------ the windows

void openMainWindow() {
    // The window outlives a single test, so a second call changes nothing, not even the focus. If
    // creation fails, the function just returns, and callers find out by testing mainWindow() for
    // null.
    if (hWndMain != nullptr) return;
    if (!createMainWindow(SW_SHOWNORMAL)) return;
    bringToFront();
    dispatchAll();
}

HWND mainWindow() { return hWndMain; }
HWND textWindow() { return hWndTextWindow; }
TextWindowRecord* record() { return hWndText; }

// ------------------------------------------------ pumping

void dispatchAll() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // Accelerators go to the parent of the focused window, since the focus is normally in the
        // text window while the main window takes the commands. A translated key must not be
        // dispatched as well, or it would also arrive as typing.
        if (hAccelerators != nullptr && GetFocus() != nullptr && GetParent(GetFocus()) != nullptr &&
            TranslateAcceleratorA(GetParent(GetFocus()), hAccelerators, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    try {
        rethrowCallbackError();
    } catch (...) {
    }
}

bool pumpUntil(const std::function<bool()>& done, int timeoutMs) {
    // Unsigned subtraction keeps the elapsed time right when the tick count wraps: a start of
    // 0xFFFFFFF0 and a present count of 0x10 give 32 ms.
    DWORD start = GetTickCount();
    for (;;) {
        dispatchAll();
        // Tested before the time limit, so a condition that comes true with the last messages
        // still counts, and a timeout of 0 gives exactly one check.
        if (done()) return true;
        DWORD spent = GetTickCount() - start;
        if (spent >= DWORD(timeoutMs)) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, DWORD(timeoutMs) - spent, QS_ALLINPUT);
    }
}

// ------------------------------------------------ sessions

Step act(std::function<void(TextWindowRecord*)> action) {
    return [action](TextWindowRecord* w) {
        action(w);
        return true;
    };
}

Step waitForScreen(const std::string& text) {
    return [text](TextWindowRecord*) { return screenShows(text); };
}

Step waitUntil(std::function<bool()> condition) {
    return [condition](TextWindowRecord*) { return condition(); };
}

namespace {

// Lives on runSession's stack and is reached through the session pointer, because the pump's
// signature has no room for it. A stepStarted of 0 means the current step has not been asked yet.
struct SessionState {
    std::vector<Step> steps;
    size_t next = 0;
    bool quitTyped = false;
    DWORD stepStarted = 0;
    int timeoutMs = 0;
    bool timedOut = false;
    const WindowViewOps* original = nullptr;
};
// Set only while runSession is in the command loop; there is one pointer and one hooked table, so
// sessions cannot be nested.
SessionState* session = nullptr;
WindowViewOps hookedOps;

// Escape first: a step that timed out may have left a line half typed.
void typeQuit(TextWindowRecord* w) {
    // From here on the pump runs no more steps and only waits as the original does, so the quit
    // line is queued once.
    session->quitTyped = true;
    queueKey(w, key::escape);
    queueLine(w, ":quit");
}

// The session's pump: when the interpreter would wait with no key and no message, the next
// step acts instead; a step that is not yet done is asked again after the next message (or a
// short wait for one).
void sessionPump(TextWindowRecord* w, bool wait) {
    // Called through the original table, because the window's own table now leads back to this
    // function.
    session->original->pump(w, false);
    // A step acts only when all earlier input has been used up: no queued key, no pending stop and
    // no message in the queue. This lets each step see the finished effect of the one before it.
    if (!wait || w->keyCount > 0 || consoleStopPending() || HIWORD(GetQueueStatus(QS_INPUT | QS_POSTMESSAGE | QS_SENDMESSAGE)) != 0) return;
    if (session->quitTyped) {
        session->original->pump(w, true);
        return;
    }
    if (session->next >= session->steps.size()) {
        typeQuit(w);
        return;
    }
    // The clock starts at a step's first asking and is cleared when it is done, so the time limit
    // applies to each step, not to the whole session.
    if (session->stepStarted == 0) session->stepStarted = GetTickCount();
    bool done = session->steps[session->next](w);
    if (done) {
        ++session->next;
        session->stepStarted = 0;
        rethrowCallbackError();   // a step that sent a command which jumped: counted as done first
        return;
    }
    rethrowCallbackError();
    if (GetTickCount() - session->stepStarted > DWORD(session->timeoutMs)) {
        session->timedOut = true;
        typeQuit(w);
        return;
    }
    // The 50 ms limit has the condition asked again even if it comes true without any message.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
}

}  // namespace

bool runSession(std::vector<Step> steps, int timeoutMs) {
    openMainWindow();
    TextWindowRecord* w = record();
    SessionState state;
    state.steps = std::move(steps);
    state.timeoutMs = timeoutMs;
    state.original = w->windowOps;
    // Only the pump is replaced; the other operations are copied, so the window behaves as usual
    // in a session.
    hookedOps = *w->windowOps;
    hookedOps.pump = sessionPump;
    session = &state;
    w->windowOps = &hookedOps;
    static char program[] = "kolu32.exe";
    char* argv[] = {program, nullptr};
    commandLoop(1, argv);
    // The window may be gone once the loop ends, so the global is read again instead of using w.
    // The table has to be put back before state and the session pointer go out of use.
    if (hWndText != nullptr) hWndText->windowOps = state.original;
    session = nullptr;
    if (state.timedOut || state.next != state.steps.size())
        std::fprintf(stderr, "session ended at step %u of %u; the screen:\n%s", unsigned(state.next),
                     unsigned(state.steps.size()), hWndText != nullptr ? screenText().c_str() : "(none)\n");
    return !state.timedOut && state.next == state.steps.size();
}

// ------------------------------------------------ readers

std::string screenRow(int y) {
    TextWindowRecord* w = record();
    // Columns count from 1, and the row is read as one run of exactly columns characters, with no
    // terminator.
    std::string row(reinterpret_cast<const char*>(charCell(w, 1, y)), size_t(w->columns));
    while (!row.empty() && row.back() == ' ') row.pop_back();
    return row;
}

std::string screenText() {
    std::string text;
    for (int y = 1; y <= record()->rows; ++y) text += screenRow(y) + "\n";
    return text;
}

// Trailing blanks are dropped from rows, so text ending in a blank is not found at a row's end;
// text spanning two rows needs the newline between them.
bool screenShows(const std::string& text) { return screenText().find(text) != std::string::npos; }

// Searches from the end, so the last occurrence of marker counts, and the result starts at the
// beginning of its row. With "a\n> :t x\nInt\n" and the marker ":t x", the result is "> :t
// x\nInt\n". Without the marker it is empty.
std::string screenAfter(const std::string& marker) {
    std::string text = screenText();
    size_t at = text.rfind(marker);
    if (at == std::string::npos) return std::string();
    size_t line = text.rfind('\n', at);
    return text.substr(line == std::string::npos ? 0 : line + 1);
}

COLORREF pixelAt(HWND window, int x, int y) {
    UpdateWindow(window);
    HDC dc = GetDC(window);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return c;
}

std::string clipboardText() {
    std::string text;
    if (!OpenClipboard(nullptr)) return text;
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        if (const char* p = static_cast<const char*>(GlobalLock(data))) {
            // Copied while locked; the handle stays the clipboard's, so it is unlocked but not
            // freed.
            text = p;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

// ------------------------------------------------ input

void bringToFront() {
    SetForegroundWindow(hWndMain);
    SetActiveWindow(hWndMain);
    // Last, because activating the main window can itself move the focus.
    SetFocus(hWndTextWindow);
}

static void sendInputs(std::vector<INPUT>& inputs) {
    if (!inputs.empty()) SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT));
}

static INPUT keyInput(WORD vk, bool up) {
    INPUT in = {};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = WORD(MapVirtualKeyA(vk, 0));
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    // The editing keys and Break (Ctrl+Break's cancel key) are extended keys, as a keyboard sends them.
    if ((vk >= VK_PRIOR && vk <= VK_DELETE) || vk == VK_CANCEL) in.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
    return in;
}

// Modifiers go down before the key and come up after it, all in one SendInput call so that no
// other input falls in between. The messages arrive only when the queue is next pumped.
void sendKey(WORD virtualKey, bool ctrl, bool shift) {
    std::vector<INPUT> inputs;
    if (ctrl) inputs.push_back(keyInput(VK_CONTROL, false));
    if (shift) inputs.push_back(keyInput(VK_SHIFT, false));
    inputs.push_back(keyInput(virtualKey, false));
    inputs.push_back(keyInput(virtualKey, true));
    if (shift) inputs.push_back(keyInput(VK_SHIFT, true));
    if (ctrl) inputs.push_back(keyInput(VK_CONTROL, true));
    sendInputs(inputs);
}

void sendText(const std::string& text) {
    for (char c : text) {
        if (c == '\r' || c == '\n') {
            sendKey(VK_RETURN);
            continue;
        }
        SHORT scan = VkKeyScanA(c);
        if (scan != -1) {
            // The low byte is the virtual key, 0x100 means Shift and 0x200 Ctrl. On a US layout
            // 'A' gives 0x141: key 0x41 with Shift.
            sendKey(WORD(scan & 0xFF), (scan & 0x200) != 0, (scan & 0x100) != 0);
            continue;
        }
        // A character the keyboard layout has no key for (the virtual display's lacks some)
        // arrives as itself.
        INPUT in[2] = {};
        for (int i = 0; i < 2; ++i) {
            in[i].type = INPUT_KEYBOARD;
            // The unsigned cast stops sign extension: 0xE9 would otherwise become 0xFFE9, another
            // character.
            in[i].ki.wScan = WORD((unsigned char)c);
            in[i].ki.dwFlags = KEYEVENTF_UNICODE | (i == 1 ? KEYEVENTF_KEYUP : 0);
        }
        SendInput(2, in, sizeof(INPUT));
    }
}

void sendMouseAt(HWND window, int x, int y, DWORD flags) {
    POINT p = {x, y};
    ClientToScreen(window, &p);
    SetCursorPos(p.x, p.y);
    INPUT in = {};
    in.type = INPUT_MOUSE;
    int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    // Absolute mouse positions span 65536 units across the screen, and half the width is added to
    // round. On a screen 1024 wide, pixel 512 becomes 32768.
    in.mi.dx = LONG((p.x * 65536 + width / 2) / width);
    in.mi.dy = LONG((p.y * 65536 + height / 2) / height);
    in.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
    SendInput(1, &in, sizeof in);
}

void queueLine(TextWindowRecord* w, const std::string& text) {
    for (unsigned char c : text) queueKey(w, c);
    queueKey(w, key::enter);
}

// Cells count from 1, the text starts 2 pixels in, and leftColumn and topRow are the cells
// scrolled away. With 8 by 16 cells and no scrolling, cell (3, 1) gives (22, 10). A cell scrolled
// out of view gives a point outside the text area.
POINT cellCentre(int x, int y) {
    TextWindowRecord* w = record();
    return {2 + (x - 1 - w->leftColumn) * w->charWidth + w->charWidth / 2,
            2 + (y - 1 - w->topRow) * w->lineHeight + w->lineHeight / 2};
}

void saveForReview(HWND window, const char* fileName) {
    RedrawWindow(window, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    dispatchAll();
    RECT r;
    GetWindowRect(window, &r);
    int width = r.right - r.left, height = r.bottom - r.top;
    HDC windowDc = GetWindowDC(window);
    HDC memory = CreateCompatibleDC(windowDc);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A positive height makes the rows run bottom-up, the order a BMP file stores them in, so the
    // bits can be written unchanged.
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP picture = CreateDIBSection(windowDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, picture);
    BitBlt(memory, 0, 0, width, height, windowDc, 0, 0, SRCCOPY);
    // GDI may batch drawing calls; the copy must be finished before bits is read directly.
    GdiFlush();
    // Rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes 16.
    DWORD stride = DWORD((width * 3 + 3) & ~3);
    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;   // "BM"
    file.bfOffBits = sizeof file + sizeof info.bmiHeader;
    file.bfSize = file.bfOffBits + stride * DWORD(height);
    CreateDirectoryA(KOLU_REVIEW_DIR, nullptr);
    std::string path = std::string(KOLU_REVIEW_DIR) + "/" + fileName;
    if (FILE* out = std::fopen(path.c_str(), "wb")) {
        std::fwrite(&file, sizeof file, 1, out);
        std::fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, out);
        std::fwrite(bits, stride, size_t(height), out);
        std::fclose(out);
    }
    // A bitmap cannot be deleted while selected into a device context, so the old one goes back
    // first. Deleting the picture also frees bits, which is why the file is written before this.
    SelectObject(memory, old);
    DeleteObject(picture);
    DeleteDC(memory);
    ReleaseDC(window, windowDc);
}

}  // namespace gui
