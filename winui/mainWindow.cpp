// The main window: classes, creation, its procedure, the tool buttons and the status bar.
#include "winui/mainWindow.h"

#include <cstdio>
#include <string>

#include "console/console.h"
#include "runtime/storage.h"
#include "toplevel/entryActions.h"
#include "toplevel/errors.h"
#include "winui/classHierarchy.h"
#include "winui/mainRules.h"
#include "winui/systemRoutines.h"
#include "winui/textWindow.h"

// ------------------------------------------------ globals

HINSTANCE hThisInstance = nullptr;
// Null before creation and again after onDestroy; the front-end hooks test it because they may be
// called outside the window's life.
HWND hWndMain = nullptr;
HWND hWndTextWindow = nullptr;
// Made by onCreate and owned here until releaseResources; the text window is created with
// textFont.
HFONT textFont = nullptr, errorFont = nullptr;
HCURSOR hArrowCursor = nullptr, hHandCursor = nullptr, hGarbageCursor = nullptr;
HACCEL hAccelerators = nullptr;
// The cell size is that of the BUTTON bitmap plus 2 each way. It stays 0 if the bitmap cannot be
// loaded, and the hit tests then find no button.
int buttonWidth = 0, buttonHeight = 0, buttonCount = 0;
HMENU menuPopups[menuPopupLimit] = {};
// Both are in client coordinates and recomputed by onSize; painting and hit tests rely on them.
RECT buttonBarRect = {}, RectStatus = {};
HBITMAP bmpStatusBar = nullptr;
// Indexes into buttonTable, or -1 for none. pressedButton keeps its value while the pointer strays
// off the button with the mouse button held down.
int pressedButton = -1, hoverButton = -1;
// Whether the pressed button is currently shown pushed in; onButtonUp uses it to decide between
// running the command and dropping it.
bool buttonDrawnPressed = false;
// Both are 0 until createMainWindow has measured the text window, and onSizeLimits leaves the
// system's limits alone until then.
int fittedWidth = 0, fittedHeight = 0;

