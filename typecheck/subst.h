// The type-variable store: fresh variables, instantiation, dereferencing, marks, copying out, kinds.
#pragma once

#include "runtime/config.h"
#include "runtime/storage.h"
#include "runtime/tables.h"

// ---------------------------------------------------------------- records
// A variable is a number: record v of tyvars. Binding it writes (type, offset base) into the
// record, so the store is the current substitution. The array moves when it grows: code that
// may allocate variables refers to records by number, never by a pointer or reference.

struct TyvarRecord {
    Cell bound;   // the type it is bound to; 0 when unbound, SPEC_SKOLEM for a Skolem constant
    Cell offs;    // bound: the base bound is read under; unbound: its mark (TYVAR_...)
    Cell kind;    // its kind (meaningless for kind variables)
};

constexpr int TYVAR_FIXED = 0;     // belongs to an enclosing scope, never generalised
constexpr int TYVAR_UNFIXED = 1;   // not yet numbered
constexpr int TYVAR_GENERIC = 2;   // TYVAR_GENERIC + n: generic number n of the scheme being built

constexpr int NO_TYVAR = -1;       // what getTypeVar gives for a cell that is not a variable

// Generic numbers must stay inside the offset cells.
constexpr int MAX_GENERICS = MAX_OFFSET - MIN_OFFSET + 1;
constexpr int TYVAR_GROW_STEP = model::tyvarGrowStep;
constexpr int TYPE_CACHE_SIZE = model::typeCacheSize;

extern TyvarRecord* tyvars;   // tyvarsCapacity records
extern int tyvarsCapacity;
extern int tyvarsUsed;        // records in use; the number of the next fresh variable

extern int genericCount;      // the number the next generic variable gets
extern List genericVars;      // integer cells of the variables copyTyvar numbered, newest first
extern int fixedVarLimit;     // unification binds no variable numbered below this

// Result registers. Copy one into a local right after the call that sets it.
extern Type typeIs;
extern int typeOff;
extern int typeFree;          // variables quantified by the scheme last instantiated
extern List predsAre;         // that scheme's context, NIL when none

extern List btyvars;          // frames of scoped type variables, each a list of (name, value)

extern Cell tupleTypeCache[TYPE_CACHE_SIZE];
extern Cell simpleKindCache[TYPE_CACHE_SIZE];
extern Cell varKindCache[TYPE_CACHE_SIZE];

inline TyvarRecord& tyvar(int v) {
    assert(v >= 0 && v < tyvarsUsed);
    return tyvars[v];
}
inline bool tyvarIsBound(int v) { return tyvars[v].bound != 0 && tyvars[v].bound != SPEC_SKOLEM; }
inline bool tyvarIsSkolem(int v) { return tyvars[v].bound == SPEC_SKOLEM; }

// ---------------------------------------------------------------- allocation and instantiation

void emptySubstitution();
void growTyvarStore(int n);
int newTyvars(int n);
int newKindedVars(Kind kinds);
void instantiate(Type scheme);

// ---------------------------------------------------------------- scoped type variables

Cell findBtyvs(Text t);
int findBtyvsInt(Text t);

// ---------------------------------------------------------------- dereferencing

// The variable that t denotes under base o, or NO_TYVAR.
inline int getTypeVar(Cell t, int o) {
    switch (whatIs(t)) {
        case TAG_VARID:
        case TAG_VAROP: return findBtyvsInt(static_cast<Text>(snd(t)));
        case TAG_INT: return intOf(t);
        case WHAT_OFFSET: return o + offsetOf(t);
        default: return NO_TYVAR;
    }
}

// Follows bound variables from (t, o) in place; returns the unbound variable reached, or NO_TYVAR.
inline int derefType(Cell& t, int& o) {
    for (;;) {
        int v = getTypeVar(t, o);
        if (v == NO_TYVAR || !tyvarIsBound(v)) return v;
        t = tyvars[v].bound;
        o = tyvars[v].offs;
    }
}

void tyvarType(int v);
void bindTv(int v, Type t, int o);
Cell getDerefHead(Type t, int o);

// ---------------------------------------------------------------- marks and generic variables

void clearMarks();
void resetGenerics();
void markTyvar(int v);
void markType(Type t, int o);
void markPred(Cell entry);
List genvarTyvar(int v, List vs);
List genvarType(Type t, int o, List vs);

// ---------------------------------------------------------------- copying out

Type copyTyvar(int v);
Type copyType(Type t, int o);
Cell copyPred(Cell pred, int o);
Kind copyKindvar(int v);
Kind copyKind(Kind k, int o);

// ---------------------------------------------------------------- kinds

bool eqKind(Kind k1, Kind k2);
Kind getKind(Type t, int o);
bool kunify(Kind k1, int o1, Kind k2, int o2);
bool bindKindVarToVar(int r1, int r2);
bool bindKindVarToKind(int r, Kind k, int o);
Kind simpleKind(int n);
Kind makeSimpleKind(int n);
void varKind(int n);
Kind makeVarKind(int n);

// ---------------------------------------------------------------- tuples

void typeTuple(Cell c);
Type makeTupleType(int n);

// ---------------------------------------------------------------- control

void substitution(int what);

// The kind of a record label, * -> row -> row (static analysis builds it at install).
extern Kind extKind;
