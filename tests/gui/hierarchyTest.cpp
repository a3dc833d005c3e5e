// The class-hierarchy window under wine: its layout and size, drags, scrolling, reopening, a failed creation and a reload under it.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "runtime/tables.h"
#include "runtime/text.h"
#include "tests/gui/guiSupport.h"
#include "toplevel/classLayout.h"
#include "toplevel/errors.h"
#include "winui/classHierarchy.h"
#include "winui/mainWindow.h"

namespace {

using gui::act;
using gui::waitUntil;

// The tests run in tests/cli/fixtures.
const char* const fixtureLoad = ":load ../../fixtures/hierarchy.hs";

// The class of that name in the live table, or 0.
Class classNamed(const std::string& text) {
    for (Class c = MIN_CLASS; c < classMax(); ++c)
        if (text == textToStr(cclass(c).text)) return c;
    return 0;
}

const ClassHierarchy& shown() {
    const ClassHierarchy* h = shownClassHierarchy();
    EXPECT_NE(h, nullptr);
    static const ClassHierarchy none;
    return h != nullptr ? *h : none;
}

// The index of the node labelled text in the open window, or -1.
int nodeLabelled(const std::string& text) {
    const ClassHierarchy& h = shown();
    for (int i = 0; i < h.nodeCount(); ++i)
        if (h.graph.labels[size_t(h.classNodes[size_t(i)].cls)] == text) return i;
    return -1;
}

const ClassNode& node(int i) { return shownClassHierarchy()->classNodes[size_t(i)]; }

RECT windowRect(HWND window) {
    RECT r = {};
    GetWindowRect(window, &r);
    return r;
}

void send(UINT message, WPARAM wParam, int x, int y) {
    SendMessageA(hWndClasses, message, wParam, MAKELPARAM(short(x), short(y)));
}

// Whether a black pixel is within a pixel of (x, y) in the window's client area.
bool blackNear(int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (gui::pixelAt(hWndClasses, x + dx, y + dy) == RGB(0, 0, 0)) return true;
    return false;
}

// Scrolls the drawing so that node i stands near the top of the client area, where it shows.
void bringIntoView(int i) {
    int p = -shownClassHierarchy()->scrollY + node(i).top - 20;
    SendMessageA(hWndClasses, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, p), 0);
}

// Whether the label colour shows anywhere inside node i.
bool labelColourIn(int i) {
    bringIntoView(i);
    const ClassNode& n = node(i);
    UpdateWindow(hWndClasses);
    HDC dc = GetDC(hWndClasses);
    bool found = false;
    for (int y = n.top; y < n.bottom && !found; ++y)
        for (int x = n.left; x < n.right && !found; ++x) found = GetPixel(dc, x, y) == RGB(0, 0, 190);
    ReleaseDC(hWndClasses, dc);
    return found;
}

// Counts the thread's class-hierarchy windows into *counter.
BOOL CALLBACK countClassesWindows(HWND window, LPARAM counter) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    if (std::string(name) == "KoluClassesWindow") ++*reinterpret_cast<int*>(counter);
    return TRUE;
}

class Hierarchy : public ::testing::Test {
protected:
    void SetUp() override {
        gui::openMainWindow();
        ASSERT_NE(gui::mainWindow(), nullptr);
        // The prelude's classes and the fixture's are in the table after a session loads them.
        if (classNamed("Solid") == 0)
            ASSERT_TRUE(gui::runSession({act([](TextWindowRecord* w) { gui::queueLine(w, fixtureLoad); }),
                                         waitUntil([] { return classNamed("Solid") != 0; })}));
        ASSERT_NE(classNamed("Solid"), 0);
        gui::resetRecords();
        gui::bringToFront();
        gui::dispatchAll();
    }
    void TearDown() override {
        if (hWndClasses != nullptr) DestroyWindow(hWndClasses);
        gui::dispatchAll();
        EXPECT_EQ(hWndClasses, nullptr);
        EXPECT_EQ(shownClassHierarchy(), nullptr);
    }
    // Opens the window as command 504 does (outside a session the command waits for a loop).
    static void open() {
        createClassesWindow();
        gui::dispatchAll();
        ASSERT_NE(hWndClasses, nullptr);
        ASSERT_NE(shownClassHierarchy(), nullptr);
    }
    // The size the window takes for its layout now.
    static SIZE fitted() {
        FrameMetrics m = classWindowMetrics();
        const ClassHierarchy& h = shown();
        return {std::min(600, m.vScrollWidth + h.layoutWidth + 10), std::min(400, m.hScrollHeight + h.layoutHeight + 10)};
    }
};

