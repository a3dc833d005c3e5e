// Unification of types in the store: synonyms, record rows, predicates, instances, schemes, rank-2 fields.
#include "typecheck/unify.h"

#include <cstring>

#include "frontend/classes.h"
#include "runtime/nativeStack.h"
#include "runtime/text.h"
#include "toplevel/errors.h"
#include "typecheck/subst.h"
#include "typecheck/wellKnown.h"

// Makes two types equal by binding variables in the tyvars store. A type travels as a cell and a
// base: offset k under base o means variable o + k, so a scheme body is instantiated without
// copying. unify follows bindings, expands synonyms and compares heads, while bindVarToVar and
// bindVarToType do the binding and rows go through unifyRowFieldChecked and remover. fixedVarLimit
// decides which variables may be bound, which turns the same code into an equality test or a
// one-way match. The last functions renumber offsets in polymorphic fields. A failed unification
// leaves its earlier bindings in place.
const char* unifyFails = nullptr;

static bool isApplication(Cell t) { return whatIs(t) == WHAT_APPLICATION; }

// A head that is an unbound variable counts as no head.
static bool isVariableHead(Cell h) {
    switch (whatIs(h)) {
        case TAG_VARID:
        case TAG_VAROP:
        case TAG_INT:
        case WHAT_OFFSET: return true;
        default: return false;
    }
}

// A synonym with fewer arguments than its arity cannot be expanded and is treated as a plain
// constructor. Extra arguments are allowed; expandSyn handles them.
static bool isExpandable(Cell h, int args) {
    return isTycon(h) && tycon(h).what == TYCON_SYNONYM && args >= tycon(h).arity;
}

// Sets fixedVarLimit for the lifetime of the object and puts it back to 0 afterwards.
class FixedVarLimit {
public:
    // The previous limit is not saved, so two of these must not overlap: the end of the inner one
    // would free the variables the outer one still holds fixed.
    explicit FixedVarLimit(int limit) { fixedVarLimit = limit; }
    ~FixedVarLimit() { fixedVarLimit = 0; }
    FixedVarLimit(const FixedVarLimit&) = delete;
    FixedVarLimit& operator=(const FixedVarLimit&) = delete;
};

// ------------------------------------------------ rows

bool rowLinkOf(Type row, int o, RowLink& link) {
    if (!isApplication(row)) return false;
    Cell l = fst(row);
    int lo = o;
    // The applied label may itself be a bound variable, so following it can change the base. The
    // field then belongs to lo while the rest of the row stays under o.
    derefType(l, lo);
    if (!isApplication(l)) return false;
    Cell label = fst(l);
    int labelOff = lo;
    derefType(label, labelOff);
    if (!isExt(label)) return false;
    link = RowLink{label, l, lo, snd(l), snd(row)};
    return true;
}

// ------------------------------------------------ binding

bool doesntOccurIn(int r, Type t, int o) {
    // Recurses into arguments and loops along the spine, following bindings at each step, so r is
    // also found inside the types that other variables are bound to.
    checkNativeStack();
    for (;;) {
        int v = derefType(t, o);
        if (v != NO_TYVAR) return v != r;
        if (!isApplication(t)) return true;
        if (!doesntOccurIn(r, snd(t), o)) return false;
        t = fst(t);
    }
}

// With the limit at 0 just the Skolem constants are rigid; with model::maxInt no variable can be
// bound, and unification succeeds only for types that are already equal.
static bool isRigid(int v) { return v < fixedVarLimit || tyvarIsSkolem(v); }

bool bindVarToVar(int r1, int r2) {
    if (r1 == r2) {
        unifyFails = nullptr;
        return true;
    }
    // The direction of a binding is free, so if r1 is rigid the roles are swapped and r2 is bound
    // to it instead. Two different rigid variables can never be made equal.
    if (isRigid(r1)) {
        if (isRigid(r2)) {
            unifyFails = "types do not match";
            return false;
        }
        int swap = r1;
        r1 = r2;
        r2 = swap;
    }
    if (!eqKind(tyvars[r1].kind, tyvars[r2].kind)) {
        unifyFails = "constructor variable kinds do not match";
        return false;
    }
    // Offset 0 under base r2 is variable r2 itself.
    bindTv(r1, mkOffset(0), r2);
    unifyFails = nullptr;
    return true;
}

