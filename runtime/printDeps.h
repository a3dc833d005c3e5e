// The well-known cells the printers recognise: the type checker's built-in types and the prelude's names.
#pragma once

// Each is 0 until its owner makes or finds it; the printers cope with that.
#include "typecheck/wellKnown.h"
