// Telling the user honestly that a command's subsystem is not built yet, and the stand-ins of later modules.
#pragma once

void notAvailable(const char* what);

// ---------------------------------------------------------------- Windows front end (stand-ins)
#ifdef _WIN32
#include <windows.h>

// The class-hierarchy window's procedure: the default one.
LRESULT CALLBACK ClassesWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// A dialog, browser or window of the front end that is not built: a message box says so.
void dialogNotYet(HWND owner, const char* what);
#endif
