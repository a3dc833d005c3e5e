// The well-known cells the printers recognise, until the type checker's built-ins declare them.
#pragma once

#include "runtime/storage.h"

// The built-in type constructors and the prelude's names that the printers recognise.
// Each is 0 until its owner makes or finds it; the printers never meet them before then.
extern Cell typeArrow;         // (->)
extern Cell typeList;          // []
extern Cell typeNoRow;         // the empty row of a record type
extern Cell nameNoRec;         // the empty record value
extern Cell nameFromInt;       // the Num members that wrap literals after type checking
extern Cell nameFromInteger;
extern Cell nameFromDouble;