namespace {

constexpr int statusHeight = 19;
constexpr COLORREF lightGrey = RGB(192, 192, 192);
std::string statusText;   // the help text shown, for tests
std::string editTarget;   // the editor's target as the status bar shows it
// Holds one cursor only, so the calls of garbageCursor must alternate: a second "on" in a row
// would save the garbage cursor itself.
HCURSOR savedCursor = nullptr;

// ------------------------------------------------ front-end hooks

void garbageCursor(bool on) {
    if (on) savedCursor = SetCursor(hGarbageCursor);
    else SetCursor(savedCursor);
}
void arrowCursor() { SetCursor(hArrowCursor); }
void destroyMainWindow() {
    // onDestroy clears hWndMain, so a second call does nothing.
    if (hWndMain != nullptr && IsWindow(hWndMain)) DestroyWindow(hWndMain);
}
void editTargetChanged(const char* file) {
    // The name is copied because onPaint shows it again later, through showEditStatus, long after
    // this call.
    editTarget = file != nullptr ? file : "";
    if (hWndMain != nullptr) showEditStatus(hWndMain);
}

// ------------------------------------------------ creation and destruction

void releaseResources() {
    // Each handle is set to null once released, so a second call is harmless, as when a failed
    // creation is followed by WM_DESTROY.
    if (textFont != nullptr) DeleteObject(textFont);
    if (errorFont != nullptr) DeleteObject(errorFont);
    textFont = errorFont = nullptr;
    // The arrow is a shared system cursor: only the program's own are destroyed.
    if (hHandCursor != nullptr) DestroyCursor(hHandCursor);
    if (hGarbageCursor != nullptr) DestroyCursor(hGarbageCursor);
    hHandCursor = hGarbageCursor = nullptr;
    hArrowCursor = nullptr;
}

HFONT makeTextFont(bool italic) {
    return CreateFontA(15, 7, 0, 0, FW_NORMAL, italic ? TRUE : FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_TT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, "Courier New");
}

void failCreation(const char* text) {
    messageBoxRoutine(nullptr, text, appName, MB_SYSTEMMODAL | MB_ICONHAND | MB_OK);
    releaseResources();
}

// Runs inside CreateWindowA, before hWndMain is assigned, hence the window parameter. It prepares
// what createMainWindow needs next for the text window: the font and the button width.
LRESULT onCreate(HWND window) {
    textFont = makeTextFont(false);
    // The comma expression reports the failure, frees what was made so far and yields -1, which
    // makes CreateWindowA destroy the window and return null.
    if (textFont == nullptr) return failCreation("Out of memory creating text font"), -1;
    errorFont = makeTextFont(true);
    if (errorFont == nullptr) return failCreation("Out of memory creating error font"), -1;
    hArrowCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    hHandCursor = LoadCursorA(hThisInstance, "HANDCURSOR");
    hGarbageCursor = LoadCursorA(hThisInstance, "GARBAGECURSOR");
    if (hArrowCursor == nullptr || hHandCursor == nullptr || hGarbageCursor == nullptr)
        return failCreation("Out of memory loading cursors"), -1;

    HBITMAP frame = LoadBitmapA(hThisInstance, "BUTTON");
    BITMAP size = {};
    // The frame is loaded here only to be measured; drawButton loads it anew for each drawing.
    if (frame != nullptr && GetObjectA(frame, sizeof size, &size) != 0) {
        buttonWidth = size.bmWidth + 2;
        buttonHeight = size.bmHeight + 2;
    }
    if (frame != nullptr) DeleteObject(frame);
    HMENU bar = GetMenu(window);
    int popups = bar != nullptr ? GetMenuItemCount(bar) : 0;
    // Slots beyond the bar's last menu are set to null, which onMenuSelect never matches.
    for (int i = 0; i < menuPopupLimit; ++i) menuPopups[i] = i < popups ? GetSubMenu(bar, i) : nullptr;
    buttonCount = countButtons();

    ctl3dRegister(hThisInstance);
    ctl3dAutoSubclass(hThisInstance);
    return 0;
}

void onDestroy() {
    // Help is told to quit while hWndMain is still set, since the call names that window; the
    // handle is cleared at the end.
    helpRoutine(hWndMain, "WINHELP.HLP", HELP_QUIT, 0);
    helpRoutine(hWndMain, "KOLU.HLP", HELP_QUIT, 0);
    releaseResources();
    ctl3dUnregister(hThisInstance);
    if (bmpStatusBar != nullptr) DeleteObject(bmpStatusBar);
    bmpStatusBar = nullptr;
    // The text window and its record go with the main window: the console falls back to the
    // standard streams for whatever is printed after this.
    hWndText = nullptr;
    hWndTextWindow = nullptr;
    hWndMain = nullptr;
}

// The order matters: the bar ends where the status strip begins, and makeStatusBar draws to the
// size in RectStatus. The old bitmap is deleted first because makeStatusBar simply overwrites the
// handle. A client area of 640 by 400 puts the strip at y 381 to 400.
void onSize(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    RectStatus = {client.left, client.bottom - statusHeight, client.right, client.bottom};
    buttonBarRect = {client.left, client.top, client.left + buttonWidth + 8, RectStatus.top};
    if (bmpStatusBar != nullptr) DeleteObject(bmpStatusBar);
    bmpStatusBar = nullptr;
    makeStatusBar(window);
    // Null while the main window is being created, when sizes can already arrive.
    if (hWndTextWindow != nullptr)
        MoveWindow(hWndTextWindow, buttonWidth + 8, 0, (client.right - client.left) - buttonBarRect.right,
                   RectStatus.top, TRUE);
}

void onPaint(HWND window) {
    PAINTSTRUCT ps;
    BeginPaint(window, &ps);
    RECT meet;
    bool bar = IntersectRect(&meet, &ps.rcPaint, &buttonBarRect) != 0;
    bool status = IntersectRect(&meet, &ps.rcPaint, &RectStatus) != 0;
    // BeginPaint and EndPaint serve to learn and validate the damaged area; without them WM_PAINT
    // would keep coming. The drawing routines then fetch their own device context, so each part
    // touched is redrawn whole.
    EndPaint(window, &ps);
    if (bar) drawButtonBar(window);
    if (status) showEditStatus(window);
}

// Ends the program from the close command: the broadcast destroys the main window.
void onClose(HWND window) {
    everybody(CTRL_EXIT);
    // The broadcast may already have destroyed the window, hence the test before destroying it
    // here.
    if (IsWindow(window)) DestroyWindow(window);
    endProcessRoutine(0);
}

void onSizeLimits(HWND window, MINMAXINFO* limits) {
    // The system asks for the limits even before WM_CREATE, when the fitted size is not yet known.
    if (fittedWidth <= 0 || fittedHeight <= 0) return;
    RECT now;
    GetWindowRect(window, &now);
    // The fitted size is the upper bound for both dragging and maximizing, so the window can
    // shrink but not outgrow its text. Maximizing keeps the current top left corner.
    limits->ptMaxSize = {fittedWidth, fittedHeight};
    limits->ptMaxTrackSize = {fittedWidth, fittedHeight};
    limits->ptMaxPosition = {now.left, now.top};
}

// Grays the commands whose condition the text window denies; menu is the menu being opened.
void initMenu(HMENU menu) {
    if (hWndTextWindow == nullptr || menu == nullptr) return;
    bool selection = SendMessageA(hWndTextWindow, TWM_HASSELECTION, 0, 0) != 0;
    bool paste = SendMessageA(hWndTextWindow, TWM_CANPASTE, 0, 0) != 0;
    bool cut = SendMessageA(hWndTextWindow, TWM_CANCUT, 0, 0) != 0;
    bool clear = SendMessageA(hWndTextWindow, TWM_CANCLEAR, 0, 0) != 0;
    // WM_INITMENU passes the whole bar and WM_INITMENUPOPUP a single menu. Looking up by command
    // covers submenus too, and numbers not found in the menu are passed over.
    auto set = [menu](int id, bool on) { EnableMenuItem(menu, UINT(id), MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED)); };
    for (int id : {command::copy, command::evaluate, command::info, command::find, command::type,
                   command::loadFile, command::editFile})
        set(id, selection);
    set(command::paste, paste);
    set(command::cut, cut);
    set(command::clear, clear);
}

