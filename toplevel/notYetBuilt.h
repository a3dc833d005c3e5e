// Telling the user honestly that a command's subsystem is not built yet, and the stand-ins of later modules.
#pragma once

#include "runtime/storage.h"
#include "runtime/tables.h"

void notAvailable(const char* what);

// ---------------------------------------------------------------- stand-ins of later modules
// Each declaration moves to its module's own header when the real routine lands.

// Deriving: the instance of class (named by className) that a deriving list asks for type t.
void deriveClass(Tycon t, List context, List components, Cell className);
// Deriving: the script's derived instances, newest first, and the shared fresh variables of
// derived bindings with their number.
extern List derivedInsts;
extern List derivedVarList;
extern int derivedVarCount;
// Deriving: the positional member list of derived instance i.
List deriveInst(Inst i);
// Deriving: the contexts of the derived instances is, computed together.
void deriveContexts(List is);
// Deriving: the instance of class c for the n-tuple type.
void addTupInst(Class c, int n);
// Type checker: the source line of a right-hand side.
int rhsLine(Cell rhs);
// Code generation: constructor c's run-time definition; strictFields are ascending positions.
void implementCfun(Name c, List strictFields);