// ------------------------------------------------ opening and layout

TEST_F(Hierarchy, OpensBesideTheActiveWindowWithThePureLayout) {
    RECT main = windowRect(gui::mainWindow());
    ASSERT_EQ(GetActiveWindow(), gui::mainWindow());
    open();
    char text[100] = {};
    GetClassNameA(hWndClasses, text, sizeof text);
    EXPECT_STREQ(text, "KoluClassesWindow");
    GetWindowTextA(hWndClasses, text, sizeof text);
    EXPECT_STREQ(text, "Class Hierarchy");
    LONG style = GetWindowLongA(hWndClasses, GWL_STYLE);
    for (LONG bit : {WS_CAPTION, WS_SYSMENU, WS_THICKFRAME, WS_VISIBLE}) EXPECT_EQ(style & bit, bit);
    EXPECT_EQ(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0);
    EXPECT_EQ(GetWindow(hWndClasses, GW_OWNER), gui::mainWindow());
    EXPECT_EQ(GetFocus(), hWndClasses);
    RECT r = windowRect(hWndClasses);
    EXPECT_EQ(r.left, main.left + 50);
    EXPECT_EQ(r.top, main.top + 50);

    // The nodes are the platform-neutral layout of the table under the window's font.
    ClassHierarchy pure;
    pure.graph = copyClassTable();
    buildLayout(pure, measureClassLabel);
    const ClassHierarchy& h = shown();
    EXPECT_EQ(h.graph.labels, pure.graph.labels);
    ASSERT_EQ(h.nodeCount(), pure.nodeCount());
    EXPECT_EQ(h.nodeCount(), classMax() - MIN_CLASS);
    for (int i = 0; i < h.nodeCount(); ++i) {
        const ClassNode &a = h.classNodes[size_t(i)], &b = pure.classNodes[size_t(i)];
        SCOPED_TRACE(h.graph.labels[size_t(a.cls)]);
        EXPECT_EQ(a.cls, b.cls);
        EXPECT_EQ(a.left, b.left);
        EXPECT_EQ(a.top, b.top);
        EXPECT_EQ(a.right, b.right);
        EXPECT_EQ(a.bottom, b.bottom);
    }
    for (const char* label : {"Eq", "Ord", "Shaped", "Solid", "Described", "Tagged"})
        EXPECT_GE(nodeLabelled(label), 0) << label;
    EXPECT_EQ(node(0).left, 10);   // the first root; its top moved down beside its subclasses

    // The layout's size, and the window's: min(600, ...) by min(400, ...).
    FrameMetrics m = classWindowMetrics();
    int right = 0, bottom = 0;
    for (const ClassNode& n : h.classNodes) {
        right = std::max(right, int(n.right));
        bottom = std::max(bottom, int(n.bottom));
    }
    EXPECT_EQ(h.layoutWidth, right + 2 * m.frameWidth);
    EXPECT_EQ(h.layoutHeight, bottom + 2 * m.frameHeight + m.captionHeight);
    SIZE size = fitted();
    EXPECT_EQ(r.right - r.left, size.cx);
    EXPECT_EQ(r.bottom - r.top, size.cy);

    EXPECT_TRUE(labelColourIn(nodeLabelled("Solid")));
    gui::saveForReview(hWndClasses, "hierarchy.bmp");
    EXPECT_TRUE(gui::boxes.empty());
}