void showHelpNumber(HWND window, int number) {
    if (number == 0) {
        setStatusText(window, "");
        return;
    }
    char text[256];
    // A number without a string leaves the previous text standing.
    if (LoadStringA(hThisInstance, UINT(number), text, sizeof text) > 0) setStatusText(window, text);
}

void onMenuSelect(HWND window, WPARAM wParam, LPARAM lParam) {
    unsigned flags = HIWORD(wParam);
    int item = LOWORD(wParam);
    HMENU menu = reinterpret_cast<HMENU>(lParam);
    bool popup = flags != 0xFFFF && (flags & MF_POPUP) != 0;
    int index = -1;
    if (popup) {
        // For a pop-up the low word is a position within the menu, not a command, so it is turned
        // into a handle and looked up in menuPopups. A nested pop-up is not found there, keeps
        // index -1 and clears the text; the first menu of the bar has index 0 and shows string 1.
        HMENU handle = GetSubMenu(menu, item);
        for (int i = 0; i < menuPopupLimit; ++i)
            if (handle != nullptr && menuPopups[i] == handle) index = i;
    }
    showHelpNumber(window, menuHelpNumber(flags, popup, index, item));
}

// Gathers the globals afresh at each call, so the hit tests in mainRules work on the latest size
// without knowing of any window.
ButtonBar currentBar() {
    ButtonBar bar;
    bar.left = buttonBarRect.left;
    bar.top = buttonBarRect.top;
    bar.right = buttonBarRect.right;
    bar.buttonWidth = buttonWidth;
    bar.buttonHeight = buttonHeight;
    bar.count = buttonCount;
    return bar;
}

void onButtonDown(HWND window, int x, int y) {
    int i = buttonPressedAt(currentBar(), x, y);
    if (i < 0 || !buttonTable[i].enabled) return;
    pressedButton = i;
    // With the capture, moves and the release are delivered here even when the pointer has left
    // the window, so a press always gets its end.
    SetCapture(window);
    pressButton(window);
}

void onMouseMove(HWND window, int x, int y) {
    int cell = buttonHoveredAt(currentBar(), x, y);
    if (cell >= 0) {
        SetCursor(hHandCursor);
        // While a press is held, the button follows the pointer: drawn down over its own cell, up
        // over another. Both calls return at once if the picture is already right.
        if (pressedButton >= 0) {
            if (cell == pressedButton) pressButton(window);
            else releaseButton(window);
        }
        // The text is redrawn only when the cell changes, not at each move within it.
        if (cell != hoverButton) {
            hoverButton = cell;
            showHelpNumber(window, buttonTable[cell].helpText);
        }
        return;
    }
    if (pressedButton >= 0) releaseButton(window);
    SetCursor(hArrowCursor);
    if (hoverButton >= 0) {
        hoverButton = -1;
        setStatusText(window, "");
    }
}

