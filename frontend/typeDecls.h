// Type, data, newtype and restricted type declarations: their checks, synonym expansion and the Eval instances of new types.
#pragma once

#include "runtime/storage.h"
#include "runtime/tables.h"

// The parser hands each declaration over as it reads it (tyconDefn, declared with the other
// parse callbacks in frontend/parseTree.h); the static-analysis driver then runs the checks
// below on tyconDefns in its order of phases.

// (constructor, its field-name cells) for every constructor declared with field labels,
// newest first; the derived Show instances read it.
extern List labelledConstrs;

// ------------------------------------------------ phases of the driver

// Checks one declared type constructor: its left-hand side and constructors, or its body.
void checkTyconDefn(Tycon t);
// Finds cycles among the synonyms of list and expands every synonym's body fully.
void checkSynonyms(List tycons);
// Gives the new types their Eval instances and checks their strictness annotations.
void checkDataTypes(List tycons);

// ------------------------------------------------ synonyms

// t with every ordinary synonym applied to at least its arity of arguments expanded.
Type fullExpand(Type t);
// Lets the restricted synonyms whose lists name a variable of bindings be expanded.
void setTypeIns(List bindings);
// Every restricted synonym opaque again; the script's list of them is dropped.
void clearTypeIns();
