// Unification of types in the store: synonyms, record rows, predicates, instances, schemes, rank-2 fields.
#pragma once

#include "runtime/storage.h"
#include "runtime/tables.h"

// The reason of the last failed unification, or null when there is none.
extern const char* unifyFails;

// ---------------------------------------------------------------- binding

bool doesntOccurIn(int r, Type t, int o);
bool bindVarToVar(int r1, int r2);
bool bindVarToType(int r, Type t, int o);

// ---------------------------------------------------------------- unification

bool unify(Type t1, int o1, Type t2, int o2);
bool unifyRowField(Cell link, int o, Type row, int orow);
int remover(Text l, Type row, int o);

// ---------------------------------------------------------------- synonyms

void expandSyn(Tycon h, int args, Type& t, int& o);
void expandSyn1(Tycon h, Type& t, int& o);

// ---------------------------------------------------------------- predicates and instances

bool unifyPred(Cell p1, int o1, Cell p2, int o2);
bool samePred(Cell p1, int o1, Cell p2, int o2);
bool matchPred(Cell p1, int o1, Cell p2, int o2);
bool typeMatches(Type t, Type mt);
Inst findInstFor(Cell pred, int o);   // on success typeOff is the instance's base
bool sameSchemes(Type s1, Type s2);

// ---------------------------------------------------------------- polymorphic fields

Type dropRank2(Type t, int a, int m);
Type dropRank1(Type t, int a, int m);
Type shiftRank1Offsets(Type t, int a, int m);
Type liftRank1(Type t, int a, int m);
Type liftRankOffsets(Type t, int n);
Type liftRank2(Type t, int a, int m);
void liftRank2Args(List links, int a, int m);

// ------------------------------------------------ rows

// The parts of a row link: a label applied to a field type and to the rest of the row.
struct RowLink {
    Cell label;    // the label cell
    Cell link;     // the label applied to the field
    int linkOff;   // the base link and field are read under
    Cell field;
    Cell rest;     // under the row's own base
};

// Whether (row, o), already dereferenced, is a row link; fills link when it is.
bool rowLinkOf(Type row, int o, RowLink& link);
