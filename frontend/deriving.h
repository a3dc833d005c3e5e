// Deriving: the instances that deriving lists ask for, the tuples' standard instances, and their contexts.
#pragma once

#include "runtime/storage.h"
#include "runtime/tables.h"

// The derived instances made while the current script is checked, newest first; the
// static-analysis reset empties it and its mark marks it.
extern List derivedInsts;

// A derived instance's context is pair(TAG_DERIVE, pair(context list, work list)) until
// deriveContexts has computed it; then it is an ordinary context.

// ------------------------------------------------ creation

// The instance of the class named by className that a deriving list asks for type t, whose
// declaration has the given context and whose constructors have the given field types.
void deriveClass(Tycon t, List context, List components, Cell className);
// A new derived instance of c for t (a type or tuple constructor of arity n); returns derivedInsts.
List newDerivedInst(int line, Class c, List context, List components, Cell t, int n);
// The standard instance of c for the n-tuple type.
void addTupInst(Class c, int n);

// ------------------------------------------------ completion

// Gives a derived instance its generated members, kinds, place in its class and dictionary
// name; returns its positional member list.
List deriveInst(Inst i);
// Computes the contexts of the derived instances of is together.
void deriveContexts(List is);
