// The type-variable store: fresh variables, instantiation, dereferencing, marks, copying out, kinds.
#include "typecheck/subst.h"

#include <cstdlib>
#include <cstring>

#include "runtime/gc.h"
#include "runtime/nativeStack.h"
#include "toplevel/errors.h"
#include "typecheck/unify.h"
#include "typecheck/wellKnown.h"

// ------------------------------------------------ state

TyvarRecord* tyvars = nullptr;
int tyvarsCapacity = 0;
// Records below this index are in use; those from here up to tyvarsCapacity are spare room and may
// hold stale contents.
int tyvarsUsed = 0;

// The next generic number to hand out. genericVars lists the variables that copyTyvar numbered,
// newest first.
int genericCount = 0;
List genericVars = NIL;
int fixedVarLimit = 0;

// A type is read as a pair: a skeleton in typeIs and the offset typeOff that its offset cells
// count from. Functions such as instantiate, tyvarType and typeTuple leave their result here, so
// copy it out before calling another of them.
Type typeIs = NIL;
int typeOff = 0;
int typeFree = 0;
List predsAre = NIL;

List btyvars = NIL;

// In these caches 0 means not built yet. The entries are shared by all later callers, so their
// cells must not be altered in place.
Cell tupleTypeCache[TYPE_CACHE_SIZE];
Cell simpleKindCache[TYPE_CACHE_SIZE];
Cell varKindCache[TYPE_CACHE_SIZE];

static bool isApplication(Cell t) { return whatIs(t) == WHAT_APPLICATION; }

// A kinds chain goes on while its cell is a pair that is not a tagged node.
static bool isKindLink(Cell k) { return isPair(k) && !isTag(fst(k)); }

// ------------------------------------------------ allocation

// Starts a new check: no variable is in use. An array that grew past one step is given back,
// so that one large check does not keep its memory for the rest of the session.
void emptySubstitution() {
    tyvarsUsed = 0;
    if (tyvarsCapacity != TYVAR_GROW_STEP) {
        std::free(tyvars);
        tyvars = nullptr;
        tyvarsCapacity = 0;
    }
    genericCount = 0;
    genericVars = NIL;
    typeIs = NIL;
    predsAre = NIL;
    btyvars = NIL;
}

// Makes room for n more records; the array moves, so nobody may hold a record's address.
void growTyvarStore(int n) {
    // The store grows by one step at a time, so a request that a single step cannot satisfy is an
    // error. The checks come before the old array is touched, and the code after them relies on
    // errorReport not returning.
    if (tyvarsUsed + n <= tyvarsCapacity) return;
    int newSize = tyvarsCapacity + TYVAR_GROW_STEP;
    if (tyvarsUsed + n > newSize) errorReport(0, "Substitution expanding too quickly");
    // Variable numbers are kept in record fields of cell width.
    if (newSize - 1 > model::maxCell) errorReport(0, "Too many variables (%d) in type checker", newSize);
    auto* grown = static_cast<TyvarRecord*>(std::calloc(static_cast<std::size_t>(newSize), sizeof(TyvarRecord)));
    if (grown == nullptr) errorReport(0, "Too many variables (%d) in type checker", newSize);
    if (tyvarsUsed > 0) std::memcpy(grown, tyvars, static_cast<std::size_t>(tyvarsUsed) * sizeof(TyvarRecord));
    tyvarsCapacity = 0;
    std::free(tyvars);
    tyvars = grown;
    tyvarsCapacity = newSize;
}

// The n variables are numbered consecutively, so a skeleton read at the returned offset finds its
// offset cell i in variable first + i. With n of 0 nothing is allocated and the result is just the
// next free number.
int newTyvars(int n) {
    growTyvarStore(n);
    int first = tyvarsUsed;
    for (int i = 0; i < n; i++) tyvars[first + i] = TyvarRecord{0, TYVAR_UNFIXED, SPEC_STAR};
    tyvarsUsed += n;
    return first;
}

int newKindedVars(Kind kinds) {
    int first = tyvarsUsed;
    // Makes one variable per link of the chain, carrying that link's kind, and stops at the first
    // cell that is not a link. Growing may move the array, so the record is addressed only after
    // growTyvarStore returns.
    for (; isKindLink(kinds); kinds = snd(kinds)) {
        growTyvarStore(1);
        tyvars[tyvarsUsed++] = TyvarRecord{0, TYVAR_UNFIXED, fst(kinds)};
    }
    return first;
}