bool bindVarToType(int r, Type t, int o) {
    if (r < fixedVarLimit) {
        unifyFails = "types do not match";
        return false;
    }
    if (tyvarIsSkolem(r)) {
        unifyFails = "cannot instantiate Skolem constant";
        return false;
    }
    // Binding a to a type that contains a, such as a list of a, would make a cycle in the store
    // that later walks over the type would follow forever.
    if (!doesntOccurIn(r, t, o)) {
        unifyFails = "unification would give infinite type";
        return false;
    }
    Kind k = getKind(t, o);
    if (!eqKind(tyvars[r].kind, k)) {
        unifyFails = "kinds do not match";
        return false;
    }
    bindTv(r, t, o);
    unifyFails = nullptr;
    return true;
}

// ------------------------------------------------ synonyms

// Whether offset k occurs in (the full expansion of) a synonym's right-hand side t.
static bool paramOccurs(Type t, int k);

// Whether a synonym keeps every parameter once it is fully expanded (no phantom parameter),
// so that equal heads may be unified argument by argument.
static bool keepsEveryParam(Tycon h) {
    for (int k = 0; k < tycon(h).arity; k++)
        if (!paramOccurs(tycon(h).defn, k)) return false;
    return true;
}

static bool paramOccurs(Type t, int k) {
    checkNativeStack();
    // getHead leaves the number of arguments in the global argCount, which the recursive calls
    // below overwrite, so it is copied at once.
    Cell h = getHead(t);
    int n = argCount;
    if (isExpandable(h, n)) {
        int arity = tycon(h).arity;
        for (int i = n; i >= 1; i--) {   // argument i of n, from the outermost
            Cell arg = nthArg(i - 1, t);
            if (!paramOccurs(arg, k)) continue;
            // An argument beyond the arity survives expansion as it stands. One within the arity
            // counts only if the synonym's own right-hand side uses that parameter: with arity 1
            // and a right-hand side of Int, an occurrence of k inside the argument vanishes.
            if (i > arity || paramOccurs(tycon(h).defn, i - 1)) return true;
        }
        return false;
    }
    if (h == mkOffset(k)) return true;
    for (; isApplication(t); t = fst(t))
        if (paramOccurs(snd(t), k)) return true;
    return false;
}

// Expands a synonym applied to exactly arity arguments without copying its right-hand side.
// Argument i is bound to new variable b + i and the definition is then read under base b, so its
// offset i finds that argument. The spine is walked from the last argument to the first, hence the
// downward loop.
void expandSyn1(Tycon h, Type& t, int& o) {
    int n = tycon(h).arity;
    int b = newTyvars(n);
    Kind kinds = tycon(h).kind;
    for (int i = 0; i < n && isPair(kinds) && !isTag(fst(kinds)); i++, kinds = snd(kinds)) tyvars[b + i].kind = fst(kinds);
    Cell s = t;
    int so = o;
    for (int i = n - 1; i >= 0; i--) {
        if (derefType(s, so) != NO_TYVAR || !isApplication(s)) internal("expandSyn1");
        bindTv(b + i, snd(s), so);
        s = fst(s);
    }
    t = tycon(h).defn;
    o = b;
}