void onButtonUp(HWND window) {
    // The command runs only if the button is still drawn down, so sliding off before letting go
    // cancels it.
    if (pressedButton >= 0 && buttonDrawnPressed) {
        SetCursor(hArrowCursor);
        // Posted rather than sent, so the button is released and the capture given up before the
        // command starts, which may open a dialog or jump away.
        PostMessageA(window, WM_COMMAND, WPARAM(buttonTable[pressedButton].command), 0);
        setStatusText(window, "");
        releaseButton(window);
    }
    // Cleared only after releaseButton, which needs the index to draw the button up.
    pressedButton = -1;
    ReleaseCapture();
}

LRESULT mainProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE: return onCreate(window);
        case WM_DESTROY: onDestroy(); return 0;
        case WM_SIZE: onSize(window); return 0;
        case WM_SETFOCUS:
            // The main window takes no typing itself: the keyboard goes on to the text window.
            if (hWndTextWindow != nullptr) SetFocus(hWndTextWindow);
            return 0;
        case WM_PAINT: onPaint(window); return 0;
        case WM_CLOSE: onClose(window); return 0;
        case WM_GETMINMAXINFO: onSizeLimits(window, reinterpret_cast<MINMAXINFO*>(lParam)); return 0;
        case WM_COMMAND: mainCommand(window, LOWORD(wParam)); return 0;
        case WM_INITMENU:
        case WM_INITMENUPOPUP: initMenu(reinterpret_cast<HMENU>(wParam)); return 0;
        case WM_MENUSELECT: onMenuSelect(window, wParam, lParam); return 0;
#ifdef KOLU_MODEL16
        case WM_SYSCOLORCHANGE: ctl3dColorChange(); return 0;
#else
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC: ctl3dColorChange(); return 0;
#endif
        // The casts to short keep the sign: with the mouse captured, a point left of or above the
        // window has negative coordinates, and -1 would otherwise read as 65535.
        case WM_MOUSEMOVE: onMouseMove(window, short(LOWORD(lParam)), short(HIWORD(lParam))); return 0;
        case WM_LBUTTONDOWN: onButtonDown(window, short(LOWORD(lParam)), short(HIWORD(lParam))); return 0;
        case WM_LBUTTONUP: onButtonUp(window); return 0;
        default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace

// ------------------------------------------------ classes and creation

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // A command that jumps back to the command loop (or fails) is recorded here and thrown
    // again by the pump once the system has returned from this procedure.
    try {
        return mainProcedure(window, message, wParam, lParam);
    } catch (...) {
        rememberCallbackError();
        // For WM_CREATE, -1 makes the creation fail, since a window whose set-up was cut short
        // must not stay; 0 would let it go on.
        return message == WM_CREATE ? -1 : 0;
    }
}

// Needs hThisInstance set, and must succeed before createMainWindow, which names the first class.
// It stops at the first class that cannot be registered.
BOOL registerClasses() {
    WNDCLASSA main = {};
    // No class cursor is given, so the system does not replace the hand or arrow that onMouseMove
    // sets.
    main.style = CS_HREDRAW | CS_VREDRAW;
    main.lpfnWndProc = MainWndProc;
    main.hInstance = hThisInstance;
    main.hIcon = LoadIconA(hThisInstance, "Kolu");
    main.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    main.lpszMenuName = "KoluMenu";
    main.lpszClassName = "KoluMainWindow";
    if (!RegisterClassA(&main)) return FALSE;
    WNDCLASSA classes = {};
    classes.style = CS_HREDRAW | CS_VREDRAW;
    classes.lpfnWndProc = ClassesWndProc;
    classes.hInstance = hThisInstance;
    classes.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    classes.lpszClassName = "KoluClassesWindow";
    if (!RegisterClassA(&classes)) return FALSE;
    return RegisterTextClass(hThisInstance);
}

