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

// Runs the I/O program on top of the control stack: only says that it cannot yet.
void ioExecute();