// Expands a synonym with at least arity arguments. With arity 1 and arguments x y z, z is bound to
// w, y to w + 1 and the expansion of the synonym at x to v; the result is v applied to w + 1 and
// then to w.
void expandSyn(Tycon h, int args, Type& t, int& o) {
    int n = tycon(h).arity;
    if (args == n) {
        expandSyn1(h, t, o);
        return;
    }
    // Each surplus argument is read under the base its own place in the spine has (a binding
    // followed on the way may change it), so each is bound to a variable of its own.
    int surplus = args - n;
    int w = newTyvars(surplus);
    Cell s = t;
    int so = o;
    for (int j = 0; j < surplus; j++) {   // from the outermost argument
        if (j > 0) derefType(s, so);
        if (!isApplication(s)) internal("expandSyn");
        Kind k = getKind(snd(s), so);
        bindTv(w + j, snd(s), so);
        tyvars[w + j].kind = k;
        s = fst(s);
    }
    derefType(s, so);
    expandSyn1(h, s, so);
    int v = newTyvars(1);
    Kind k = getKind(s, so);
    bindTv(v, s, so);
    tyvars[v].kind = k;
    // Variables written as mkInt cells do not depend on a base, so the rebuilt application can be
    // returned with o unchanged.
    Type result = mkInt(v);
    for (int j = surplus - 1; j >= 0; j--) {
        Cell arg = mkInt(w + j);
        result = ap(result, arg);
    }
    t = result;
}

// ------------------------------------------------ unification

// Makes (row, orow) contain the field (link, o). When a tail variable must be bound and rest
// (the rest of the first row, under restOff) is given, the tail variable may not occur in it:
// rows with one tail and different first labels would otherwise grow without end.
static bool unifyRowFieldChecked(Cell link, int o, Type row, int orow, Type rest, int restOff) {
    Cell labelCell = getDerefHead(link, o);
    Text label = extText(labelCell);
    Cell field = snd(link);
    for (;;) {
        int v = derefType(row, orow);
        if (v != NO_TYVAR) {
            if (rest != NIL && !doesntOccurIn(v, rest, restOff)) {
                unifyFails = "rows are not compatible";
                return false;
            }
            // The row is open and lacks the label: its tail variable becomes the field followed by
            // a new row variable, which keeps the row open for further fields.
            int b = newTyvars(1);
            tyvars[b].kind = SPEC_ROW;
            Cell tail = mkInt(b);
            Cell extended = ap(link, tail);
            return bindVarToType(v, extended, o);
        }
        RowLink other;
        if (!rowLinkOf(row, orow, other)) {
            unifyFails = "field mismatch";
            return false;
        }
        if (extText(other.label) == label) return unify(field, o, other.field, other.linkOff);
        row = other.rest;
    }
}

bool unifyRowField(Cell link, int o, Type row, int orow) { return unifyRowFieldChecked(link, o, row, orow, NIL, 0); }

// Returns a variable bound to the row without its first field labelled l. The links before that
// field are rebuilt and the part after it is shared. The label must be present, which unify
// ensures by calling unifyRowFieldChecked first; reaching the end of the row is an internal error.
int remover(Text l, Type row, int o) {
    checkNativeStack();
    int v = newTyvars(1);
    tyvars[v].kind = SPEC_ROW;
    RowLink link;
    if (derefType(row, o) != NO_TYVAR || !rowLinkOf(row, o, link)) internal("remover");
    if (extText(link.label) == l) {
        bindTv(v, link.rest, o);
        return v;
    }
    int w = remover(l, link.rest, o);
    Cell tail = mkInt(w);
    Cell kept = ap(fst(row), tail);
    bindTv(v, kept, o);
    return v;
}

