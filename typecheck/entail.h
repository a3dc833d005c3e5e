// Evidence entries and entailment: proving a predicate from available dictionaries, superclasses and instances.
#pragma once

#include "runtime/storage.h"
#include "runtime/tables.h"

// An evidence entry is (predicate, (integer cell o, dictionary variable)), the predicate read
// under base o. Outstanding entries are those inference still has to resolve, newest first.
extern List outstandingPreds;

// The primitive name that adds two integers (lacks evidence on an open row).
extern Name nameAddEv;

List makeEvidenceList(List preds, int o);
Cell scFind(Cell ev, Cell pred, int o, Cell goal, int og);
Cell entailBySuperclass(List entries, Cell goal, int og);
Cell entailByInstance(List entries, Cell goal, int og);
Cell proveFrom(List entries, Cell goal, int og);
Cell rowLacksOffset(Type row, int o, Cell l);
// A standalone proof of pred (variables named by offsets, of the given kinds) from context.
Cell provePred(Kind kinds, List context, Cell pred);
