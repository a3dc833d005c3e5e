// Binding groups: typing and generalising the groups of a scope, their dictionary parameters, and the schemes they build.
#pragma once

#include "runtime/storage.h"
#include "runtime/tables.h"

// ---------------------------------------------------------------- groups
// A variable binding is (variable, (type slot, alternatives)) and a pattern binding
// (variables, (types, (pattern, right-hand side))), as the dependency analysis leaves them;
// once typed, the slot is gone.

// Types one group of the current scope and moves its variables onto the current known frame.
void typeBindGroup(List group);
// Types one top-level group of a script and gives each name it defines its scheme.
void typeDefnGroup(List group);
// Types one binding against the assumptions already made for it in the current group frame.
void typeBind(Cell binding);

// ---------------------------------------------------------------- right-hand sides

// Types a right-hand side (typeIs/typeOff its type), rewriting it in place; returns it.
Cell typeRhs(Cell rhs);
// The expression a report shows for a right-hand side, and its source line.
Cell rhsExpr(Cell rhs);
int rhsLine(Cell rhs);

// ---------------------------------------------------------------- schemes

// The scheme of t with the given context over the generic variables numbered since the last
// resetGenerics or clearMarks.
Type makeScheme(List context, Type t);
// Structural equality of a declared type's body and a type copied out of the store.
bool equalTypes(Type a, Type b);
// Rewrites a recorded use of a group variable into its application to the entries' dictionaries.
void addEvidParams(List entries, Cell use);