// Each pass follows bindings on both sides and then either decides or expands one synonym and
// starts again. Bindings made before a failure are not undone, so a caller that goes on after
// false must discard them itself.
bool unify(Type t1, int o1, Type t2, int o2) {
    checkNativeStack();
    for (;;) {
        int r1 = derefType(t1, o1);
        int r2 = derefType(t2, o2);
        if (r1 != NO_TYVAR && r2 != NO_TYVAR) return bindVarToVar(r1, r2);
        if (r1 != NO_TYVAR) {
            // The synonym is expanded before the variable is bound. If S a stands for a, then a
            // against S a becomes a against a and succeeds, where the occurs check on the
            // unexpanded type would report an infinite type.
            Cell h = getDerefHead(t2, o2);
            int n = argCount;
            if (isExpandable(h, n)) {
                expandSyn(h, n, t2, o2);
                continue;
            }
            return bindVarToType(r1, t2, o2);
        }
        if (r2 != NO_TYVAR) {
            Cell h = getDerefHead(t1, o1);
            int n = argCount;
            if (isExpandable(h, n)) {
                expandSyn(h, n, t1, o1);
                continue;
            }
            return bindVarToType(r2, t1, o1);
        }

        Cell h1 = getDerefHead(t1, o1);
        int a1 = argCount;
        Cell h2 = getDerefHead(t2, o2);
        int a2 = argCount;
        if (isVariableHead(h1)) h1 = NIL;
        if (isVariableHead(h2)) h2 = NIL;

        if (isExt(h1) || isExt(h2)) {
            if (!(isExt(h1) && isExt(h2) && a1 == 2 && a2 == 2)) {
                unifyFails = "rows are not compatible";
                return false;
            }
            // The link can lie behind a bound variable, so it gets a base of its own; rest is
            // still read under o1.
            Cell link = fst(t1);
            int lo = o1;
            derefType(link, lo);
            Cell rest = snd(t1);
            if (!unifyRowFieldChecked(link, lo, t2, o2, rest, o1)) return false;
            // The field is now in both rows, so what is left of each must agree. For (x | r)
            // against (y | s), s was bound to (x | n); taking x out of the second row leaves (y |
            // n), and r is bound to that.
            int v = remover(extText(h1), t2, o2);
            return unify(rest, o1, mkOffset(0), v);
        }

        // Equal heads; a synonym with a phantom parameter is expanded instead, since its
        // arguments need not agree for the types to be equal.
        if (h1 != NIL && h1 == h2 && !(isExpandable(h1, a1) && a1 == a2 && !keepsEveryParam(h1))) {
            if (a1 != a2) {
                unifyFails = "incompatible constructors";
                return false;
            }
            for (int i = 0; i < a1; i++) {
                if (!unify(snd(t1), o1, snd(t2), o2)) return false;
                t1 = fst(t1);
                t2 = fst(t2);
                // The rest of the spine may be a bound variable, so it is followed, and the base
                // updated, before the next argument is taken.
                derefType(t1, o1);
                derefType(t2, o2);
            }
            unifyFails = nullptr;
            return true;
        }

        if (isExpandable(h1, a1)) {
            expandSyn(h1, a1, t1, o1);
            continue;
        }
        if (isExpandable(h2, a2)) {
            expandSyn(h2, a2, t2, o2);
            continue;
        }

        // A variable head can stand for a partly applied constructor, so arguments are paired from
        // the last backwards. For f a against T Int Bool, a meets Bool and f is then bound to T
        // Int. If the variable side had more arguments than the other, no binding could fit.
        if ((h1 == NIL && a1 <= a2) || (h2 == NIL && a2 <= a1)) {
            for (;;) {
                int v1 = derefType(t1, o1);
                int v2 = derefType(t2, o2);
                if (v1 != NO_TYVAR && v2 != NO_TYVAR) return bindVarToVar(v1, v2);
                if (v1 != NO_TYVAR) return bindVarToType(v1, t2, o2);
                if (v2 != NO_TYVAR) return bindVarToType(v2, t1, o1);
                if (!isApplication(t1) || !isApplication(t2)) {
                    unifyFails = nullptr;
                    return t1 == t2;
                }
                if (!unify(snd(t1), o1, snd(t2), o2)) return false;
                t1 = fst(t1);
                t2 = fst(t2);
            }
        }

        unifyFails = nullptr;
        return false;
    }
}

// ------------------------------------------------ predicates and instances

