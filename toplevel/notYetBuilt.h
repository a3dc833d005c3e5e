// Telling the user honestly that a command's subsystem is not built yet, and the stand-ins of later modules.
#pragma once

#include "runtime/config.h"

void notAvailable(const char* what);

// ---------------------------------------------------------------- stand-ins of later modules
// Each declaration moves to its module's own header when the real routine lands.

// Scoped type variables: the entry of an enclosing pattern annotation for a name, 0 when none.
// No pattern is checked yet, so no name is ever scoped.
Cell findBtyvs(Text t);
