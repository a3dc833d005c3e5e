// The text window: the console model painted, scrolled, selected and typed into in a Win32 window.
#pragma once

#include <windows.h>

#include "console/textWindowRules.h"
#include "console/textwin.h"

// ---------------------------------------------------------------- the window

constexpr UINT TWM_HASSELECTION = textMessage::hasSelection;
constexpr UINT TWM_CANCUT = textMessage::canCut;
constexpr UINT TWM_CANCLEAR = textMessage::canClear;
constexpr UINT TWM_CANPASTE = textMessage::canPaste;

// Registers the window class "TextWindow"; nonzero on success.
BOOL RegisterTextClass(HINSTANCE instance);
// Creates the console window in parent at (x, y) with a buffer of columns by rows cells drawn in
// font; its pump applies accelerators. The window, or null. Its record (textWindowRecord) is what
// the console routines take: the caller makes it hWndText.
HWND CreateTextWindow(HINSTANCE instance, HWND parent, int x, int y, int columns, int rows,
                      HFONT font, HACCEL accelerators);
LRESULT CALLBACK TextWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The selected characters (rows joined, at most 1023), or null with no selection shown. The
// buffer is shared by all calls and stays valid until the next one.
char* GetSelectedText(HWND window);

// The console record of a text window (null for any other window), and the window of a record.
TextWindowRecord* textWindowRecord(HWND window);
inline HWND textWindowHandle(const TextWindowRecord* w) { return static_cast<HWND>(w->window); }

// ---------------------------------------------------------------- errors inside callbacks

// No exception may leave a window procedure: each catches at its boundary and records it here;
// the pump throws it again once DispatchMessage has returned. Only the first one is kept.
void rememberCallbackError();   // call inside catch (...)
void rethrowCallbackError();    // throws the recorded exception, if any

// The text window's message pump: with wait, blocks in WaitMessage until a message comes; then
// dispatches every pending message (accelerators first, for the parent of the focus window)
// and throws what a window procedure recorded.
void textWindowPump(TextWindowRecord* w, bool wait);

// ---------------------------------------------------------------- replaceable services

// The message box the text window shows ("Keyboard buffer full"); tests replace it.
extern int (*textWindowMessageBox)(HWND owner, const char* text, const char* caption, UINT style);
// The beep on Ctrl+Break and on a clipboard that cannot be opened; tests replace it.
extern void (*textWindowBeep)();
