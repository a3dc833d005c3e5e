// The main window without the interpreter: size, menu, accelerators, status texts, tool buttons, stand-ins, guards.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "tests/gui/guiSupport.h"
#include "toplevel/entryActions.h"
#include "winui/classHierarchy.h"
#include "winui/mainRules.h"
#include "winui/mainWindow.h"
#include "winui/textWindow.h"

namespace {

class MainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        gui::openMainWindow();
        ASSERT_NE(gui::mainWindow(), nullptr);
        ASSERT_NE(gui::record(), nullptr);
        gui::resetRecords();
        gui::dispatchAll();
        setStatusText(gui::mainWindow(), "");
    }
    // The command the main window has been posted, or 0; taken off the queue.
    static int postedCommand() {
        MSG msg;
        int id = 0;
        while (PeekMessageA(&msg, gui::mainWindow(), WM_COMMAND, WM_COMMAND, PM_REMOVE)) id = LOWORD(msg.wParam);
        return id;
    }
    static LPARAM point(int x, int y) { return MAKELPARAM(x, y); }
    static int buttonCentreY(int i) { return i * buttonHeight + buttonHeight / 2; }
};

// ------------------------------------------------ size

TEST_F(MainWindow, FittedSizeShowsEveryCellAndIsTheLargest) {
    TextWindowRecord* w = gui::record();
    EXPECT_EQ(w->rows, 25);
    EXPECT_EQ(w->columns, 80);
    // Every cell shows: nothing is left to scroll to.
    EXPECT_GE(w->visibleRows, 25);
    EXPECT_GE(w->visibleColumns, 80);
    EXPECT_EQ(verticalMaximum(w), 0);
    EXPECT_EQ(horizontalMaximum(w), 0);
    EXPECT_EQ(w->topRow, 0);
    EXPECT_EQ(w->leftColumn, 0);
    RECT r;
    GetWindowRect(gui::mainWindow(), &r);
    EXPECT_EQ(r.right - r.left, fittedWidth);
    EXPECT_EQ(r.bottom - r.top, fittedHeight);

    // Neither dragging the frame nor maximizing makes it larger.
    MINMAXINFO limits = {};
    SendMessageA(gui::mainWindow(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    EXPECT_EQ(limits.ptMaxTrackSize.x, fittedWidth);
    EXPECT_EQ(limits.ptMaxTrackSize.y, fittedHeight);
    EXPECT_EQ(limits.ptMaxSize.x, fittedWidth);
    EXPECT_EQ(limits.ptMaxPosition.x, r.left);
    EXPECT_EQ(limits.ptMaxPosition.y, r.top);
}

// ------------------------------------------------ menu

TEST_F(MainWindow, MenuHoldsItsItemsWithTheirNumbers) {
    struct Item {
        int popup;
        const char* text;
        int id;   // 0: a separator
    };
    const std::vector<Item> items = {
        {0, "&Script Manager...\tF10", 101}, {0, "&Reload\tF9", 102}, {0, "", 0}, {0, "E&xit", 103},
        {1, "Cu&t\tCtrl+X", 204}, {1, "&Copy\tCtrl+C", 201}, {1, "&Paste\tCtrl+V", 202},
        {1, "C&lear\tCtrl+Del", 205}, {1, "", 0}, {1, "Text E&ditor", 203},
        {2, "&Run", 301}, {2, "&Stop program", 302},
        {3, "&Set ...", 401}, {3, "Sa&ve", 402}, {3, "&Load", 403}, {3, "&Edit 'Kolu.Ini'", 404},
        {4, "&Names...", 502}, {4, "&Type constructors...", 503}, {4, "&Classes...", 501}, {4, "", 0},
        {4, "&Hierarchy", 504},
        {5, "&Contents\tF1 ", 601}, {5, "&Using help", 602}, {5, "", 0}, {5, "&About Kolu for Windows...", 603},
    };
    HMENU bar = GetMenu(gui::mainWindow());
    ASSERT_EQ(GetMenuItemCount(bar), 6);
    const char* titles[] = {"&File", "&Edit", "&Run", "&Options", "&Browse", "&Help"};
    for (int i = 0; i < 6; ++i) {
        char text[100] = {};
        GetMenuStringA(bar, UINT(i), text, sizeof text, MF_BYPOSITION);
        EXPECT_STREQ(text, titles[i]);
        EXPECT_EQ(menuPopups[i], GetSubMenu(bar, i));
    }
    // Help stands at the right end of the bar.
    MENUITEMINFOA help = {};
    help.cbSize = sizeof help;
    help.fMask = MIIM_FTYPE;
    GetMenuItemInfoA(bar, 5, TRUE, &help);
    EXPECT_TRUE(help.fType & MFT_RIGHTJUSTIFY);

    std::vector<int> position(6, 0);
    for (const Item& item : items) {
        SCOPED_TRACE(item.text);
        HMENU popup = GetSubMenu(bar, item.popup);
        int at = position[size_t(item.popup)]++;
        if (item.id == 0) {
            EXPECT_TRUE(GetMenuState(popup, UINT(at), MF_BYPOSITION) & MF_SEPARATOR);
            continue;
        }
        EXPECT_EQ(int(GetMenuItemID(popup, at)), item.id);
        char text[100] = {};
        GetMenuStringA(popup, UINT(at), text, sizeof text, MF_BYPOSITION);
        EXPECT_STREQ(text, item.text);
    }
    for (int i = 0; i < 6; ++i) EXPECT_EQ(GetMenuItemCount(GetSubMenu(bar, i)), position[size_t(i)]);
}

int received = 0;   // the command the probe window was sent
LRESULT CALLBACK probeProcedure(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_COMMAND) received = LOWORD(wp);
    return DefWindowProcA(h, m, wp, lp);
}

// The accelerator table turns each of its keys into its command for the window it names.
TEST_F(MainWindow, AcceleratorsGiveTheirCommands) {
    struct Case {
        UINT message;
        WPARAM key;
        int command;
    };
    const Case cases[] = {
        {WM_KEYDOWN, VK_F10, 101}, {WM_KEYDOWN, VK_F9, 102}, {WM_KEYDOWN, VK_F1, 601},
        {WM_CHAR, 24, 204},        {WM_CHAR, 3, 201},        {WM_CHAR, 22, 202},
    };
    WNDCLASSA probe = {};
    probe.lpfnWndProc = probeProcedure;
    probe.hInstance = GetModuleHandleA(nullptr);
    probe.lpszClassName = "KoluAcceleratorProbe";
    RegisterClassA(&probe);
    HWND target = CreateWindowA("KoluAcceleratorProbe", "", 0, 0, 0, 10, 10, nullptr, nullptr, probe.hInstance, nullptr);
    ASSERT_NE(target, nullptr);
    ASSERT_NE(hAccelerators, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        received = 0;
        MSG msg = {target, c.message, c.key, 1, 0, {0, 0}};
        EXPECT_TRUE(TranslateAcceleratorA(target, hAccelerators, &msg));
        EXPECT_EQ(received, c.command);
    }
    // A plain letter is no accelerator.
    MSG plain = {target, WM_CHAR, 'x', 1, 0, {0, 0}};
    EXPECT_FALSE(TranslateAcceleratorA(target, hAccelerators, &plain));
    DestroyWindow(target);
}

// ------------------------------------------------ status texts

TEST_F(MainWindow, StatusBarShowsTheMenusHelpTexts) {
    HWND main = gui::mainWindow();
    HMENU bar = GetMenu(main);
    SendMessageA(main, WM_MENUSELECT, MAKEWPARAM(0, MF_POPUP), reinterpret_cast<LPARAM>(bar));
    EXPECT_STREQ(currentStatusText(), "Manage script files (Open, New...)");
    SendMessageA(main, WM_MENUSELECT, MAKEWPARAM(4, MF_POPUP), reinterpret_cast<LPARAM>(bar));
    EXPECT_STREQ(currentStatusText(), "Browse classes, instances, members, names and type constructors");
    SendMessageA(main, WM_MENUSELECT, MAKEWPARAM(102, 0), reinterpret_cast<LPARAM>(GetSubMenu(bar, 0)));
    EXPECT_STREQ(currentStatusText(), "Reload script files");
    SendMessageA(main, WM_MENUSELECT, MAKEWPARAM(501, 0), reinterpret_cast<LPARAM>(GetSubMenu(bar, 4)));
    EXPECT_STREQ(currentStatusText(), "Browse current defined classes, instances and memebers");
    // A number without a text leaves the status text as it was.
    SendMessageA(main, WM_MENUSELECT, MAKEWPARAM(705, 0), reinterpret_cast<LPARAM>(GetSubMenu(bar, 4)));
    EXPECT_STREQ(currentStatusText(), "Browse current defined classes, instances and memebers");
    SendMessageA(main, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    EXPECT_STREQ(currentStatusText(), "");
}

TEST_F(MainWindow, HoveringOverAButtonShowsItsHelpUntilThePointerLeaves) {
    HWND main = gui::mainWindow();
    SendMessageA(main, WM_MOUSEMOVE, 0, point(10, buttonCentreY(7)));
    EXPECT_EQ(hoverButton, 7);
    EXPECT_STREQ(currentStatusText(), "Evaluate  \"main\"  expression");
    SendMessageA(main, WM_MOUSEMOVE, 0, point(10, buttonCentreY(9)));
    EXPECT_STREQ(currentStatusText(), "Run text editor");
    SendMessageA(main, WM_MOUSEMOVE, 0, point(buttonWidth + 20, buttonCentreY(9)));
    EXPECT_EQ(hoverButton, -1);
    EXPECT_STREQ(currentStatusText(), "");
}

// ------------------------------------------------ tool buttons

TEST_F(MainWindow, ButtonPostsItsCommandOnlyWhenReleasedOverItsCell) {
    HWND main = gui::mainWindow();
    postedCommand();
    SendMessageA(main, WM_LBUTTONDOWN, MK_LBUTTON, point(10, buttonCentreY(2)));
    EXPECT_EQ(pressedButton, 2);
    EXPECT_TRUE(buttonDrawnPressed);
    SendMessageA(main, WM_LBUTTONUP, 0, point(10, buttonCentreY(2)));
    EXPECT_EQ(postedCommand(), 102);
    EXPECT_EQ(pressedButton, -1);
    EXPECT_FALSE(buttonDrawnPressed);

    // Off its cell it is drawn released and posts nothing; back over it, it is pressed again.
    SendMessageA(main, WM_LBUTTONDOWN, MK_LBUTTON, point(10, buttonCentreY(2)));
    SendMessageA(main, WM_MOUSEMOVE, MK_LBUTTON, point(10, buttonCentreY(3)));
    EXPECT_FALSE(buttonDrawnPressed);
    SendMessageA(main, WM_MOUSEMOVE, MK_LBUTTON, point(10, buttonCentreY(2)));
    EXPECT_TRUE(buttonDrawnPressed);
    SendMessageA(main, WM_MOUSEMOVE, MK_LBUTTON, point(10, buttonCentreY(3)));
    SendMessageA(main, WM_LBUTTONUP, 0, point(10, buttonCentreY(3)));
    EXPECT_EQ(postedCommand(), 0);
    EXPECT_EQ(pressedButton, -1);

    // Below the last button there is none to press.
    SendMessageA(main, WM_LBUTTONDOWN, MK_LBUTTON, point(10, buttonCount * buttonHeight));
    EXPECT_EQ(pressedButton, -1);
    SendMessageA(main, WM_LBUTTONUP, 0, point(10, buttonCount * buttonHeight));
    EXPECT_EQ(postedCommand(), 0);
}

TEST_F(MainWindow, ButtonBarIsDrawnFromTheResources) {
    HWND main = gui::mainWindow();
    InvalidateRect(main, nullptr, TRUE);
    // The bar's grey, the black line at its right edge, and the frame's white top-left corner.
    EXPECT_EQ(gui::pixelAt(main, 1, 0), RGB(192, 192, 192));
    EXPECT_EQ(gui::pixelAt(main, buttonBarRect.right - 1, 5), RGB(0, 0, 0));
    EXPECT_EQ(gui::pixelAt(main, 4, 1), RGB(255, 255, 255));
    // Pressed, the frame's corner is black.
    SendMessageA(main, WM_LBUTTONDOWN, MK_LBUTTON, point(10, buttonCentreY(0)));
    EXPECT_TRUE(buttonDrawnPressed);
    EXPECT_EQ(gui::pixelAt(main, 4, 1), RGB(0, 0, 0));
    EXPECT_EQ(gui::pixelAt(main, 4, 10), RGB(0, 0, 0));
    EXPECT_EQ(gui::pixelAt(main, 5, 2), RGB(128, 128, 128));
    EXPECT_EQ(gui::pixelAt(main, 4 + 25, 1 + 23), RGB(255, 255, 255));
    SendMessageA(main, WM_MOUSEMOVE, MK_LBUTTON, point(buttonWidth + 30, 300));
    SendMessageA(main, WM_LBUTTONUP, 0, point(buttonWidth + 30, 300));
    EXPECT_EQ(gui::pixelAt(main, 4, 1), RGB(255, 255, 255));
}

// ------------------------------------------------ graying

TEST_F(MainWindow, WithoutASelectionTheSelectionCommandsAreGrayed) {
    TextWindowRecord* w = gui::record();
    w->selectionShown = 0;
    HMENU edit = GetSubMenu(GetMenu(gui::mainWindow()), 1);
    SendMessageA(gui::mainWindow(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(edit), 1);
    for (int id : {201, 204, 205}) EXPECT_TRUE(GetMenuState(edit, UINT(id), MF_BYCOMMAND) & MF_GRAYED) << id;
    EXPECT_FALSE(GetMenuState(edit, 203, MF_BYCOMMAND) & MF_GRAYED);
}

// A selection outside the edited line: Copy and the pop-up's commands, but not Cut and Clear.
TEST_F(MainWindow, WithASelectionOutsideTheEditedLineOnlyCutAndClearAreGrayed) {
    TextWindowRecord* w = gui::record();
    w->selStartX = 1;
    w->selStartY = 1;
    w->selEndX = 5;
    w->selEndY = 1;
    w->selectionShown = 1;
    w->editing = 0;
    HMENU edit = GetSubMenu(GetMenu(gui::mainWindow()), 1);
    SendMessageA(gui::mainWindow(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(edit), 1);
    EXPECT_FALSE(GetMenuState(edit, 201, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_TRUE(GetMenuState(edit, 204, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_TRUE(GetMenuState(edit, 205, MF_BYCOMMAND) & MF_GRAYED);
    // The text window's pop-up menu is owned by the main window, which grays it the same way.
    HMENU popup = CreatePopupMenu();
    for (int id : {701, 702, 703, 704, 705, 706, 201, 204}) AppendMenuA(popup, MF_STRING, UINT_PTR(id), "item");
    SendMessageA(gui::mainWindow(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0);
    for (int id : {701, 702, 703, 704, 705, 706, 201}) EXPECT_FALSE(GetMenuState(popup, UINT(id), MF_BYCOMMAND) & MF_GRAYED) << id;
    EXPECT_TRUE(GetMenuState(popup, 204, MF_BYCOMMAND) & MF_GRAYED);
    w->selectionShown = 0;
    SendMessageA(gui::mainWindow(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0);
    for (int id : {701, 702, 703, 704, 705, 706, 201}) EXPECT_TRUE(GetMenuState(popup, UINT(id), MF_BYCOMMAND) & MF_GRAYED) << id;
    DestroyMenu(popup);
}

// ------------------------------------------------ commands without the interpreter

// Before the prelude has loaded the tables the browsers read do not exist: their commands
// return at once, with no box and no dialog.
TEST_F(MainWindow, BrowsersWaitForThePrelude) {
    ASSERT_FALSE(preludeReady());
    for (int id : {501, 502, 503}) {
        gui::resetRecords();
        SendMessageA(gui::mainWindow(), WM_COMMAND, WPARAM(id), 0);
        EXPECT_TRUE(gui::boxes.empty()) << id;
        EXPECT_EQ(FindWindowA(nullptr, id == 501 ? "Browse Classes" : id == 502 ? "Browse Names" : "Browse Type Constructors"),
                  nullptr)
            << id;
    }
}

TEST_F(MainWindow, HelpCommandsOpenTheirFiles) {
    SendMessageA(gui::mainWindow(), WM_COMMAND, 601, 0);
    SendMessageA(gui::mainWindow(), WM_COMMAND, 602, 0);
    ASSERT_EQ(gui::helpCalls.size(), 2u);
    EXPECT_EQ(gui::helpCalls[0].file, "\\kolu\\docs\\kolu.hlp");
    EXPECT_EQ(gui::helpCalls[0].command, UINT(HELP_CONTENTS));
    EXPECT_EQ(gui::helpCalls[1].file, "Winhelp.Hlp");
}

// Before the command loop has its recovery point, commands that would jump (and Stop, and the
// script manager, which needs the loaded prelude) do nothing.
TEST_F(MainWindow, JumpingCommandsDoNothingBeforeTheLoopRuns) {
    ASSERT_FALSE(recoveryPointReady);
    for (int id : {101, 102, 203, 301, 302, 404, 701, 702, 703, 704, 705, 706}) {
        SendMessageA(gui::mainWindow(), WM_COMMAND, WPARAM(id), 0);
        EXPECT_NO_THROW(rethrowCallbackError()) << id;
        EXPECT_FALSE(consoleStopPending()) << id;
        EXPECT_EQ(pendingWindowAction(), WindowAction::none) << id;
    }
    EXPECT_TRUE(gui::boxes.empty());
}

// Once the loop has its recovery point but before the prelude has loaded, a jump would end the
// session: the commands that load, run or jump still do nothing; Stop is taken.
TEST_F(MainWindow, CommandsThatStartWorkWaitForThePrelude) {
    ASSERT_FALSE(preludeReady());
    recoveryPointReady = true;
    TextWindowRecord* w = gui::record();
    w->selStartX = 1;
    w->selStartY = 1;
    w->selEndX = 4;
    w->selEndY = 1;
    w->selectionShown = 1;
    int keys = w->keyCount;
    for (int id : {101, 102, 203, 301, 404, 504, 701, 702, 703, 704, 705, 706}) {
        SendMessageA(gui::mainWindow(), WM_COMMAND, WPARAM(id), 0);
        EXPECT_NO_THROW(rethrowCallbackError()) << id;
        EXPECT_EQ(pendingWindowAction(), WindowAction::none) << id;
        EXPECT_EQ(w->keyCount, keys) << id;
    }
    EXPECT_EQ(hWndClasses, nullptr);   // the class table is not there yet
    SendMessageA(gui::mainWindow(), WM_COMMAND, 302, 0);
    EXPECT_TRUE(consoleStopPending());
    // The request is taken by a Stop that does nothing: no loop runs here to return to.
    void (*stop)() = consoleStopCommand;
    consoleStopCommand = [] {};
    WinKbhit(w);
    consoleStopCommand = stop;
    EXPECT_FALSE(consoleStopPending());
    recoveryPointReady = false;
    w->selectionShown = 0;
}

}  // namespace