// Reads a scheme under fresh variables: its body is shared, never copied.
void instantiate(Type scheme) {
    // Results go to typeIs, typeOff, typeFree and predsAre. Without a quantifier typeOff keeps its
    // former value and typeFree is 0. The predicates, like the body, are to be read at typeOff.
    predsAre = NIL;
    typeIs = scheme;
    typeFree = 0;
    if (scheme == NIL) return;
    if (isTagged(scheme, TAG_FORALL)) {
        Kind kinds = fst(snd(scheme));
        typeOff = newKindedVars(kinds);
        typeIs = snd(snd(scheme));
        for (; isKindLink(kinds); kinds = snd(kinds)) typeFree++;
    }
    if (isTagged(typeIs, TAG_QUALIFIED_TYPE)) {
        predsAre = fst(snd(typeIs));
        typeIs = snd(snd(typeIs));
    }
}

// ------------------------------------------------ scoped type variables

// The entry of the innermost scoped type variable named t, or 0.
Cell findBtyvs(Text t) {
    // btyvars is a list of frames, innermost first, and each frame is a list of entries pairing a
    // variable cell with an integer cell. The first match wins, so an inner name hides an outer
    // one.
    for (Cell frames = btyvars; frames != NIL; frames = snd(frames))
        for (Cell es = fst(frames); es != NIL; es = snd(es))
            if (snd(fst(fst(es))) == t) return fst(es);
    return 0;
}

int findBtyvsInt(Text t) {
    Cell entry = findBtyvs(t);
    // For callers that know the name is in scope; a missing one is an internal error, not a user's
    // mistake.
    if (entry == 0) internal("findBtyvsInt");
    return intOf(snd(entry));
}

// ------------------------------------------------ dereferencing

void tyvarType(int v) {
    // Follows variable-to-variable bindings until it meets an unbound variable, given as offset 0
    // at its own number, or a type that is not a variable. It ends only if the bindings hold no
    // cycle.
    for (;;) {
        if (!tyvarIsBound(v)) {
            typeIs = mkOffset(0);
            typeOff = v;
            return;
        }
        Cell t = tyvars[v].bound;
        int o = tyvars[v].offs;
        int w = getTypeVar(t, o);
        if (w == NO_TYVAR) {
            typeIs = t;
            typeOff = o;
            return;
        }
        v = w;
    }
}

// Overwrites whatever mark the variable carried, since offs serves for both. No occurs check is
// made here, so the caller must already have ruled out a cycle.
void bindTv(int v, Type t, int o) {
    tyvar(v).bound = t;
    tyvar(v).offs = static_cast<Cell>(o);
}

Cell getDerefHead(Type t, int o) {
    // Arguments are counted across bindings too: if v is bound to T a, then v b gives head T with
    // argCount 2. An unbound variable comes back as its cell, without the offset it was read at.
    argCount = 0;
    for (;;) {
        if (isApplication(t)) {
            argCount++;
            t = fst(t);
            continue;
        }
        int v = getTypeVar(t, o);
        if (v == NO_TYVAR || !tyvarIsBound(v)) return t;
        t = tyvars[v].bound;
        o = tyvars[v].offs;
    }
}

// ------------------------------------------------ marks and generic variables

void clearMarks() {
    // An unbound variable keeps its mark in offs, where a bound one keeps the offset of its type.
    // Bound records must therefore be skipped, or their types would be read at the wrong offset.
    // Fixed marks are dropped here as well.
    for (int v = 0; v < tyvarsUsed; v++)
        if (!tyvarIsBound(v)) tyvars[v].offs = TYVAR_UNFIXED;
    genericVars = NIL;
    genericCount = 0;
}

void resetGenerics() {
    // Gentler than clearMarks: only marks numerically above TYVAR_UNFIXED are reset, so the result
    // depends on the order of the mark constants.
    for (int v = 0; v < tyvarsUsed; v++)
        if (!tyvarIsBound(v) && tyvars[v].offs > TYVAR_UNFIXED) tyvars[v].offs = TYVAR_UNFIXED;
    genericVars = NIL;
    genericCount = 0;
}

