// The static-analysis driver: the phases that check a parsed script or prompt expression, and the module's control routine.
#pragma once

#include "runtime/storage.h"
#include "runtime/tables.h"

// Checks the script just parsed: its declarations in order of dependence, the prelude's
// standard entities linked when first met, and its value declarations left in valDefns as
// binding groups, dependencies first.
void checkDefns();
// Checks the expression typed at the prompt (inputExpr) in an empty local scope.
void checkExp();

// The driver's dependency phase: the script's bindings (valDefns), in one top-level scope
// with its classes' defaults and its instances' members, become binding groups.
void dependencyPhase();

// Moves the signatures of a restricted synonym's list into the script's signatures, leaving
// the list with variables only; element is (tycon, restriction list).
void checkRestrictionList(Cell element);
// Reports an operator of a fixity declaration that neither a binding of bs nor a name of
// this script defines.
void checkFixityDefined(List bs, Cell op);
// Enters the names that a top-level binding defines.
void addTopNames(Cell binding);
// Enters top-level variable v of the script, defined at line.
void addTopName(int line, Cell v);
// Reports a variable of a restricted synonym's list that has no top-level binding.
void checkRestrictionBindings(Cell element);

// The module's control routine is staticAnalysis (toplevel/broadcast.h).
