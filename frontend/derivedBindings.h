// Derived bindings: the member definitions that derived instances are given.
#pragma once

#include "runtime/storage.h"
#include "runtime/tables.h"

// The invented variables shared by generated patterns, and their number; the static-analysis
// reset empties the list and its mark marks it.
extern List derivedVarList;
extern int derivedVarCount;

// The bindings (as eqnsToBindings makes them) of the derived instance of one class for t, a
// type constructor or a tuple constructor.
List deriveEq(Cell t);
List deriveOrd(Cell t);
List deriveEnum(Cell t);
List deriveIx(Cell t);
List deriveShow(Cell t);
List deriveRead(Cell t);
List deriveBounded(Cell t);
