// Kind inference for the type constructors and classes of a script, and the kind checks of types and predicates.
//
// Kinds are never written in scripts: each type constructor and class gets kind variables in
// the type-variable store, the uses in its declaration are unified with them, and what is
// left unsolved defaults to *. Groups of mutually dependent declarations are inferred
// together, dependencies first, so a group reads the finished kinds of what it uses.
#include "frontend/kinds.h"

#include "console/console.h"
#include "runtime/nativeStack.h"
#include "runtime/printer.h"
#include "runtime/text.h"
#include "toplevel/errors.h"
#include "toplevel/options.h"
#include "typecheck/subst.h"
#include "typecheck/unify.h"

// Works out kinds for a group of type constructors and classes, and checks that types and
// predicates are well-kinded. inferGroupKinds gives the members store variables as kinds, walks
// their declarations so that kindConstr and kindPred unify those variables with the uses, then
// copies the solved kinds out. kindConstr leaves its answer in the shared typeIs and typeOff, so
// it must be used before the next kind call, as expectKind does by unifying at once. Polymorphic
// types met on the way wait on kindFixList for fixKinds, which must run before the store is
// emptied.
List kindFixList = NIL;

namespace {

bool isApplication(Cell c) { return whatIs(c) == WHAT_APPLICATION; }

// The kind of t (under base b, n variables) must unify with kind at offset; else a kind error.
void expectKind(int line, int b, int n, Type t, Cell expression, const char* where, Kind kind, int offset) {
    kindConstr(line, b, n, t);
    if (!kunify(typeIs, typeOff, kind, offset)) kindError(line, t, expression, where, kind, offset);
}

}  // namespace

// ------------------------------------------------ types

Kind kindAtom(int base, Cell t) {
    switch (whatIs(t)) {
        case TAG_VARID:
        case TAG_VAROP:
            if (Cell scoped = findBtyvs(static_cast<Text>(snd(t)))) return snd(scoped);
            break;
        case WHAT_EXT: return extKind;
        case TAG_INT: return t;
        // For a member of the group being inferred this is still the Int cell of its store
        // variable, so its uses all narrow the same unknown; for a finished constructor it is the
        // copied kind.
        case WHAT_TYCON: return tycon(t).kind;
        case WHAT_TUPLE: return simpleKind(tupleOf(t));
        // Base 10 and offset 2 give the Int cell 12, which names store variable 12 directly, so
        // the answer no longer depends on the base.
        case WHAT_OFFSET: return mkInt(base + offsetOf(t));
        default: break;
    }
    internal("kindAtom");
}

void kindConstr(int line, int b, int n, Type t) {
    checkNativeStack();
    Cell h = getHead(t);
    // The nested calls below run getHead again and overwrite argCount, so it is copied at once.
    int m = argCount;
    switch (whatIs(h)) {
        case TAG_FORALL: {
            if (m > 0) internal("kindConstr1");
            Type poly = dropRank1(t, b, n);
            int count = 0;
            for (Cell ks = fst(snd(poly)); isPair(ks); ks = snd(ks)) count++;
            // The quantified variables get count consecutive store variables from v, and the body
            // is checked with v as its base in place of b. The first number is kept with the type
            // so that fixKinds can find them again.
            int v = newTyvars(count);
            Cell first = mkInt(v);
            Cell entry = pair(first, poly);
            kindFixList = cons(entry, kindFixList);
            Type body = snd(snd(poly));
            expectKind(line, v, count, body, NIL, "polymorphic type", SPEC_STAR, 0);
            typeIs = SPEC_STAR;
            typeOff = 0;
            return;
        }
        case TAG_QUALIFIED_TYPE:
            if (m > 0) internal("kindConstr2");
            // Predicates go first because the kind of the whole is that of the body, and the
            // caller sees the typeIs and typeOff of the last call.
            for (Cell ps = fst(snd(t)); ps != NIL; ps = snd(ps)) kindPred(line, b, n, fst(ps));
            kindConstr(line, b, n, snd(snd(t)));
            return;
        case TAG_RANK2:
        case TAG_EXISTENTIAL: kindConstr(line, b, n, snd(snd(t))); return;
        default: break;
    }
    if (isTycon(h) && tycon(h).what == TYCON_SYNONYM && m < tycon(h).arity)
        errorReport(line, "Not enough arguments for type synonym \"%s\"", textToStr(tycon(h).text));
    if (isExt(h) && m != 2) {
        errorStart(line);
        TextWinFprintf(stderr, "Illegal use of row in ");
        printType(stderr, t);
        TextWinFprintf(stderr, "\n");
        errorEnd();
    }
    if (m == 0) {
        typeIs = kindAtom(b, t);
        return;
    }

    // The head must take m arguments, k0 -> .. -> k(m-1) -> km over m + 1 fresh variables.
    varKind(m);
    Kind applied = typeIs;
    int c = typeOff;
    Kind headKind = kindAtom(b, h);
    if (!kunify(headKind, 0, applied, c)) {
        // The report shows the head's own kind against the shape its arguments ask for.
        typeIs = headKind;
        typeOff = 0;
        kindError(line, h, t, "constructor application", applied, c);
    }
    // The application is walked from the outside in, so the last argument comes first: for T a b,
    // b is checked against variable c + 1 and then a against c.
    int k = m - 1;
    for (Cell a = t; isApplication(a); a = fst(a), k--) expectKind(line, b, n, snd(a), t, "constructor application", mkOffset(k), c);
    // Variable c + m is the kind of the whole application. It is fetched last because the argument
    // checks overwrite typeIs and typeOff.
    tyvarType(c + m);
}