BOOL createMainWindow(int showState) {
    hWndMain = CreateWindowA("KoluMainWindow", appName, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, hThisInstance, nullptr);
    if (hWndMain == nullptr) return FALSE;
    hAccelerators = LoadAcceleratorsA(hThisInstance, "KoluAccelerators");
    // Can only follow the main window's creation, as onCreate supplies buttonWidth and textFont.
    hWndTextWindow = CreateTextWindow(hThisInstance, hWndMain, buttonWidth + 9, 0, screenColumns, screenRows,
                                      textFont, hAccelerators);
    if (hWndTextWindow == nullptr) return FALSE;
    hWndText = textWindowRecord(hWndTextWindow);
    // The hooks are installed once both windows exist, so the front end cannot reach a half-built
    // window through them.
    frontEndHooks.garbageCursor = garbageCursor;
    frontEndHooks.arrowCursor = arrowCursor;
    frontEndHooks.destroyMainWindow = destroyMainWindow;
    frontEndHooks.editTargetChanged = editTargetChanged;

    RECT text;
    GetWindowRect(hWndTextWindow, &text);
    // Adds frame, scroll bar and button bar around the text window's measured size, so that all
    // its columns and rows fit. It must be set before SetWindowPos, whose result is bounded by
    // onSizeLimits.
    fittedWidth = 2 * GetSystemMetrics(SM_CXFRAME) + (text.right - text.left) + GetSystemMetrics(SM_CXVSCROLL) +
                  buttonWidth + 10;
    fittedHeight = 2 * GetSystemMetrics(SM_CYFRAME) + (text.bottom - text.top) + GetSystemMetrics(SM_CYCAPTION) +
                   GetSystemMetrics(SM_CYMENU) + 20;
    SetWindowPos(hWndMain, nullptr, 0, 0, fittedWidth, fittedHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW);
    ShowWindow(hWndMain, showState);
    UpdateWindow(hWndMain);
    return TRUE;
}

// ------------------------------------------------ drawing

void blitBitmap(HBITMAP bitmap, HWND window, int x, int y, DWORD rop) {
    // A picture that could not be loaded is simply not drawn.
    if (bitmap == nullptr) return;
    BITMAP size = {};
    GetObjectA(bitmap, sizeof size, &size);
    HDC dc = GetDC(window);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(dc, x, y, size.bmWidth, size.bmHeight, memory, 0, 0, rop);
    // The bitmap has to be deselected before the caller may delete it, and before another memory
    // context can select it.
    SelectObject(memory, old);
    DeleteDC(memory);
    ReleaseDC(window, dc);
}

static void blitNamed(const char* name, HWND window, int x, int y, DWORD rop) {
    HBITMAP bitmap = LoadBitmapA(hThisInstance, name);
    blitBitmap(bitmap, window, x, y, rop);
    if (bitmap != nullptr) DeleteObject(bitmap);
}

// The picture sits 3 pixels right of and 2 below its frame, and a press shifts it by one more each
// way. For button 2 with height 26 and top 0, the frame is at y 53 and the picture at 55, or 56
// when pressed.
static void drawButton(HWND window, int i, bool pressed) {
    int left = buttonBarRect.left, top = buttonBarRect.top;
    int offset = pressed ? 1 : 0;
    blitNamed(pressed ? "PUSHEDBUTTON" : "BUTTON", window, left + 4, top + 1 + i * buttonHeight, SRCCOPY);
    blitNamed(buttonTable[i].bitmap, window, left + 7 + offset, top + 3 + offset + i * buttonHeight, SRCCOPY);
    if (!buttonTable[i].enabled)
        blitNamed("DISABLED", window, left + 7 + offset, top + 3 + offset + i * buttonHeight, SRCAND);
}

void drawButtonBar(HWND window) {
    HDC dc = GetDC(window);
    HBRUSH grey = CreateSolidBrush(lightGrey);
    FillRect(dc, &buttonBarRect, grey);
    DeleteObject(grey);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    // A rectangle's right edge is exclusive, so right - 1 is the bar's last pixel column.
    MoveToEx(dc, buttonBarRect.right - 1, buttonBarRect.top, nullptr);
    LineTo(dc, buttonBarRect.right - 1, buttonBarRect.bottom);
    SelectObject(dc, oldPen);
    ReleaseDC(window, dc);
    for (int i = 0; i < buttonCount; ++i) drawButton(window, i, false);
    // Drawn over the raised version, so a repaint in the middle of a press keeps the button down.
    if (pressedButton >= 0 && buttonDrawnPressed) drawButton(window, pressedButton, true);
}

void pressButton(HWND window) {
    // The flag makes repeated calls free, which onMouseMove relies on as it calls this for each
    // move over the held button.
    if (pressedButton < 0 || buttonDrawnPressed) return;
    drawButton(window, pressedButton, true);
    buttonDrawnPressed = true;
}

