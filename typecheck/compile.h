// Lambda lifting, renumbering for the final frame, and the compiler's entry points.
#pragma once

#include "runtime/storage.h"
#include "runtime/tables.h"

// ---------------------------------------------------------------- entry points

extern int inputCode;          // code address of the prompt expression, set by compileExp

// Compiles inputExpr to code that builds its graph; inputExpr becomes empty.
void compileExp();
// Compiles every definition the type checker left (valDefns, genDefns, selDefns), with progress.
void compileDefns();

// ---------------------------------------------------------------- global functions

void compileGlobalFunction(Cell binding);
void compileGenerated(Name n);
Name compileSelector(Cell selectorAndAlternatives);
// Gives n (arity plus free offsets) the code of a lifted body; returns the code address.
int emitGlobalFunction(Name n, int arity, List freeOffsetList, int co, Cell body);

// ---------------------------------------------------------------- lifting and renumbering

// Lifts the local functions of term out to new global names; co is the offset count.
Cell lift(int co, List liftScope, Cell term);

// The frame of the function being emitted, as preComp renumbers for it.
extern List preCompFree;       // its free-offset list
extern int preCompFreeCount;   // that list's length
extern int preCompCount;       // the offset count at its body
extern int preCompArity;       // its own parameters

// Renumbers a lifted body's offsets for the frame above.
Cell preComp(Cell term);
// The offset cell k renumbered for that frame.
Cell renumberOffset(Cell k);

// The compiler's control routine is compiler (toplevel/broadcast.h).
