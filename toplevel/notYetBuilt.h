// Telling the user honestly that a command's subsystem is not built yet, and the stand-ins of later modules.
#pragma once

#include "runtime/storage.h"
#include "runtime/tables.h"

void notAvailable(const char* what);

// ---------------------------------------------------------------- stand-ins of later modules
// Each declaration moves to its module's own header when the real routine lands.

// Code store: makes sure the constructor table of type t is there (the enumeration primitives read it).
// Translator: whether a pattern can never fail to match.
bool failFree(Cell pattern);
// Code generation: constructor c's run-time definition; strictFields are ascending positions.
void implementCfun(Name c, List strictFields);
// Code generation: the dictionaries of the record-row instances for the label with text l.
Name implementRecShw(Text l);
Name implementRecEq(Text l);