bool unifyPred(Cell p1, int o1, Cell p2, int o2) {
    // Compares arguments from the last to the first and the classes at the end, so arguments may
    // already have been bound when the classes turn out to differ.
    for (; isApplication(p1) && isApplication(p2); p1 = fst(p1), p2 = fst(p2))
        if (!unify(snd(p1), o1, snd(p2), o2)) return false;
    return p1 == p2;
}

bool samePred(Cell p1, int o1, Cell p2, int o2) {
    FixedVarLimit limit(model::maxInt);
    return unifyPred(p1, o1, p2, o2);
}

// Matches one way: p2's variables must have been allocated from o2 upwards, so that those of p1
// lie below the limit and stay untouched.
bool matchPred(Cell p1, int o1, Cell p2, int o2) {
    FixedVarLimit limit(o2);
    return unifyPred(p1, o1, p2, o2);
}

// Tests equality without binding, since all variables are fixed. The substitution is emptied
// before and after, so this must not be called while inference still needs its variables.
bool typeMatches(Type t, Type mt) {
    if (isTagged(t, TAG_FORALL) || isTagged(t, TAG_QUALIFIED_TYPE)) return false;
    emptySubstitution();
    bool result;
    {
        FixedVarLimit limit(model::maxInt);
        result = unify(mt, 0, t, 0);
    }
    emptySubstitution();
    return result;
}

Inst findInstFor(Cell pred, int o) {
    Cell c = getHead(pred);
    if (!isClass(c)) return 0;
    for (List is = cclass(c).instances; is != NIL; is = snd(is)) {
        Inst in = fst(is);
        int b = newKindedVars(inst(in).kinds);
        // Matching can bind only variables from b upwards, so after a failure resetting tyvarsUsed
        // is enough to undo it.
        if (matchPred(pred, o, inst(in).head, b)) {
            typeOff = b;
            return in;
        }
        tyvarsUsed = b;   // discards the candidate's variables and what was bound to them
    }

    // The record-row classes have an instance per label, made when first needed.
    const char* className = textToStr(cclass(c).text);
    bool show = std::strcmp(className, "ShowRecRow") == 0;
    if (!show && std::strcmp(className, "EqRecRow") != 0) return 0;
    if (!isApplication(pred)) return 0;
    Cell row = snd(pred);
    int ro = o;
    RowLink link;
    if (derefType(row, ro) != NO_TYVAR || !rowLinkOf(row, ro, link)) return 0;
    Inst found = 0;
    for (List is = cclass(c).instances; is != NIL && found == 0; is = snd(is))
        if (getHead(snd(inst(fst(is)).head)) == link.label) found = fst(is);
    if (found == 0) found = show ? addRecShowInst(c, link.label) : addRecEqInst(c, link.label);
    // The instance has two variables, the field type at b and the rest of the row at b + 1. They
    // are bound directly instead of by matching, each under the base its part was found with.
    int b = newKindedVars(extKind);
    bindTv(b, link.field, link.linkOff);
    bindTv(b + 1, link.rest, ro);
    typeOff = b;
    return found;
}

// The argument and the result of an arrow type a -> r.
static Cell arrowArg(Type t) { return snd(fst(t)); }
static Cell arrowResult(Type t) { return snd(t); }

