// Kind inference for the type constructors and classes of a script, and the kind checks of types and predicates.
#pragma once

#include "runtime/storage.h"
#include "runtime/tables.h"

// ------------------------------------------------ state
// Kinds are unified in the type-variable store. While a type is checked under a base b with
// a count n, its offset MIN_OFFSET + k (k < n) stands for the kind of store variable b + k.

// The polymorphic types met during one kind check, each (Int cell of its first fresh variable,
// the type), newest first; fixKinds fills their kinds lists from the store and empties it.
extern List kindFixList;

// ------------------------------------------------ checks

// Infers the kind of t under base b (n variables); the kind is left in typeIs at typeOff.
void kindConstr(int line, int base, int n, Type t);
// The kind of a type with no arguments under base b.
Kind kindAtom(int base, Cell atom);
// Checks a predicate's arguments against its class's kinds (a lacks predicate's variable
// against row), under base b with n variables. The instance checks call it too.
void kindPred(int line, int base, int n, Cell pred);
// The kind of t, with no enclosing variables, must be *; where names the place in messages.
void checkTypeKind(int line, const char* where, Type t);
// Fills in the kinds lists of the types on kindFixList, each ending in * so it reads as a kind.
void fixKinds();

// ------------------------------------------------ groups

// The kinds of one strongly connected group of the script's type constructors and classes.
void inferGroupKinds(List group);
void initGroupKind(Cell member);
void checkGroupKinds(Cell member);
void fixGroupKind(Cell member);

// ------------------------------------------------ errors

// Reports a kind mismatch: the kind found (typeIs at typeOff) against kind at offset.
[[noreturn]] void kindError(int line, Cell constructor, Cell expression, const char* where, Kind kind, int offset);
