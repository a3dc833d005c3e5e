// Evidence entries and entailment: proving a predicate from available dictionaries, superclasses and instances.
#pragma once

#include "runtime/storage.h"
#include "runtime/tables.h"

// An evidence entry is (predicate, (integer cell o, dictionary variable)), the predicate read
// under base o. Outstanding entries are those inference still has to resolve, newest first.
extern List outstandingPreds;

// A new dictionary variable for pred (under o), recorded as an outstanding entry.
Cell newEvidence(Cell pred, int o);
List makeEvidenceList(List preds, int o);
// The predicates of entries copied out of the store, each under its entry's base, in order.
List copyPredList(List entries);
// Overwrites dictionary variable dv with the evidence ev (through an indirection).
void resolveDictVar(Cell dv, Cell ev);

// ---------------------------------------------------------------- dictionary parameters

void prependDictArgs(List entries, Cell alt);
void qualifyBinding(List entries, Cell binding);
Cell qualifyExpr(int line, List entries, Cell e);

// ---------------------------------------------------------------- entailment

Cell scFind(Cell ev, Cell pred, int o, Cell goal, int og);
Cell entailBySuperclass(List entries, Cell goal, int og);
Cell entailByInstance(List entries, Cell goal, int og);
Cell proveFrom(List entries, Cell goal, int og);
Cell rowLacksOffset(Type row, int o, Cell l);
// A standalone proof of pred (variables named by offsets, of the given kinds) from context.
Cell provePred(Kind kinds, List context, Cell pred);

// Removes from entries, in place, each one that the others still there entail through
// superclasses, resolving its dictionary variable; the kept ones keep their order.
List dropEntailedPreds(List entries);
// A context (over base o) without the predicates that its others entail through superclasses.
List simpleContext(List preds, int o);

// ---------------------------------------------------------------- reduction

void elimProvablePreds();
bool mentionsGeneric(Type t, int o);
List splitPreds(List deferred);
List reduceAgainstContext(List given, List deferred);
List reduceByInstances();
void solveLacksPreds(int line);

// ---------------------------------------------------------------- defaulting

// The default types tried are defaultDefns (frontend/parseEntry.h).
bool applyDefaults(List vs);
bool defaultTyvar(int v);
Class predClassOfVar(int v, Cell pred, int o);