// Instantiates both schemes with the same variables and then requires equality with nothing
// bindable. Quantified variables therefore correspond by position, and contexts must list their
// predicates in the same order.
bool sameSchemes(Type s1, Type s2) {
    checkNativeStack();
    int o = 0, m = 0;
    if (isTagged(s1, TAG_FORALL) || isTagged(s2, TAG_FORALL)) {
        if (!isTagged(s1, TAG_FORALL) || !isTagged(s2, TAG_FORALL)) return false;
        if (!eqKind(fst(snd(s1)), fst(snd(s2)))) return false;
        o = newKindedVars(fst(snd(s1)));
        m = tyvarsUsed - o;
        s1 = snd(snd(s1));
        s2 = snd(snd(s2));
    }
    if (isTagged(s1, TAG_QUALIFIED_TYPE) || isTagged(s2, TAG_QUALIFIED_TYPE)) {
        if (!isTagged(s1, TAG_QUALIFIED_TYPE) || !isTagged(s2, TAG_QUALIFIED_TYPE)) return false;
        List ps1 = fst(snd(s1)), ps2 = fst(snd(s2));
        {
            FixedVarLimit limit(model::maxInt);
            for (; ps1 != NIL && ps2 != NIL; ps1 = snd(ps1), ps2 = snd(ps2))
                if (getHead(fst(ps1)) != getHead(fst(ps2)) || !unifyPred(fst(ps1), o, fst(ps2), o)) return false;
        }
        if (ps1 != NIL || ps2 != NIL) return false;
        s1 = snd(snd(s1));
        s2 = snd(snd(s2));
    }
    if (isTagged(s1, TAG_RANK2) || isTagged(s2, TAG_RANK2)) {
        if (!isTagged(s1, TAG_RANK2) || !isTagged(s2, TAG_RANK2)) return false;
        int r = intOf(fst(snd(s1)));
        if (r != intOf(fst(snd(s2)))) return false;
        s1 = snd(snd(s1));
        s2 = snd(snd(s2));
        for (int i = 0; i < r; i++) {
            Cell a1 = arrowArg(s1), a2 = arrowArg(s2);
            if (isTagged(a1, TAG_FORALL) || isTagged(a2, TAG_FORALL)) {
                if (!isTagged(a1, TAG_FORALL) || !isTagged(a2, TAG_FORALL)) return false;
                // A polymorphic field also mentions the outer quantified variables. dropRank1
                // turns those into the shared variables from o on, which leaves two self-contained
                // schemes to compare. No limit is in force here, because the recursive call sets
                // and clears its own.
                Type d1 = dropRank1(a1, o, m);
                Type d2 = dropRank1(a2, o, m);
                if (!sameSchemes(d1, d2)) return false;
            } else {
                FixedVarLimit limit(model::maxInt);
                if (!unify(a1, o, a2, o)) return false;
            }
            s1 = arrowResult(s1);
            s2 = arrowResult(s2);
        }
    }
    FixedVarLimit limit(model::maxInt);
    return unify(s1, o, s2, o);
}

// ------------------------------------------------ polymorphic fields

Type dropRank1(Type t, int a, int m) {
    if (m <= 0 || !isTagged(t, TAG_FORALL)) return t;
    Type body = shiftRank1Offsets(snd(snd(t)), a, m);
    Cell inner = pair(fst(snd(t)), body);
    return pair(TAG_FORALL, inner);
}

// Rebuilds the first r argument types of the arrow chain t with convert, and the rest with rest.
template <typename Field, typename Rest>
static Type rebuildArgs(Type t, int r, Field convert, Rest rest) {
    checkNativeStack();
    if (r == 0) return rest(t);
    Cell arg = arrowArg(t);
    Type newArg = convert(arg);
    Type newResult = rebuildArgs(arrowResult(t), r - 1, convert, rest);
    Cell arrow = ap(typeArrow, newArg);
    return ap(arrow, newResult);
}

Type dropRank2(Type t, int a, int m) {
    if (!isTagged(t, TAG_RANK2)) return t;
    Cell count = fst(snd(t));
    Type body = rebuildArgs(
        snd(snd(t)), intOf(count), [&](Cell f) { return isTagged(f, TAG_FORALL) ? dropRank1(f, a, m) : f; },
        [](Cell rest) { return rest; });
    Cell inner = pair(count, body);
    return pair(TAG_RANK2, inner);
}

