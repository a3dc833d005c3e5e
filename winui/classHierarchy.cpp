// The class-hierarchy window "KoluClassesWindow": the labels of the loaded classes, their relations, drags and scrolling.
#include "winui/classHierarchy.h"

#include <memory>
#include <new>

#include "toplevel/errors.h"
#include "winui/mainWindow.h"
#include "winui/systemRoutines.h"
#include "winui/textWindow.h"

HWND hWndClasses = nullptr;

namespace {

// ------------------------------------------------ state
// At most one window exists, so its state lives here. The drawing is the window's own copy
// of the classes: painting never reads the live table, which a reload may change meanwhile.

std::unique_ptr<ClassHierarchy> drawing;   // null without a window, or when it could not be made
HCURSOR moveCursor = nullptr, arrowCursor = nullptr;
POINT remembered = {10, 10};               // the window's top-left corner, as last moved
bool sizing = false;                       // the size handler is running

constexpr COLORREF labelColour = RGB(0, 0, 190);

// The label font; the caller deletes it.
HFONT makeLabelFont() {
    return CreateFontA(15, 7, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_TT_PRECIS, CLIP_TT_ALWAYS,
                       DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, "Arial New");
}

// The label font selected into a context for as long as this lives.
class LabelFontIn {
public:
    explicit LabelFontIn(HDC dc) : dc_(dc), font_(makeLabelFont()), old_(SelectObject(dc, font_)) {}
    ~LabelFontIn() {
        SelectObject(dc_, old_);
        DeleteObject(font_);
    }
    LabelFontIn(const LabelFontIn&) = delete;
    LabelFontIn& operator=(const LabelFontIn&) = delete;

private:
    HDC dc_;
    HFONT font_;
    HGDIOBJ old_;
};

LabelSize measureIn(HDC dc, const std::string& label) {
    SIZE size = {0, 0};
    GetTextExtentPoint32A(dc, label.c_str(), int(label.size()), &size);
    return {int(size.cx), int(size.cy)};
}

// ------------------------------------------------ building

// Makes the window's drawing from the classes that exist now; with no room for it the window
// stays empty.
void buildDrawing(HWND window) {
    drawing.reset();
    try {
        auto made = std::make_unique<ClassHierarchy>();
        made->graph = copyClassTable();
        made->classNodes.reserve(made->graph.labels.size());
        made->nodeOf.reserve(made->graph.labels.size());
        drawing = std::move(made);
    } catch (const std::bad_alloc&) {
        messageBoxRoutine(window, "Out of memory: create nodes list", nullptr, MB_OK | MB_ICONWARNING);
    }
    if (drawing) {
        HDC dc = GetDC(window);
        try {
            LabelFontIn font(dc);
            buildLayout(*drawing, [dc](const std::string& label) { return measureIn(dc, label); });
        } catch (...) {
            ReleaseDC(window, dc);
            throw;
        }
        ReleaseDC(window, dc);
    }
    moveCursor = LoadCursorA(hThisInstance, "MOVECLASSCURSOR");
    arrowCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    SetScrollPos(window, SB_HORZ, 0, TRUE);
    SetScrollPos(window, SB_VERT, 0, TRUE);
    if (drawing) fitLayout(*drawing, classWindowMetrics());
}

LabelSize windowSize() {
    ClassHierarchy none;
    return fittedWindowSize(drawing ? *drawing : none, classWindowMetrics());
}

// Gives the window the size that shows the whole layout, at its remembered place.
void fitWindow(HWND window) {
    if (!drawing) return;
    fitLayout(*drawing, classWindowMetrics());
    LabelSize size = windowSize();
    MoveWindow(window, remembered.x, remembered.y, size.width, size.height, TRUE);
}

// ------------------------------------------------ painting

void paint(HWND window, HDC dc) {
    if (!drawing) return;
    const ClassHierarchy& h = *drawing;
    // While a label is dragged the relations would trail behind it: they come back at the release.
    if (h.draggedNode < 0) {
        for (const Relation& r : relationsOf(h)) {
            if (r.loop) {
                Arc(dc, r.x1, r.y1, r.x2, r.y2, r.x1, r.y1, r.x1 + 1, r.y1 + 1);
            } else {
                MoveToEx(dc, r.x1, r.y1, nullptr);
                LineTo(dc, r.x2, r.y2);
            }
        }
    }
    LabelFontIn font(dc);
    COLORREF oldColour = SetTextColor(dc, labelColour);
    for (const ClassNode& n : h.classNodes) {
        Rectangle(dc, n.left - 4, n.top - 2, n.right + 4, n.bottom + 2);
        MoveToEx(dc, n.right + 4, n.top, nullptr);
        LineTo(dc, n.right + 4, n.bottom + 2);
        LineTo(dc, n.left - 2, n.bottom + 2);
        const std::string& label = h.graph.labels[size_t(n.cls)];
        TextOutA(dc, n.left, n.top, label.c_str(), int(label.size()));
    }
    SetTextColor(dc, oldColour);
}

void paintNow(HWND window) {
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
}

// ------------------------------------------------ mouse

int signedX(LPARAM lParam) { return int(short(LOWORD(lParam))); }
int signedY(LPARAM lParam) { return int(short(HIWORD(lParam))); }

void pressed(HWND window, LPARAM lParam) {
    if (!drawing) return;
    int hit = nodeAt(*drawing, signedX(lParam), signedY(lParam));
    if (hit < 0) return;
    SetCursor(moveCursor);
    drawing->draggedNode = hit;
    InvalidateRect(window, nullptr, TRUE);
    SetCapture(window);
}

void moved(HWND window, LPARAM lParam) {
    if (!drawing || drawing->draggedNode < 0) {
        SetCursor(arrowCursor);
        return;
    }
    SetCursor(moveCursor);
    PixelRect r = dragNodeTo(*drawing, signedX(lParam), signedY(lParam));
    RECT redraw = {r.left, r.top, r.right, r.bottom};
    InvalidateRect(window, &redraw, TRUE);
    UpdateWindow(window);
}

void released(HWND window) {
    if (!drawing || drawing->draggedNode < 0) return;
    ReleaseCapture();
    drawing->draggedNode = -1;
    SetCursor(arrowCursor);
    paintNow(window);
    fitWindow(window);
}

// ------------------------------------------------ scrolling and size

void scrolled(HWND window, ScrollAxis axis, WPARAM wParam) {
    if (!drawing) return;
    int bar = axis == ScrollAxis::horizontal ? SB_HORZ : SB_VERT;
    int& offset = axis == ScrollAxis::horizontal ? drawing->scrollX : drawing->scrollY;
    bool horizontal = axis == ScrollAxis::horizontal;
    switch (LOWORD(wParam)) {
        case SB_LINEDOWN:
        case SB_PAGEDOWN:
            if (!scrollStepBy(*drawing, axis, true)) return;
            SetScrollPos(window, bar, -offset, TRUE);
            ScrollWindow(window, horizontal ? -scrollStep : 0, horizontal ? 0 : -scrollStep, nullptr, nullptr);
            UpdateWindow(window);
            return;
        case SB_LINEUP:
        case SB_PAGEUP:
            if (!scrollStepBy(*drawing, axis, false)) return;
            SetScrollPos(window, bar, -offset, TRUE);
            ScrollWindow(window, horizontal ? scrollStep : 0, horizontal ? 0 : scrollStep, nullptr, nullptr);
            UpdateWindow(window);
            return;
        case SB_THUMBPOSITION: {
            int p = int(HIWORD(wParam));
            SetScrollPos(window, bar, p, TRUE);
            scrollToPosition(*drawing, axis, p);
            paintNow(window);
            return;
        }
        default: return;   // tracking, top, bottom and the end of a scroll
    }
}

// The bars change the client area, which would call the handler again while it runs.
void resized(HWND window, LPARAM lParam) {
    if (sizing || !drawing) return;
    sizing = true;
    drawing->clientWidth = LOWORD(lParam);
    drawing->clientHeight = HIWORD(lParam);
    SetScrollRange(window, SB_HORZ, 0, scrollRangeEnd(*drawing, ScrollAxis::horizontal), TRUE);
    SetScrollRange(window, SB_VERT, 0, scrollRangeEnd(*drawing, ScrollAxis::vertical), TRUE);
    sizing = false;
}

void limitSize(MINMAXINFO* limits) {
    limits->ptMinTrackSize = {smallestWindowWidth, smallestWindowHeight};
    limits->ptMaxTrackSize = {largestWindowWidth, largestWindowHeight};
    limits->ptMaxSize = {largestWindowWidth, largestWindowHeight};
}

void destroyed(HWND window) {
    drawing.reset();
    if (moveCursor != nullptr) DestroyCursor(moveCursor);
    moveCursor = nullptr;
    if (hWndClasses == window) hWndClasses = nullptr;
}

LRESULT classesProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE: buildDrawing(window); return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(window, &ps);
            try {
                paint(window, dc);
            } catch (...) {
                EndPaint(window, &ps);
                throw;
            }
            EndPaint(window, &ps);
            return 0;
        }
        case WM_LBUTTONDOWN: pressed(window, lParam); return 0;
        case WM_MOUSEMOVE: moved(window, lParam); return 0;
        case WM_LBUTTONUP: released(window); return 0;
        case WM_HSCROLL: scrolled(window, ScrollAxis::horizontal, wParam); return 0;
        case WM_VSCROLL: scrolled(window, ScrollAxis::vertical, wParam); return 0;
        case WM_MOVE: {
            // The frame's corner itself: one computed back from the client area's corner and
            // the frame metrics drifts a little at every refit.
            RECT r;
            if (GetWindowRect(window, &r)) remembered = {r.left, r.top};
            return 0;
        }
        case WM_SIZE: resized(window, lParam); return 0;
        case WM_GETMINMAXINFO: limitSize(reinterpret_cast<MINMAXINFO*>(lParam)); return 0;
        case WM_DESTROY: destroyed(window); return 0;
        default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace

// ------------------------------------------------ the window

LRESULT CALLBACK ClassesWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // An error (a collection, a stack too deep) is recorded and thrown again by the pump.
    try {
        return classesProcedure(window, message, wParam, lParam);
    } catch (...) {
        rememberCallbackError();
        return message == WM_CREATE ? -1 : 0;
    }
}

void createClassesWindow() {
    POINT at = remembered;
    if (hWndClasses != nullptr) {
        RECT r;
        GetWindowRect(hWndClasses, &r);
        at = {r.left, r.top};
        DestroyWindow(hWndClasses);
    } else if (HWND active = GetActiveWindow(); active != nullptr || hWndMain != nullptr) {
        RECT r;
        GetWindowRect(active != nullptr ? active : hWndMain, &r);
        at = {r.left + 50, r.top + 50};
    }
    HWND owner = GetActiveWindow();
    if (owner == nullptr) owner = hWndMain;
    hWndClasses = CreateWindowA("KoluClassesWindow", "Class Hierarchy",
                                WS_CAPTION | WS_VSCROLL | WS_HSCROLL | WS_SYSMENU | WS_THICKFRAME, 0, 0, 0, 0, owner,
                                nullptr, hThisInstance, nullptr);
    if (hWndClasses == nullptr) {
        messageBoxRoutine(hWndMain, "Error creating window", appName, MB_OK | MB_ICONWARNING);
        return;
    }
    LabelSize size = windowSize();
    MoveWindow(hWndClasses, at.x, at.y, size.width, size.height, TRUE);
    ShowWindow(hWndClasses, SW_SHOWNORMAL);
    UpdateWindow(hWndClasses);
    SetFocus(hWndClasses);
}

// ------------------------------------------------ what the window uses

const ClassHierarchy* shownClassHierarchy() { return hWndClasses != nullptr ? drawing.get() : nullptr; }

LabelSize measureClassLabel(const std::string& label) {
    HDC dc = GetDC(nullptr);
    LabelSize size;
    {
        LabelFontIn font(dc);
        size = measureIn(dc, label);
    }
    ReleaseDC(nullptr, dc);
    return size;
}

FrameMetrics classWindowMetrics() {
    return {GetSystemMetrics(SM_CXFRAME), GetSystemMetrics(SM_CYFRAME), GetSystemMetrics(SM_CYCAPTION),
            GetSystemMetrics(SM_CXVSCROLL), GetSystemMetrics(SM_CYHSCROLL)};
}
