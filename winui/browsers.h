// The class, name and type-constructor browsers: modal dialogs over the interpreter's tables.
#pragma once

#include <windows.h>

// ---------------------------------------------------------------- dialogs
// Dialogs 3, 4 and 5 of the resources. Errors never unwind through them: the one that ends a
// dialog is kept and taken by its opener once the dialog is gone.

INT_PTR CALLBACK BrowseClassesDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK BrowseNamesDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK BrowseTyconsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The openers (commands 501 to 503): each runs its dialog modally, owned by owner, then jumps
// to the command loop when an error ended it.
void showClassBrowser(HWND owner);
void showNameBrowser(HWND owner);
void showTyconBrowser(HWND owner);

// Whether an error ended the last browser; cleared by reading (tests open them modeless).
bool takeBrowserError();

// ---------------------------------------------------------------- pictures

// Loads the bitmap called name into a new memory context compatible with window's, with every
// pixel of colour (0, 128, 128) replaced by colour; *context receives the context, the result
// is the context's previous bitmap (to select back before the context is deleted).
HBITMAP loadTintedBitmap(HWND window, HDC* context, const char* name, COLORREF colour);