// The common shape of the two field-type copies: quantifier, rank-2 and qualified nodes and
// applications are rebuilt around the converted parts; leaf converts offsets and variables.
template <typename Leaf>
static Type convertFieldType(Type t, Leaf leaf) {
    checkNativeStack();
    // A quantifier's kind and a rank-2 count are kept as they are. The pair inside a qualified
    // node is converted as an ordinary pair, predicates included, so leaf also meets cells such as
    // classes and must return what it does not convert.
    if (isPair(t) && isTag(fst(t))) {
        switch (fst(t)) {
            case TAG_FORALL:
            case TAG_RANK2: {
                Type body = convertFieldType(snd(snd(t)), leaf);
                Cell inner = pair(fst(snd(t)), body);
                return pair(fst(t), inner);
            }
            case TAG_QUALIFIED_TYPE: {
                Cell inner = convertFieldType(snd(t), leaf);
                return pair(TAG_QUALIFIED_TYPE, inner);
            }
            case TAG_VARID:
            case TAG_VAROP:
            case TAG_INT: return leaf(t);
            default: return t;
        }
    }
    if (isPair(t)) {
        Cell f = convertFieldType(fst(t), leaf);
        Cell x = convertFieldType(snd(t), leaf);
        return pair(f, x);
    }
    return leaf(t);
}

// Inside a field the first m offsets mean the outer variables and the later ones the field's own.
// With a = 10 and m = 2, offset 1 becomes variable 11 and offset 3 becomes offset 1.
Type shiftRank1Offsets(Type t, int a, int m) {
    return convertFieldType(t, [&](Cell c) -> Cell {
        if (!isOffset(c)) return c;
        int k = offsetOf(c);
        return k < m ? mkInt(a + k) : mkOffset(k - m);
    });
}

// The opposite of shiftRank1Offsets: type variables become generic offsets and the field's own
// offsets move up by n to make room. With n = 2, the field's offset 0 becomes offset 2.
Type liftRankOffsets(Type t, int n) {
    return convertFieldType(t, [&](Cell c) -> Cell {
        switch (whatIs(c)) {
            case WHAT_OFFSET:
                if (n + offsetOf(c) >= MAX_GENERICS) errorReport(0, "Too many quantified type variables");
                return mkOffset(n + offsetOf(c));
            case TAG_VARID:
            case TAG_VAROP:
            case TAG_INT: return copyTyvar(getTypeVar(c, 0));
            default: return c;
        }
    });
}

Type liftRank1(Type t, int a, int m) {
    if (m <= 0 || !isTagged(t, TAG_FORALL)) return t;
    resetGenerics();
    // The outer variables are copied first, so that they are numbered before genericCount is read
    // as the shift for the field's own offsets.
    for (int i = 0; i < m; i++) copyTyvar(a + i);
    return liftRankOffsets(t, genericCount);
}

// Unlike liftRank1 this does not reset the generics, so numbering continues from what the caller
// has copied so far.
Type liftRank2(Type t, int a, int m) {
    if (!isTagged(t, TAG_RANK2)) return copyType(t, a);
    for (int i = 0; i < m; i++) copyTyvar(a + i);
    // Read once, after the outer variables are numbered, so that the polymorphic fields are all
    // shifted by the same amount.
    int g = genericCount;
    Cell count = fst(snd(t));
    Type body = rebuildArgs(
        snd(snd(t)), intOf(count),
        [&](Cell f) { return isTagged(f, TAG_FORALL) ? liftRankOffsets(f, g) : copyType(f, a); },
        [&](Cell rest) { return copyType(rest, a); });
    Cell inner = pair(count, body);
    return pair(TAG_RANK2, inner);
}

// Replaces the type in each link in place, using the same numbering scheme as liftRank2; the list
// itself is not rebuilt.
void liftRank2Args(List links, int a, int m) {
    for (int i = 0; i < m; i++) copyTyvar(a + i);
    int g = genericCount;
    for (; links != NIL; links = snd(links)) {
        Cell link = fst(links);
        Cell f = snd(link);
        Type copied = isTagged(f, TAG_FORALL) ? liftRankOffsets(f, g) : copyType(f, a);
        snd(link) = copied;
    }
}
