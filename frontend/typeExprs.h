// Type expressions of scripts: resolving names and variables, polymorphic components, signatures and their ambiguity.
#pragma once

#include "runtime/storage.h"
#include "runtime/tables.h"

// ------------------------------------------------ variable lists
// A type is resolved over a list of type-variable cells: the variable at position k becomes
// the offset cell MIN_OFFSET + k. Only as many variables as there are offset cells fit.

constexpr int MAX_TYPE_VARS = MAX_OFFSET - MIN_OFFSET + 1;

// Refuses a variable list of MAX_TYPE_VARS or more variables with "Too many type variables in
// <where>", before any offset is made for it. Every place where a variable list grows calls it.
void checkTypeVarCount(int line, Cell vars, const char* where);

// The type constructors and classes of the script that the current declaration refers to,
// each once, newest first. The caller empties it before a declaration and takes it after.
extern List currentDeps;

// ------------------------------------------------ resolution

// Resolves a plain type (no forall, context or strictness inside), in place where it can.
Type depTypeExp(int line, List vars, Type t);
// Resolves one type variable: a scoped one to its annotation's variable, else its offset.
Cell depTypeVar(int line, List vars, Text t);
// Resolves a predicate in place (its arguments, and its head to a class); returns it.
Cell depPredExp(int line, List vars, Cell p);
// Resolves a constructor component or function argument, which may be polymorphic.
Type depCompType(int line, List vars, Type t);
// Resolves a function type whose arguments may be polymorphic; marks it rank-2 if one is.
Type depFunType(int line, List vars, Type t);
// Resolves, quantifies and kind-checks the type of a signature; where names the place.
Type checkSigType(int line, const char* where, Cell entity, Type t);

// ------------------------------------------------ variables and offsets

// Adds to acc, in order of first occurrence, the type variables of t not named in bound
// and not scoped by an enclosing pattern annotation.
List collectTypeVars(Cell t, List bound, List acc);
// Appends v to list unless a variable with its text is there already.
List addTypeVar(Cell v, List list);
// Puts in front of acc each offset of t that acc does not hold yet.
List offsetsOf(Cell t, List acc);

// ------------------------------------------------ ambiguity

// Non-NIL exactly when a variable of t's context does not occur in its type.
Cell isAmbiguous(Type t);
[[noreturn]] void ambigError(int line, const char* where, Cell entity, Type t);