TEST_F(Hierarchy, SizeStaysWithin50By50And600By400) {
    open();
    MINMAXINFO limits = {};
    SendMessageA(hWndClasses, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    EXPECT_EQ(limits.ptMinTrackSize.x, 50);
    EXPECT_EQ(limits.ptMinTrackSize.y, 50);
    EXPECT_EQ(limits.ptMaxTrackSize.x, 600);
    EXPECT_EQ(limits.ptMaxTrackSize.y, 400);
    EXPECT_EQ(limits.ptMaxSize.x, 600);
    EXPECT_EQ(limits.ptMaxSize.y, 400);
}

// ------------------------------------------------ dragging

TEST_F(Hierarchy, DragsKeepTheLabelInsideAndTheWindowInPlace) {
    open();
    const int i = nodeLabelled("Tagged");
    ASSERT_GE(i, 0);
    const struct {
        const char* what;
        int x, y;                    // where the pointer goes; -1000 and 1000 are past an edge
        bool rightEdge, bottomEdge;  // the expected corner is 10 inside that edge
        int left, top;               // otherwise the expected corner
    } drags[] = {
        {"inside", 60, 40, false, false, 60, 40},
        {"past the left edge", -1000, 40, false, false, 5, 40},
        {"past the top edge", 60, -1000, false, false, 60, 5},
        {"past the right edge", 1000, 40, true, false, 0, 40},
        {"past the bottom edge", 60, 1000, false, true, 60, 0},
        {"past both far edges", 1000, 1000, true, true, 0, 0},
    };
    for (const auto& d : drags) {
        SCOPED_TRACE(d.what);
        RECT before = windowRect(hWndClasses);
        int width = node(i).right - node(i).left, height = node(i).bottom - node(i).top;
        send(WM_LBUTTONDOWN, MK_LBUTTON, (node(i).left + node(i).right) / 2, (node(i).top + node(i).bottom) / 2);
        EXPECT_EQ(shown().draggedNode, i);
        EXPECT_EQ(GetCapture(), hWndClasses);
        int clientWidth = shown().clientWidth, clientHeight = shown().clientHeight;
        send(WM_MOUSEMOVE, MK_LBUTTON, d.x, d.y);
        EXPECT_EQ(node(i).left, d.rightEdge ? clientWidth - 10 : d.left);
        EXPECT_EQ(node(i).top, d.bottomEdge ? clientHeight - 10 : d.top);
        EXPECT_EQ(node(i).right - node(i).left, width);
        EXPECT_EQ(node(i).bottom - node(i).top, height);
        send(WM_LBUTTONUP, 0, d.x, d.y);
        gui::dispatchAll();
        EXPECT_EQ(shown().draggedNode, -1);
        EXPECT_NE(GetCapture(), hWndClasses);
        // The window fits the drawing again without moving its corner.
        RECT after = windowRect(hWndClasses);
        EXPECT_EQ(after.left, before.left);
        EXPECT_EQ(after.top, before.top);
        SIZE size = fitted();
        EXPECT_EQ(after.right - after.left, size.cx);
        EXPECT_EQ(after.bottom - after.top, size.cy);
    }
    gui::saveForReview(hWndClasses, "hierarchyDragged.bmp");
}

TEST_F(Hierarchy, APressOffEveryLabelDoesNothing) {
    open();
    ASSERT_EQ(nodeAt(shown(), 1, 1), -1);
    std::vector<ClassNode> before = shown().classNodes;
    RECT r = windowRect(hWndClasses);
    send(WM_LBUTTONDOWN, MK_LBUTTON, 1, 1);
    EXPECT_EQ(shown().draggedNode, -1);
    EXPECT_NE(GetCapture(), hWndClasses);
    send(WM_MOUSEMOVE, MK_LBUTTON, 80, 80);
    send(WM_LBUTTONUP, 0, 80, 80);
    gui::dispatchAll();
    ASSERT_EQ(shown().classNodes.size(), before.size());
    for (size_t k = 0; k < before.size(); ++k) {
        EXPECT_EQ(shown().classNodes[k].left, before[k].left);
        EXPECT_EQ(shown().classNodes[k].top, before[k].top);
    }
    RECT after = windowRect(hWndClasses);
    EXPECT_EQ(after.left, r.left);
    EXPECT_EQ(after.right, r.right);
    EXPECT_EQ(after.bottom, r.bottom);
}

// A click without moving hides the relations at the press and draws them again at the release.
TEST_F(Hierarchy, ClickHidesTheRelationsUntilTheRelease) {
    open();
    const int sub = nodeLabelled("Solid"), super = nodeLabelled("Shaped");
    ASSERT_GE(sub, 0);
    ASSERT_GE(super, 0);
    // Solid stands 50 pixels right of Shaped: the line between them crosses the empty gap.
    ASSERT_LT(node(super).right, node(sub).left);
    bringIntoView(super);
    int x = (node(sub).left - 4 + node(super).right + 4) / 2;
    int y = ((node(sub).top + node(sub).bottom) / 2 + (node(super).top + node(super).bottom) / 2) / 2;
    EXPECT_TRUE(blackNear(x, y));
    send(WM_LBUTTONDOWN, MK_LBUTTON, node(sub).left + 1, node(sub).top + 1);
    EXPECT_FALSE(blackNear(x, y));
    send(WM_LBUTTONUP, 0, node(sub).left + 1, node(sub).top + 1);
    EXPECT_TRUE(blackNear(x, y));
}

// ------------------------------------------------ scrolling

TEST_F(Hierarchy, ScrollingMovesFivePixelsAndStopsAtTheLayoutsEnd) {
    open();
    const struct {
        const char* what;
        UINT message;
        int bar;
        bool horizontal;
    } axes[] = {{"horizontal", WM_HSCROLL, SB_HORZ, true}, {"vertical", WM_VSCROLL, SB_VERT, false}};
    for (const auto& a : axes) {
        SCOPED_TRACE(a.what);
        auto offset = [&] { return a.horizontal ? shown().scrollX : shown().scrollY; };
        auto start = [&] { return int(a.horizontal ? node(0).left : node(0).top); };
        auto end = [&] { return int(a.horizontal ? node(0).right : node(0).bottom); };
        const int extent = a.horizontal ? shown().layoutWidth : shown().layoutHeight;
        const int first = start(), length = end() - start();
        int barEnd = 0, barStart = 0;
        GetScrollRange(hWndClasses, a.bar, &barStart, &barEnd);
        auto scroll = [&](WPARAM code) { SendMessageA(hWndClasses, a.message, code, 0); };
        auto barShows = [&](int position) {
            if (barEnd > 0) EXPECT_EQ(GetScrollPos(hWndClasses, a.bar), position);
        };

        scroll(SB_LINEUP);   // at the start already
        EXPECT_EQ(offset(), 0);
        scroll(SB_LINEDOWN);
        EXPECT_EQ(offset(), -5);
        EXPECT_EQ(start(), first - 5);
        EXPECT_EQ(end() - start(), length);
        barShows(5);
        scroll(SB_PAGEDOWN);
        EXPECT_EQ(offset(), -10);
        barShows(10);
        for (WPARAM ignored : {SB_THUMBTRACK, SB_TOP, SB_BOTTOM, SB_ENDSCROLL}) scroll(MAKEWPARAM(ignored, 70));
        EXPECT_EQ(offset(), -10);
        for (int k = 0; k < 1000 && -offset() < extent; ++k) scroll(SB_LINEDOWN);
        EXPECT_GE(-offset(), extent);
        EXPECT_LT(-offset(), extent + 5);
        int last = offset();
        scroll(SB_LINEDOWN);
        EXPECT_EQ(offset(), last);
        scroll(SB_PAGEUP);
        EXPECT_EQ(offset(), last + 5);
        scroll(SB_LINEUP);
        EXPECT_EQ(offset(), last + 10);
        scroll(MAKEWPARAM(SB_THUMBPOSITION, 20));
        EXPECT_EQ(offset(), -20);
        EXPECT_EQ(start(), first - 20);
        barShows(20);
        scroll(MAKEWPARAM(SB_THUMBPOSITION, 0));
        EXPECT_EQ(offset(), 0);
        EXPECT_EQ(start(), first);
    }
}

// ------------------------------------------------ reopening and failures

TEST_F(Hierarchy, ReopeningGivesOneFreshWindowAtTheOldPlace) {
    open();
    HWND old = hWndClasses;
    RECT r = windowRect(old);
    MoveWindow(old, 123, 77, r.right - r.left, r.bottom - r.top, TRUE);
    const int i = nodeLabelled("Eq");
    send(WM_LBUTTONDOWN, MK_LBUTTON, node(i).left + 1, node(i).top + 1);
    send(WM_MOUSEMOVE, MK_LBUTTON, 300, 200);
    send(WM_LBUTTONUP, 0, 300, 200);
    gui::dispatchAll();

    open();
    EXPECT_FALSE(IsWindow(old));
    int count = 0;
    EnumThreadWindows(GetCurrentThreadId(), countClassesWindows, reinterpret_cast<LPARAM>(&count));
    EXPECT_EQ(count, 1);
    RECT now = windowRect(hWndClasses);
    EXPECT_EQ(now.left, 123);
    EXPECT_EQ(now.top, 77);
    // Built afresh: the dragged label is back in its place.
    ClassHierarchy pure;
    pure.graph = copyClassTable();
    buildLayout(pure, measureClassLabel);
    EXPECT_EQ(node(nodeLabelled("Eq")).left, pure.classNodes[size_t(nodeLabelled("Eq"))].left);
    EXPECT_EQ(node(nodeLabelled("Eq")).top, pure.classNodes[size_t(nodeLabelled("Eq"))].top);
}

TEST_F(Hierarchy, AWindowThatCannotBeCreatedIsReported) {
    ASSERT_TRUE(UnregisterClassA("KoluClassesWindow", hThisInstance));
    createClassesWindow();
    gui::dispatchAll();
    EXPECT_EQ(hWndClasses, nullptr);
    ASSERT_EQ(gui::boxes.size(), 1u);
    EXPECT_EQ(gui::boxes[0].text, "Error creating window");
    EXPECT_EQ(gui::boxes[0].caption, appName);
    EXPECT_EQ(gui::boxes[0].style & MB_ICONMASK, UINT(MB_ICONWARNING));
    // The class again, as the program registers it.
    WNDCLASSA classes = {};
    classes.style = CS_HREDRAW | CS_VREDRAW;
    classes.lpfnWndProc = ClassesWndProc;
    classes.hInstance = hThisInstance;
    classes.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    classes.lpszClassName = "KoluClassesWindow";
    ASSERT_TRUE(RegisterClassA(&classes));
}

// ------------------------------------------------ a reload under the open window

// The window paints from its own copy of the classes: a reload that drops the fixture leaves
// its labels (and their relations) in place until the window is opened again.
TEST_F(Hierarchy, AReloadDroppingTheFixtureKeepsTheLabels) {
    int labels = 0;
    EXPECT_TRUE(gui::runSession({
        act([](TextWindowRecord* w) { gui::queueLine(w, fixtureLoad); }),
        waitUntil([] { return classNamed("Solid") != 0; }),
        act([](TextWindowRecord*) {
            SendMessageA(gui::mainWindow(), WM_COMMAND, 504, 0);
            EXPECT_NE(hWndClasses, nullptr);
        }),
        act([&](TextWindowRecord* w) {
            ASSERT_NE(shownClassHierarchy(), nullptr);
            labels = shown().nodeCount();
            EXPECT_GE(nodeLabelled("Described"), 0);
            gui::queueLine(w, ":load");
        }),
        waitUntil([] { return classNamed("Solid") == 0; }),
        act([&](TextWindowRecord*) {
            ASSERT_NE(hWndClasses, nullptr);
            EXPECT_EQ(shown().nodeCount(), labels);
            for (const char* label : {"Shaped", "Solid", "Described", "Tagged"}) EXPECT_GE(nodeLabelled(label), 0);
            InvalidateRect(hWndClasses, nullptr, TRUE);
            EXPECT_TRUE(labelColourIn(nodeLabelled("Described")));
            gui::saveForReview(hWndClasses, "hierarchyAfterReload.bmp");
            open();   // reopened: the table as it is now
            EXPECT_EQ(nodeLabelled("Solid"), -1);
            EXPECT_EQ(shown().nodeCount(), classMax() - MIN_CLASS);
        }),
    }));
}

}  // namespace