void markTyvar(int v) {
    // Marking passes through a binding to the unbound variables inside its type. copyTyvar then
    // leaves those as themselves instead of generalising them.
    if (tyvarIsBound(v)) {
        markType(tyvars[v].bound, tyvars[v].offs);
    } else {
        tyvar(v).offs = TYVAR_FIXED;
    }
}

void markType(Type t, int o) {
    checkNativeStack();
    for (;;) {
        switch (whatIs(t)) {
            case TAG_VARID:
            case TAG_VAROP:
            case TAG_INT:
            case WHAT_OFFSET: markTyvar(getTypeVar(t, o)); return;
            case WHAT_APPLICATION:
                // Recursion goes into the function part and the loop takes the argument, so a long
                // chain of arrows to the right does not deepen the native stack.
                markType(fst(t), o);
                t = snd(t);
                continue;
            case WHAT_TYCON:
            case WHAT_TUPLE:
            case WHAT_EXT: return;
            default: internal("markType");
        }
    }
}

void markPred(Cell entry) {
    // An entry pairs the predicate with a cell whose first half is its offset. The loop marks the
    // arguments from last to first and leaves the head alone.
    Cell pred = fst(entry);
    int o = intOf(fst(snd(entry)));
    for (; isApplication(pred); pred = fst(pred)) markType(snd(pred), o);
}

// Numbers an unfixed variable generic; the numbers must stay inside the offset cells.
static int numberGeneric(int v) {
    // The error comes as the count reaches MAX_GENERICS, so the numbers that get through are 0 to
    // MAX_GENERICS - 2.
    int n = genericCount;
    tyvar(v).offs = static_cast<Cell>(TYVAR_GENERIC + n);
    if (++genericCount >= MAX_GENERICS) errorReport(0, "Too many quantified type variables");
    return n;
}

List genvarTyvar(int v, List vs) {
    if (tyvarIsBound(v)) return genvarType(tyvars[v].bound, tyvars[v].offs, vs);
    // An unfixed variable is new to the list, so it is numbered and added without a search. One
    // that already has a number is added only if absent, and a fixed one is left out. Unlike
    // copyTyvar, this does not touch genericVars.
    int mark = tyvars[v].offs;
    if (mark == TYVAR_UNFIXED) {
        numberGeneric(v);
        Cell var = mkInt(v);
        return cons(var, vs);
    }
    if (mark >= TYVAR_GENERIC && intIsMember(v, vs) == NIL) {
        Cell var = mkInt(v);
        return cons(var, vs);
    }
    return vs;
}

List genvarType(Type t, int o, List vs) {
    checkNativeStack();
    for (;;) {
        switch (whatIs(t)) {
            case TAG_VARID:
            case TAG_VAROP:
            case TAG_INT:
            case WHAT_OFFSET: return genvarTyvar(getTypeVar(t, o), vs);
            case WHAT_APPLICATION:
                // The function part goes first, so numbers follow the order of first appearance,
                // while the list comes out reversed: a -> b with both unfixed numbers a before b
                // and yields b, a.
                vs = genvarType(fst(t), o, vs);
                t = snd(t);
                continue;
            default: return vs;
        }
    }
}

// ------------------------------------------------ copying out

Type copyTyvar(int v) {
    if (tyvarIsBound(v)) return copyType(tyvars[v].bound, tyvars[v].offs);
    int mark = tyvars[v].offs;
    // A fixed variable is written as an integer cell naming the variable itself, so it stays
    // linked to the store. Generic ones become offset cells, which a later instantiate can give
    // fresh variables.
    if (mark == TYVAR_FIXED) return mkInt(v);
    if (mark == TYVAR_UNFIXED) {
        int n = numberGeneric(v);
        Cell var = mkInt(v);
        genericVars = cons(var, genericVars);
        return mkOffset(n);
    }
    // A variable numbered by genvarTyvar beyond the offset cells cannot be written in a type.
    if (mark - TYVAR_GENERIC >= MAX_GENERICS) errorReport(0, "Too many quantified type variables");
    return mkOffset(mark - TYVAR_GENERIC);
}

Type copyType(Type t, int o) {
    checkNativeStack();
    switch (whatIs(t)) {
        case TAG_VARID:
        case TAG_VAROP:
        case TAG_INT:
        case WHAT_OFFSET: return copyTyvar(getTypeVar(t, o));
        case WHAT_APPLICATION: {
            // Separate statements keep the numbering left to right, since C++ does not fix the
            // order in which arguments are evaluated. With nothing numbered yet and both unfixed,
            // v5 -> v7 -> v5 becomes offset 0 -> offset 1 -> offset 0, and genericVars lists 7,
            // then 5.
            Cell f = copyType(fst(t), o);
            Cell x = copyType(snd(t), o);
            return ap(f, x);
        }
        default: return t;
    }
}

