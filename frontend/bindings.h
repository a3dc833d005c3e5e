// Patterns and bindings: the checks of every pattern, and declaration lists turned into binding lists with their declared types.
#pragma once

#include "runtime/storage.h"
#include "runtime/tables.h"

// ------------------------------------------------ shapes
// A variable binding is (variable, (type slot, alternatives)), each alternative (argument
// patterns, right-hand side), first argument first; a pattern binding is (variables,
// (types slot, (pattern, right-hand side))), the types slot NIL or one entry per variable.
// The dependency analysis adds a slot of its own to both shapes later.

// The variables bound by the pattern or patterns being checked, in order of first occurrence.
extern List patVars;

// ------------------------------------------------ patterns

// Checks pattern p and returns what replaces it (a constructor identifier becomes its Name);
// its variables are appended to patVars.
Cell checkPat(int line, Cell p);
// An application in a pattern: an (n+k) pattern, or a constructor applied to its arguments.
Cell checkApPat(int line, Cell p);
// A constructor applied to depth arguments, the arguments checked in place.
Cell checkConPat(int line, int depth, Cell p);
void addPatVar(int line, Cell v);

// The constructor whose text is t ("Undefined constructor function" when none).
Name findConstructor(int line, Text t);
void checkIsConstructor(int line, Name n);
void checkConArity(int line, Name n, int depth);

// Checks a pattern (or, for bindPats, every pattern of a list, in place, sharing one variable
// list) and puts its variables in front of the innermost scope of the dependency analysis.
Cell bindPat(int line, Cell p);
void bindPats(int line, List ps);

// ------------------------------------------------ scoped type variables
// A pattern annotation scopes its type variables in the innermost frame of btyvars: the
// caller opens a frame before checking the patterns and leaves it after.

void enterScopedTyvars();
// Pops the innermost frame; when it scoped anything, x comes back wrapped as
// (TAG_BOUNDTYVARS, (frame, x)) with each variable's inferred kind in its entry.
Cell leaveScopedTyvars(Cell x);

// ------------------------------------------------ bindings

// The bodies (line, (variables, type)) of the type signatures of ds, in reverse order of ds.
List signatureDecls(List ds);
// The bindings of the definitions of ds (last declaration first), in source order.
List eqnsToBindings(List ds);
// The bindings of ds with the types of its signatures attached.
List declsToBindings(List ds);
void checkNotBound(int line, List bs, Cell v);
// The binding of bs that defines text t, or 0.
Cell findBinding(Text t, List bs);
// Checks a signature body's type once and attaches it to each of its variables.
void addSignature(List bs, Cell s);
void attachType(int line, Type type, List bs, Cell v);