void kindPred(int line, int b, int n, Cell pred) {
    Cell h = getHead(pred);
    int m = argCount;
    if (isExt(h)) {
        expectKind(line, b, n, snd(pred), NIL, "lacks predicate", SPEC_ROW, 0);
        return;
    }
    Cell ks = cclass(h).kinds;
    for (int i = 0; i < m && ks != NIL; i++, ks = snd(ks)) expectKind(line, b, n, nthArg(i, pred), NIL, "class constraint", fst(ks), 0);
}

void checkTypeKind(int line, const char* where, Type t) { expectKind(line, 0, 0, t, NIL, where, SPEC_STAR, 0); }

void fixKinds() {
    while (kindFixList != NIL) {
        Cell entry = fst(kindFixList);
        int v = intOf(fst(entry));
        Cell ks = fst(snd(snd(entry)));
        Cell last = NIL;
        int k = 0;
        // For two variables from v = 7 the cells get the kinds of 7 and 8 and the list ends in *,
        // so (k7, (k8, *)) reads as k7 -> k8 -> *.
        for (Cell l = ks; isPair(l); l = snd(l), k++) {
            if (fst(l) != NIL) internal("fixKinds");
            fst(l) = copyKindvar(v + k);
            last = l;
        }
        if (last != NIL) {
            if (snd(last) != NIL) internal("fixKinds");
            snd(last) = SPEC_STAR;
        }
        kindFixList = snd(kindFixList);
    }
}

// ------------------------------------------------ groups

void initGroupKind(Cell member) {
    if (isClass(member)) {
        int n = cclass(member).arity;
        int v = newTyvars(n);
        List kinds = NIL;
        for (int k = n - 1; k >= 0; k--) {
            Cell var = mkInt(v + k);
            kinds = cons(var, kinds);
        }
        cclass(member).kinds = kinds;
        return;
    }
    int n = tycon(member).arity;
    int v = newTyvars(1);
    tycon(member).kind = mkInt(v);
    varKind(n);
    Kind shape = typeIs;
    int base = typeOff;
    // v stands for the whole kind and base + k for the kind of parameter k. For arity 2 the shape
    // is k0 -> k1 -> k2, with the result k2 at base + 2.
    bindTv(v, shape, base);
    int what = tycon(member).what;
    // A data type or newtype applied to all its parameters has kind *, so the result is fixed now.
    // A synonym's result stays open until its right-hand side is checked.
    if (what == TYCON_DATATYPE || what == TYCON_NEWTYPE) bindTv(base + n, SPEC_STAR, 0);
}