Cell copyPred(Cell pred, int o) {
    checkNativeStack();
    // The head is returned as it stands and only the arguments are copied. They use the same marks
    // as copyType, so a variable shared by a predicate and its type gets the same offset in both.
    if (!isApplication(pred)) return pred;
    Cell f = copyPred(fst(pred), o);
    Cell x = copyType(snd(pred), o);
    return ap(f, x);
}

Kind copyKindvar(int v) {
    if (tyvarIsBound(v)) return copyKind(tyvars[v].bound, tyvars[v].offs);
    return SPEC_STAR;   // an unsolved kind variable defaults to *
}

Kind copyKind(Kind k, int o) {
    checkNativeStack();
    switch (whatIs(k)) {
        case TAG_INT:
        case WHAT_OFFSET: return copyKindvar(getTypeVar(k, o));
        case WHAT_APPLICATION: {
            // Builds a new arrow from the solved halves, so the result holds no kind variables and
            // needs no offset to be read.
            Cell from = copyKind(fst(k), o);
            Cell to = copyKind(snd(k), o);
            return pair(from, to);
        }
        default: return k;
    }
}

// ------------------------------------------------ kinds

bool eqKind(Kind k1, Kind k2) {
    for (;;) {
        // Identical cells settle the matter at once; otherwise the structure is compared. No
        // offsets are taken and no bindings followed, so kinds with variables should be copied out
        // first.
        if (k1 == k2) return true;
        if (!isPair(k1) || !isPair(k2)) return false;
        if (!eqKind(fst(k1), fst(k2))) return false;
        k1 = snd(k1);
        k2 = snd(k2);
    }
}

// The kind of (t, o): the head's kind with one arrow taken off per argument.
Kind getKind(Type t, int o) {
    // A variable at the head gives the kind in its own record, whether or not it is bound. For a
    // head of kind * -> * -> * with one argument, one link is dropped and * -> * remains; more
    // arguments than arrows is an internal error.
    int args = 0;
    for (; isApplication(t); t = fst(t)) args++;
    Kind k;
    switch (whatIs(t)) {
        case TAG_VARID:
        case TAG_VAROP:
        case TAG_INT:
        case WHAT_OFFSET: k = tyvar(getTypeVar(t, o)).kind; break;
        case WHAT_TYCON: k = tycon(t).kind; break;
        case WHAT_TUPLE: k = simpleKind(tupleOf(t)); break;
        case WHAT_EXT: k = extKind; break;
        default: internal("getKind");
    }
    for (; args > 0; args--) {
        if (!isKindLink(k)) internal("getKind");
        k = snd(k);
    }
    return k;
}

bool kunify(Kind k1, int o1, Kind k2, int o2) {
    checkNativeStack();
    // Both sides are dereferenced before any comparison, so the variable cases come first. The
    // result halves are unified after the argument halves and see the bindings those made. A
    // failure does not undo bindings already made.
    int v1 = derefType(k1, o1);
    int v2 = derefType(k2, o2);
    if (v1 != NO_TYVAR && v2 != NO_TYVAR) return bindKindVarToVar(v1, v2);
    if (v1 != NO_TYVAR) return bindKindVarToKind(v1, k2, o2);
    if (v2 != NO_TYVAR) return bindKindVarToKind(v2, k1, o1);
    if ((k1 == SPEC_STAR && k2 == SPEC_STAR) || (k1 == SPEC_ROW && k2 == SPEC_ROW)) return true;
    if (isKindLink(k1) && isKindLink(k2)) return kunify(fst(k1), o1, fst(k2), o2) && kunify(snd(k1), o1, snd(k2), o2);
    unifyFails = nullptr;
    return false;
}

bool bindKindVarToVar(int r1, int r2) {
    // The test matters: a variable bound to itself would make tyvarType loop for ever.
    if (r1 != r2) bindTv(r1, mkOffset(0), r2);
    return true;
}

