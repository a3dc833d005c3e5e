// Machine-dependent services: file search, file status, collector hooks, terminal modes, breaks, editor, floats.
#pragma once

#include "runtime/storage.h"

extern void* CStackBase;   // the frame of koluMain: the upper end of the native-stack scan

// The full path of the script file that name denotes; along is the importing script or null.
char* findPathname(const char* along, const char* name);

int getTerminalWidth();
void normalTerminal();
void noechoTerminal();
bool breakOn(bool on);
[[noreturn]] void shellEsc(const char* command);
void machdep(int what);
