// The pattern-matching compiler: variables to offsets, alternatives to decision trees, pattern bindings.
#pragma once

#include "runtime/storage.h"
#include "runtime/tables.h"

// ---------------------------------------------------------------- free-variable state
// Saved and restored around each local function; emptied and marked by the compiler's
// control routine.
extern Cell freeOffsetLimit;   // offset cell: offsets at or below it belong to enclosing functions
extern List freeOffsets;       // enclosing offsets referred to so far
extern List freeLocalFns;      // function entries of local functions referred to so far

// ---------------------------------------------------------------- entry points

// Compiles one translated term at offset count co in the given scope.
Cell pmcTerm(int co, List scope, Cell term);
// Compiles the rows of a function into a decision tree at offset count co.
Cell compileMatch(int co, List rows);
// One row per alternative, the n parameters at offsets base + n - 1 down to base.
List makeArgRows(int base, int n, List scope, List alternatives);
// Prepends to bindings the variable bindings that select p's variables from e.
List expandPatternBinding(Cell p, Cell e, List bindings);
// Whether a pattern can never fail to match.
bool failFree(Cell pattern);
// How many fields a discriminator binds.
int discrArity(Cell discriminator);
