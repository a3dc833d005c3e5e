// Telling the user honestly that a command's subsystem is not built yet, and the stand-ins of later modules.
#pragma once

#include "runtime/storage.h"
#include "runtime/tables.h"

void notAvailable(const char* what);

// Stand-in routines of the primitive entries whose modules are not built yet: each ends the
// command with an error that says so.
void arraysNotYet(int b);
void referencesNotYet(int b);
void stateThreadsNotYet(int b);
void ioNotYet(int b);
void recordsNotYet(int b);

// Runs the I/O program on top of the control stack: only says that it cannot yet.
void ioExecute();

// ---------------------------------------------------------------- Windows front end (stand-ins)
#ifdef _WIN32
#include <windows.h>

// The settings file: reading keeps the defaults (a console of 25 rows by 80 columns), writing
// does nothing.
void readIniOptions();
void writeIniOptions();
// The class-hierarchy window's procedure: the default one.
LRESULT CALLBACK ClassesWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// A dialog, browser or window of the front end that is not built: a message box says so.
void dialogNotYet(HWND owner, const char* what);
#endif