bool bindKindVarToKind(int r, Kind k, int o) {
    // The occurs check must come before the binding, or the kind could contain itself and walks
    // such as copyKind would not end.
    if (!doesntOccurIn(r, k, o)) {
        unifyFails = "unification would give infinite kind";
        return false;
    }
    bindTv(r, k, o);
    return true;
}

Kind simpleKind(int n) {
    // Gives the kind of a constructor taking n arguments of kind *. Cached kinds share tails:
    // entry 2 is * -> entry 1, and entry 1 is * -> entry 0. Wider ones are built afresh on each
    // call.
    if (n >= TYPE_CACHE_SIZE) return makeSimpleKind(n);
    if (simpleKindCache[n] == 0) {
        if (n == 0) {
            simpleKindCache[n] = SPEC_STAR;
        } else {
            Kind rest = simpleKind(n - 1);
            simpleKindCache[n] = pair(SPEC_STAR, rest);
        }
    }
    return simpleKindCache[n];
}

Kind makeSimpleKind(int n) {
    Kind k = SPEC_STAR;
    for (int i = 0; i < n; i++) k = pair(SPEC_STAR, k);
    return k;
}

void varKind(int n) {
    // The extra variable stands for the result. The skeleton can be cached because only the offset
    // differs between calls, and fresh variables are made each time.
    typeOff = newTyvars(n + 1);
    if (n >= TYPE_CACHE_SIZE) {
        typeIs = makeVarKind(n);
        return;
    }
    if (varKindCache[n] == 0) varKindCache[n] = makeVarKind(n);
    typeIs = varKindCache[n];
}

Kind makeVarKind(int n) {
    // Builds from the right: for n of 2 the result is offset 0 -> (offset 1 -> offset 2).
    Kind k = mkOffset(n);
    for (int i = n - 1; i >= 0; i--) k = pair(mkOffset(i), k);
    return k;
}

// ------------------------------------------------ tuples

void typeTuple(Cell c) {
    // Leaves the type of the tuple constructor in typeIs and typeOff, with one fresh variable per
    // component; as in varKind, only the skeleton is cached.
    int n = tupleOf(c);
    typeOff = newTyvars(n);
    if (n >= TYPE_CACHE_SIZE) {
        typeIs = makeTupleType(n);
        return;
    }
    if (tupleTypeCache[n] == 0) tupleTypeCache[n] = makeTupleType(n);
    typeIs = tupleTypeCache[n];
}

Type makeTupleType(int n) {
    Type t = mkTuple(n);
    for (int i = 0; i < n; i++) t = ap(t, mkOffset(i));
    // The arrows are added from the last component to the first, so the first ends up outermost:
    // for n of 2, offset 0 -> offset 1 -> (offset 0, offset 1). For n of 0 the bare tuple cell is
    // returned.
    for (int i = n - 1; i >= 0; i--) {
        Cell arrow = ap(typeArrow, mkOffset(i));
        t = ap(arrow, t);
    }
    return t;
}

// ------------------------------------------------ control

static void markCache(Cell* cache) {
    for (int i = 0; i < TYPE_CACHE_SIZE; i++) cache[i] = markExpr(cache[i]);
}

void substitution(int what) {
    switch (what) {
        case CTRL_RESET:
            emptySubstitution();
            fixedVarLimit = 0;
            btyvars = NIL;
            break;
        case CTRL_MARK:
            // These are the collector's roots in this module. A new global or record field that
            // holds a cell must be marked here too, or its cells could be reclaimed while in use.
            markCache(tupleTypeCache);
            markCache(simpleKindCache);
            markCache(varKindCache);
            // A kind made afresh (a wide tuple's) may be held by a record alone.
            for (int v = 0; v < tyvarsUsed; v++) {
                tyvars[v].bound = markExpr(tyvars[v].bound);
                tyvars[v].kind = markExpr(tyvars[v].kind);
            }
            btyvars = markExpr(btyvars);
            typeIs = markExpr(typeIs);
            predsAre = markExpr(predsAre);
            genericVars = markExpr(genericVars);
            break;
        case CTRL_INSTALL:
            substitution(CTRL_RESET);
            // The caches survive an ordinary reset, as their skeletons mention no particular
            // variable; only installation empties them.
            for (int i = 0; i < TYPE_CACHE_SIZE; i++) tupleTypeCache[i] = simpleKindCache[i] = varKindCache[i] = 0;
            break;
        default: break;
    }
}