void releaseButton(HWND window) {
    if (pressedButton < 0 || !buttonDrawnPressed) return;
    drawButton(window, pressedButton, false);
    buttonDrawnPressed = false;
}

// Composes the strip off screen, so that showEditStatus can restore it with one copy. RectStatus
// must be current and the former bitmap already deleted.
void makeStatusBar(HWND window) {
    int width = RectStatus.right - RectStatus.left + 1;
    int height = RectStatus.bottom - RectStatus.top + 1;
    HDC dc = GetDC(window);
    // Made compatible with the window's context: a fresh memory context holds a monochrome bitmap,
    // and one made from it would lose the colours.
    bmpStatusBar = CreateCompatibleBitmap(dc, width, height);
    HDC target = CreateCompatibleDC(dc);
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ oldTarget = SelectObject(target, bmpStatusBar);
    BITMAP size = {};
    if (HBITMAP background = LoadBitmapA(hThisInstance, "STATUSBAR")) {
        GetObjectA(background, sizeof size, &size);
        HGDIOBJ old = SelectObject(source, background);
        StretchBlt(target, 0, 0, width, height, source, 0, 0, size.bmWidth, size.bmHeight, SRCCOPY);
        SelectObject(source, old);
        DeleteObject(background);
    }
    if (HBITMAP separator = LoadBitmapA(hThisInstance, "STATUSBARSEP")) {
        GetObjectA(separator, sizeof size, &size);
        HGDIOBJ old = SelectObject(source, separator);
        // Only the height is stretched. In a client area 640 wide, width is 641 and the separator
        // starts at 520, between the help text, which ends at 518, and the target text, which
        // starts at 532.
        StretchBlt(target, width - 1 - 120, 0, size.bmWidth, height, source, 0, 0, size.bmWidth, size.bmHeight, SRCCOPY);
        SelectObject(source, old);
        DeleteObject(separator);
    }
    SelectObject(target, oldTarget);
    DeleteDC(source);
    DeleteDC(target);
    ReleaseDC(window, dc);
}

// The status texts' font: the stock variable-pitch font at its own size (a height of -1, the
// smallest, is one pixel high where the face scales).
static HFONT makeStatusFont() {
    LOGFONTA stock = {};
    GetObjectA(GetStockObject(ANSI_VAR_FONT), sizeof stock, &stock);
    // A width of 0 lets the font mapper pick the one that suits the height.
    stock.lfWidth = 0;
    stock.lfWeight = FW_NORMAL;
    return CreateFontIndirectA(&stock);
}

static void drawStatusText(HWND window, const RECT& area, const char* text) {
    HDC dc = GetDC(window);
    HFONT font = makeStatusFont();
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    // DrawTextA takes a rectangle it may write to, so it gets a copy.
    RECT r = area;
    // DT_NOPREFIX shows an ampersand in a file name as it is instead of underlining the next
    // letter.
    DrawTextA(dc, text, -1, &r, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(window, dc);
}

void showEditStatus(HWND window) {
    // The target can be announced before the first WM_SIZE has built the strip; the text is kept
    // in editTarget and drawn by a later paint.
    if (bmpStatusBar == nullptr) return;
    // Text is drawn transparently, so the old name must be wiped first. Copying the whole strip
    // also wipes the help text on the left.
    blitBitmap(bmpStatusBar, window, RectStatus.left, RectStatus.top, SRCCOPY);
    RECT area = {RectStatus.right - 108, RectStatus.top + 4, RectStatus.right - 7, RectStatus.bottom - 2};
    drawStatusText(window, area, editStatusText(editTarget.c_str()).c_str());
}

void setStatusText(HWND window, const char* text) {
    // Copied because callers pass short-lived buffers, such as the local one in showHelpNumber.
    statusText = text != nullptr ? text : "";
    RECT area = {RectStatus.left + 5, RectStatus.top + 4, RectStatus.right - 122, RectStatus.bottom - 2};
    HDC dc = GetDC(window);
    HBRUSH grey = CreateSolidBrush(lightGrey);
    // Fills only the left part, up to 122 pixels from the right, so the separator and the editor's
    // target stay untouched.
    FillRect(dc, &area, grey);
    DeleteObject(grey);
    ReleaseDC(window, dc);
    drawStatusText(window, area, statusText.c_str());
}

// The pointer holds only until the next setStatusText, which changes the string behind it.
const char* currentStatusText() { return statusText.c_str(); }
