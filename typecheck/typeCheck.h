// The type checker's entry points, and the definitions it makes for field selectors, class defaults and instances.
#pragma once

#include "runtime/storage.h"
#include "runtime/tables.h"

// ---------------------------------------------------------------- entry points

// Type-checks the script static analysis left: selectors, value groups, class defaults, instances.
void typeCheckDefns();
// Type-checks inputExpr and rewrites it to take the dictionaries it still needs as leading
// parameters; returns its scheme. With useDefaults, ambiguous variables are defaulted first.
Type typeCheckExp(bool useDefaults);

// ---------------------------------------------------------------- generated definitions

// Gives selector s its type and arity; returns (s, its alternatives).
Cell typeSel(Name s);
// Defines the default dictionary, superclass selectors and members of class c.
void typeClassDefaults(Class c);
// Checks the members of instance i and defines its dictionary.
void typeInstDefn(Inst i);
// Checks one member binding (its alternatives alts) of a class default or an instance against
// member m's type at predicate pred under base o, with the evidence available there.
void typeMember(const char* what, Name m, List alts, List evidence, Cell pred, int o);