void checkGroupKinds(Cell member) {
    if (isClass(member)) {
        ClassRecord& c = cclass(member);
        int line = c.line;
        int n = c.arity;
        int v = newTyvars(n);
        kindPred(line, v, n, cclass(member).head);
        for (Cell ps = cclass(member).supers; ps != NIL; ps = snd(ps)) kindPred(line, v, n, fst(ps));
        for (Cell ms = cclass(member).members; ms != NIL; ms = snd(ms)) {
            Cell sig = fst(ms);   // (line, (variables, type))
            checkTypeKind(intOf(fst(sig)), "member function type signature", snd(snd(sig)));
        }
        return;
    }
    int line = tycon(member).line;
    int n = tycon(member).arity;
    // The kind is still the Int cell set by initGroupKind, and the offset bound to its variable is
    // the base of the parameters' kinds. After fixGroupKind this no longer holds.
    int b = tyvar(intOf(tycon(member).kind)).offs;
    switch (tycon(member).what) {
        case TYCON_DATATYPE:
        case TYCON_NEWTYPE: {
            Cell defn = tycon(member).defn;
            if (isTagged(defn, TAG_QUALIFIED_TYPE)) {
                for (Cell ps = fst(snd(defn)); ps != NIL; ps = snd(ps)) kindPred(line, b, n, fst(ps));
                defn = snd(snd(defn));
                tycon(member).defn = defn;   // the context is not needed after this
            }
            for (Cell cs = defn; cs != NIL && name(fst(cs)).number >= NUMBER_SOLE_CONSTRUCTOR; cs = snd(cs))
                checkTypeKind(line, "constructor function", name(fst(cs)).type);
            break;
        }
        // Offset n at b is the result variable that initGroupKind left open, so this unification
        // gives the synonym its result kind.
        default: expectKind(line, b, n, tycon(member).defn, NIL, "synonym definition", mkOffset(n), b); break;
    }
}

void fixGroupKind(Cell member) {
    if (isClass(member)) {
        for (Cell ks = cclass(member).kinds; ks != NIL; ks = snd(ks)) fst(ks) = copyKindvar(intOf(fst(ks)));
        return;
    }
    tycon(member).kind = copyKindvar(intOf(tycon(member).kind));
}

void inferGroupKinds(List group) {
    emptySubstitution();
    kindFixList = NIL;
    for (Cell g = group; g != NIL; g = snd(g)) initGroupKind(fst(g));
    for (Cell g = group; g != NIL; g = snd(g)) checkGroupKinds(fst(g));
    // Copying waits for all the checks, because a later member can still narrow an earlier one's
    // kind and copying settles whatever is unsolved.
    for (Cell g = group; g != NIL; g = snd(g)) fixGroupKind(fst(g));
    fixKinds();
    emptySubstitution();
}

// ------------------------------------------------ errors

void kindError(int line, Cell constructor, Cell expression, const char* where, Kind kind, int offset) {
    // The mismatch is held in globals, so it is saved before anything else runs.
    Kind found = typeIs;
    int foundOffset = typeOff;
    const char* because = unifyFails;
    clearMarks();
    errorStart(line);
    if (!kindExpert) {
        TextWinFprintf(stderr, "Illegal type");
        if (expression != NIL) {
            TextWinFprintf(stderr, " \"");
            printType(stderr, expression);
            TextWinFprintf(stderr, "\"");
        }
        TextWinFprintf(stderr, " in %s\n", where);
    } else {
        TextWinFprintf(stderr, "Kind error in %s", where);
        if (expression != NIL) {
            TextWinFprintf(stderr, "\n*** expression     : ");
            printType(stderr, expression);
        }
        TextWinFprintf(stderr, "\n*** constructor    : ");
        printType(stderr, constructor);
        TextWinFprintf(stderr, "\n*** kind           : ");
        printKind(stderr, copyKind(found, foundOffset));
        TextWinFprintf(stderr, "\n*** does not match : ");
        printKind(stderr, copyKind(kind, offset));
        if (because != nullptr) TextWinFprintf(stderr, "\n*** because        : %s", because);
        TextWinFprintf(stderr, "\n");
    }
    errorEnd();
}
