// The front end's replaceable system routines (message boxes, help engine, end of the process) and Ctl3d.
#pragma once

#include <windows.h>

// ---------------------------------------------------------------- replaceable routines
// Message boxes (and their answers), the help engine and the end of the process go through
// these, so that tests can watch them instead of stopping at a modal box or leaving.

extern int (*messageBoxRoutine)(HWND owner, const char* text, const char* caption, UINT style);
extern BOOL (*helpRoutine)(HWND window, const char* file, UINT command, ULONG_PTR data);
extern void (*endProcessRoutine)(UINT status);

// ---------------------------------------------------------------- three-dimensional controls
// The library is looked up at run time; where it is absent (every current Windows) these do nothing.

void ctl3dRegister(HINSTANCE instance);
void ctl3dAutoSubclass(HINSTANCE instance);
void ctl3dUnregister(HINSTANCE instance);
void ctl3dColorChange();
