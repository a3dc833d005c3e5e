// The main window: its globals, classes, creation, procedure, tool buttons, status bar and commands.
#pragma once

#include <windows.h>

// ---------------------------------------------------------------- globals

extern HINSTANCE hThisInstance;
extern HWND hWndMain;
extern HWND hWndTextWindow;   // the text window (its record is the console's hWndText)
extern HFONT textFont, errorFont;
extern HCURSOR hArrowCursor, hHandCursor, hGarbageCursor;
extern HACCEL hAccelerators;
extern int buttonWidth, buttonHeight, buttonCount;
constexpr int menuPopupLimit = 16;
extern HMENU menuPopups[menuPopupLimit];
extern RECT buttonBarRect, RectStatus;
extern HBITMAP bmpStatusBar;
extern int pressedButton, hoverButton;
extern bool buttonDrawnPressed;
extern int fittedWidth, fittedHeight;
extern int screenRows, screenColumns;   // the console's size (the settings file's)
extern char buffer[300];                 // texts from the settings file

// ---------------------------------------------------------------- start

// Registers "KoluMainWindow", "KoluClassesWindow" and "TextWindow"; false at the first failure.
BOOL registerClasses();
// Creates the main window with the text window inside, sized to show the whole buffer.
BOOL createMainWindow(int showState);
LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The start of the windowed program after WinMain's instance checks: classes, settings, the
// main window, one pump, the command line; then the interpreter. Returns only on a failure (0).
int startWindowedKolu(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int showState);

// ---------------------------------------------------------------- commands

// Runs command number id of the menu, the accelerators, a tool button or the text window's pop-up.
void mainCommand(HWND window, int id);

// ---------------------------------------------------------------- drawing

void showEditStatus(HWND window);
void makeStatusBar(HWND window);
void setStatusText(HWND window, const char* text);
void drawButtonBar(HWND window);
void pressButton(HWND window);
void releaseButton(HWND window);
// Copies the whole bitmap to the window's client area at (x, y) with the raster operation.
void blitBitmap(HBITMAP bitmap, HWND window, int x, int y, DWORD rop);

// The status bar's left-hand text as last set (tests read it).
const char* currentStatusText();
