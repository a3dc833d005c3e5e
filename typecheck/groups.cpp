// Binding groups: typing and generalising the groups of a scope, their dictionary parameters, and the schemes they build.
#include "typecheck/groups.h"

#include "console/console.h"
#include "frontend/typeDecls.h"
#include "frontend/typeExprs.h"
#include "runtime/nativeStack.h"
#include "runtime/printer.h"
#include "runtime/text.h"
#include "toplevel/errors.h"
#include "typecheck/assume.h"
#include "typecheck/entail.h"
#include "typecheck/infer.h"
#include "typecheck/subst.h"
#include "typecheck/unify.h"
#include "typecheck/wellKnown.h"

// ------------------------------------------------ shapes

static bool isVarBinding(Cell b) { return isVar(fst(b)); }
// A variable binding's type slot and alternatives; a pattern binding's types, pattern and right-hand side.
static Cell& bindingSlot(Cell b) { return fst(snd(b)); }
static List bindingAlts(Cell b) { return snd(snd(b)); }
static Cell& patBindingPat(Cell b) { return fst(snd(snd(b))); }
static Cell& patBindingRhs(Cell b) { return snd(snd(snd(b))); }
static Text varText(Cell v) { return static_cast<Text>(snd(v)); }
static Cell entryDict(Cell e) { return snd(snd(e)); }

// The line of a binding: that of its first right-hand side.
static int bindingLine(Cell b) {
    if (isVarBinding(b)) return rhsLine(snd(fst(bindingAlts(b))));
    return rhsLine(patBindingRhs(b));
}

// The variable a report names for a binding (a pattern binding's first one).
static Cell bindingVar(Cell b) { return isVarBinding(b) ? fst(b) : fst(fst(b)); }

// The current frames of the three assumption stacks.
static Cell& groupFrame() { return fst(groupAssumStack); }
static Cell& knownFrame() { return fst(knownAssumStack); }
static Cell& usesFrame() { return fst(groupUsesStack); }

// Marks fixed what a group may not generalise: the assumptions of the enclosing scopes, the
// predicates deferred to them and the scoped type variables.
static void fixEnclosing(List deferred) {
    clearMarks();
    for (List fs = snd(groupAssumStack); fs != NIL; fs = snd(fs)) markAssumptions(fst(fs));
    for (List fs = snd(knownAssumStack); fs != NIL; fs = snd(fs)) markAssumptions(fst(fs));
    for (List ps = deferred; ps != NIL; ps = snd(ps)) markPred(fst(ps));
    markBtyvs();
}

// Unifies the type just inferred for term (typeIs/typeOff) with (t, o), or reports the mismatch.
static void expectType(int line, Cell term, const char* what, Type t, int o) {
    Type ty = typeIs;
    int to = typeOff;
    if (!unify(ty, to, t, o)) {
        typeIs = ty;
        typeOff = to;
        typeMismatch(line, term, NIL, what, t, o);
    }
}

// ------------------------------------------------ right-hand sides

int rhsLine(Cell rhs) {
    while (isTagged(rhs, TAG_LET)) rhs = snd(snd(rhs));
    if (isTagged(rhs, TAG_GUARDED)) return intOf(fst(fst(snd(rhs))));
    return intOf(fst(rhs));
}

Cell rhsExpr(Cell rhs) {
    while (isTagged(rhs, TAG_LET)) rhs = snd(snd(rhs));
    if (isTagged(rhs, TAG_GUARDED)) return snd(snd(fst(snd(rhs))));
    return snd(rhs);
}

// One guarded alternative (line, (guard, expression)): a Bool guard, the expression of type r.
static void typeGuard(Cell alt, int r) {
    int line = intOf(fst(alt));
    Cell gp = snd(alt);
    Cell guard = typeExpr(line, fst(gp));
    fst(gp) = guard;
    expectType(line, guard, "guard", typeBool, 0);
    Cell e = typeExpr(line, snd(gp));
    snd(gp) = e;
    expectType(line, e, "guarded expression", mkOffset(0), r);
}

Cell typeRhs(Cell rhs) {
    checkNativeStack();
    if (isTagged(rhs, TAG_LET)) {
        enterBindingFrame();
        for (List gs = fst(snd(rhs)); gs != NIL; gs = snd(gs)) typeBindGroup(fst(gs));
        Cell inner = typeRhs(snd(snd(rhs)));
        snd(snd(rhs)) = inner;
        Type t = typeIs;
        int o = typeOff;
        leaveBindingFrame();
        typeIs = t;
        typeOff = o;
        return rhs;
    }
    if (isTagged(rhs, TAG_GUARDED)) {
        int r = newTyvars(1);
        for (List as = snd(rhs); as != NIL; as = snd(as)) typeGuard(fst(as), r);
        tyvarType(r);
        return rhs;
    }
    Cell e = typeExpr(intOf(fst(rhs)), snd(rhs));
    snd(rhs) = e;
    return rhs;
}

// ------------------------------------------------ typing one binding

// One equation of a variable binding, whose type is store variable v.
static void typeFunBinding(Cell var, Cell alt, int v) {
    typeAlternative("function binding", var, alt, mkOffset(0), v, 0);
}

void typeBind(Cell b) {
    if (isVarBinding(b)) {
        Cell var = fst(b);
        Cell entry = lookupAssum(varText(var), groupFrame());
        if (entry == 0) internal("typeBind");
        int v = intOf(assumVarPart(snd(entry)));
        openPendingBtyvs();
        for (List as = bindingAlts(b); as != NIL; as = snd(as)) typeFunBinding(var, fst(as), v);
        leavePendingBtyvs();
        return;
    }
    int v = newTyvars(1);
    int line = rhsLine(patBindingRhs(b));
    // In the pattern-binding mode the pattern's variables take the group's assumptions.
    int savedMode = patternMode;
    patternMode = 2;
    Cell p = typeExpr(line, patBindingPat(b));
    patBindingPat(b) = p;
    expectType(line, p, "lhs pattern", mkOffset(0), v);
    patternMode = savedMode;
    Cell rhs = typeRhs(patBindingRhs(b));
    patBindingRhs(b) = rhs;
    expectType(line, rhsExpr(rhs), "right hand side", mkOffset(0), v);
}

// ------------------------------------------------ generalisation

Type makeScheme(List context, Type t) {
    if (context != NIL) {
        Cell qualified = pair(context, t);
        t = pair(TAG_QUALIFIED_TYPE, qualified);
    }
    if (genericVars == NIL) return t;
    Kind kinds = SPEC_STAR;
    for (List gs = genericVars; gs != NIL; gs = snd(gs)) kinds = pair(tyvar(intOf(fst(gs))).kind, kinds);
    Cell body = pair(kinds, t);
    return pair(TAG_FORALL, body);
}

bool equalTypes(Type a, Type b) {
    for (;;) {
        checkNativeStack();
        int what = whatIs(a);
        if (what != whatIs(b)) return false;
        switch (what) {
            case TAG_INT: return intOf(a) == intOf(b);
            case WHAT_TYCON:
            case WHAT_TUPLE:
            case WHAT_OFFSET:
            case WHAT_EXT: return a == b;
            case WHAT_APPLICATION:
                if (!equalTypes(fst(a), fst(b))) return false;
                a = snd(a);
                b = snd(b);
                continue;
            default: internal("equalTypes");
        }
    }
}

// The scheme of store variable v with context preds, checked against a declared type.
static Type generaliseAssum(int line, Cell var, List preds, Type declared, int v) {
    resetGenerics();
    List context = copyPredList(preds);
    Type t = copyType(mkOffset(0), v);
    Type scheme = makeScheme(context, t);
    if (declared != NIL) {
        instantiate(declared);
        if (!equalTypes(typeIs, t)) notGeneralReport(line, var, declared, scheme);
    } else if (context != NIL && isAmbiguous(scheme) != NIL) {
        ambigError(line, "inferred type", var, scheme);
    }
    return scheme;
}

// Replaces var's entry in the current group frame by its scheme.
static void genAss(int line, List preds, Cell var, Type declared) {
    Cell entry = lookupAssum(varText(var), groupFrame());
    if (entry == 0) internal("genAss");
    int v = intOf(assumVarPart(snd(entry)));
    Type scheme = generaliseAssum(line, var, preds, declared, v);
    snd(entry) = scheme;
}

static void genBindingAssums(List preds, Cell b) {
    if (isVarBinding(b)) {
        genAss(bindingLine(b), preds, fst(b), bindingSlot(b));
        return;
    }
    int line = bindingLine(b);
    List types = bindingSlot(b);
    for (List vs = fst(b); vs != NIL; vs = snd(vs)) {
        Type declared = NIL;
        if (types != NIL) {
            declared = fst(types);
            types = snd(types);
        }
        genAss(line, preds, fst(vs), declared);
    }
}

void addEvidParams(List entries, Cell use) {
    if (entries == NIL) return;
    if (!isVar(use)) internal("addEvidParams");
    Cell f = pair(fst(use), snd(use));
    for (; snd(entries) != NIL; entries = snd(entries)) f = ap(f, entryDict(fst(entries)));
    fst(use) = f;
    snd(use) = entryDict(fst(entries));
}

// ------------------------------------------------ restricted groups

// The assumption of one variable of a restricted group; a declared type may not be overloaded.
static void noOverloadedSig(int line, Cell var, Type declared) {
    addDefnAssum(var, declared);
    if (declared != NIL && predsAre != NIL)
        errorReport(line, "Explicit overloaded type for \"%s\" not permitted in restricted binding",
                    textToStr(varText(var)));
}

static void addRestrictedAssums(Cell b) {
    int line = bindingLine(b);
    if (isVarBinding(b)) {
        if (isTagged(bindingSlot(b), TAG_IMPLICIT_TYPE)) bindingSlot(b) = NIL;
        if (bindingSlot(b) != NIL) {
            Type t = localizeBtyvs(bindingSlot(b));
            bindingSlot(b) = t;
        }
        noOverloadedSig(line, fst(b), bindingSlot(b));
        return;
    }
    List types = bindingSlot(b);
    for (List vs = fst(b); vs != NIL; vs = snd(vs)) {
        Type declared = NIL;
        if (types != NIL) {
            if (fst(types) != NIL) {
                Type t = localizeBtyvs(fst(types));
                fst(types) = t;
            }
            declared = fst(types);
            types = snd(types);
        }
        noOverloadedSig(line, fst(vs), declared);
    }
}

[[noreturn]] static void unresolvedTopLevel(int line, Cell b) {
    List kept = dropEntailedPreds(outstandingPreds);
    List context = copyPredList(kept);
    errorStart(line);
    TextWinFprintf(stderr, "Unresolved top-level overloading");
    TextWinFprintf(stderr, "\n*** Binding             : %s", textToStr(varText(bindingVar(b))));
    TextWinFprintf(stderr, "\n*** Outstanding context : ");
    printContext(stderr, context);
    TextWinFprintf(stderr, "\n");
    errorEnd();
}

// A group that may not be overloaded: its predicates go to the enclosing scope, or at the top
// level are defaulted.
static void typeRestrictedGroup(List group) {
    List deferred = outstandingPreds;
    int line = bindingLine(fst(group));
    groupFrame() = NIL;
    usesFrame() = SPEC_USES_NOT_TRACKED;
    outstandingPreds = NIL;
    for (List bs = group; bs != NIL; bs = snd(bs)) addRestrictedAssums(fst(bs));
    for (List bs = group; bs != NIL; bs = snd(bs)) typeBind(fst(bs));
    solveLacksPreds(line);
    elimProvablePreds();
    outstandingPreds = revOnto(outstandingPreds, deferred);
    fixEnclosing(outstandingPreds);
    if (snd(groupAssumStack) == NIL) {
        solveLacksPreds(line);
        if (outstandingPreds != NIL && applyDefaults(groupGenericVars(groupFrame()))) elimProvablePreds();
        clearMarks();
        reduceByInstances();
        if (outstandingPreds != NIL && applyDefaults(NIL)) elimProvablePreds();
        if (outstandingPreds != NIL) unresolvedTopLevel(line, fst(group));
    }
    for (List bs = group; bs != NIL; bs = snd(bs)) genBindingAssums(NIL, fst(bs));
}

// ------------------------------------------------ components of the implicitly typed bindings
// Tarjan's search over the filtered dependency lists kept in the bindings' type slots; the
// slot holds the visit number while the search runs and 0 once the binding's component is
// complete. The bindings being visited wait on the control stack above the height it had.

struct SccSearch {
    int counter;
    int base;          // the control stack's height when the search began
    List completed;    // the completed components, newest first
};

static int minLowLink(int low, int n) { return n != 0 && n < low ? n : low; }

static int sccVisit(SccSearch& s, Cell b) {
    checkNativeStack();
    List deps = bindingSlot(b);
    int own = s.counter++;
    bindingSlot(b) = mkInt(own);
    push(b);
    int low = own;
    for (; deps != NIL; deps = snd(deps)) {
        Cell d = fst(deps);
        int n = isInt(bindingSlot(d)) ? intOf(bindingSlot(d)) : sccVisit(s, d);
        low = minLowLink(low, n);
    }
    if (low != own) return low;
    List component = NIL;
    for (;;) {
        assert(sp > s.base);
        Cell x = pop();
        bindingSlot(x) = mkInt(0);
        component = cons(x, component);
        if (x == b) break;
    }
    s.completed = cons(component, s.completed);
    return low;
}

// The components of the implicitly typed bindings, each after those it depends on.
static List implicitBindingSccs(List implicits) {
    SccSearch s{1, sp, NIL};
    for (List bs = implicits; bs != NIL; bs = snd(bs))
        if (!isInt(bindingSlot(fst(bs)))) sccVisit(s, fst(bs));
    assert(sp == s.base);
    return revOnto(s.completed, NIL);
}

// ------------------------------------------------ unrestricted groups

// The dependencies of an implicitly typed binding on the implicitly typed bindings of its own
// group, relinked in reverse order.
static List filterDeps(List deps, List implicits) {
    List kept = NIL;
    while (deps != NIL) {
        List next = snd(deps);
        if (cellIsMember(fst(deps), implicits) != NIL) {
            snd(deps) = kept;
            kept = deps;
        }
        deps = next;
    }
    return kept;
}

// One component of implicitly typed bindings: typed together, generalised together, sharing
// one list of dictionary parameters. Returns the new deferred list.
static List typeImplicitComponent(List component, List deferred) {
    int line = bindingLine(fst(component));
    groupFrame() = NIL;
    usesFrame() = NIL;
    for (List bs = component; bs != NIL; bs = snd(bs)) addDefnAssum(fst(fst(bs)), NIL);
    outstandingPreds = NIL;
    for (List bs = component; bs != NIL; bs = snd(bs)) typeBind(fst(bs));
    fixEnclosing(deferred);
    solveLacksPreds(line);
    deferred = splitPreds(deferred);
    if (outstandingPreds != NIL && applyDefaults(sharedGenericVars(groupFrame()))) deferred = splitPreds(deferred);
    for (List bs = component; bs != NIL; bs = snd(bs)) genBindingAssums(outstandingPreds, fst(bs));
    if (outstandingPreds != NIL) {
        for (List us = usesFrame(); us != NIL; us = snd(us)) addEvidParams(outstandingPreds, fst(us));
        for (List bs = component; bs != NIL; bs = snd(bs)) qualifyBinding(outstandingPreds, fst(bs));
    }
    knownFrame() = revOnto(groupFrame(), knownFrame());
    groupFrame() = NIL;
    return deferred;
}

// One explicitly typed binding, checked against its declared scheme. Returns the new deferred list.
static List typeExplicitBinding(Cell b, List deferred) {
    Cell var = fst(b);
    int line = bindingLine(b);
    groupFrame() = NIL;
    usesFrame() = SPEC_USES_NOT_TRACKED;
    outstandingPreds = NIL;
    Type declared = bindingSlot(b);
    instantiate(declared);
    int o = typeOff;
    int m = typeFree;
    List context = predsAre;
    Type body = dropRank2(typeIs, o, m);
    List given = makeEvidenceList(context, o);
    openPendingBtyvs();
    for (List as = bindingAlts(b); as != NIL; as = snd(as))
        typeAlternative("explicitly typed binding", var, fst(as), body, o, m);
    leavePendingBtyvs();
    if (given != NIL) qualifyBinding(given, b);
    fixEnclosing(deferred);
    deferred = reduceAgainstContext(given, deferred);
    if (outstandingPreds != NIL) {
        List quantified = NIL;
        for (int i = 0; i < m; i++) quantified = cons(mkInt(o + i), quantified);
        if (applyDefaults(quantified)) deferred = reduceAgainstContext(given, deferred);
        if (outstandingPreds != NIL) {
            clearMarks();
            reduceByInstances();
            if (applyDefaults(quantified)) deferred = reduceAgainstContext(given, deferred);
        }
    }
    resetGenerics();
    List copied = copyPredList(given);
    Type lifted = liftRank2(body, o, m);
    Type inferred = makeScheme(copied, lifted);
    if (!sameSchemes(declared, inferred)) notGeneralReport(line, var, declared, inferred);
    if (outstandingPreds != NIL) cantJustifyReport(line, "explicitly typed binding", var, inferred, copied);
    return deferred;
}

// A group of functions and declared variables: the implicitly typed bindings are typed a
// component at a time and may be overloaded; the explicitly typed ones are checked last.
static void typeUnrestrictedGroup(List group) {
    List deferred = outstandingPreds;
    List implicits = NIL, explicits = NIL;
    for (List bs = group; bs != NIL; bs = snd(bs)) {
        Cell b = fst(bs);
        if (isTagged(bindingSlot(b), TAG_IMPLICIT_TYPE)) {
            implicits = cons(b, implicits);
        } else {
            explicits = cons(b, explicits);
        }
    }
    for (List bs = implicits; bs != NIL; bs = snd(bs)) {
        Cell b = fst(bs);
        List deps = filterDeps(snd(bindingSlot(b)), implicits);
        bindingSlot(b) = deps;
    }
    List components = implicitBindingSccs(implicits);
    for (List cs = components; cs != NIL; cs = snd(cs))
        for (List bs = fst(cs); bs != NIL; bs = snd(bs)) bindingSlot(fst(bs)) = NIL;
    for (List bs = explicits; bs != NIL; bs = snd(bs)) {
        Cell b = fst(bs);
        Type declared = localizeBtyvs(bindingSlot(b));
        bindingSlot(b) = declared;
        Cell entry = pair(fst(b), declared);
        knownFrame() = cons(entry, knownFrame());
    }
    for (List cs = components; cs != NIL; cs = snd(cs)) deferred = typeImplicitComponent(fst(cs), deferred);
    for (List bs = explicits; bs != NIL; bs = snd(bs)) deferred = typeExplicitBinding(fst(bs), deferred);
    outstandingPreds = deferred;
    groupFrame() = NIL;
}

// ------------------------------------------------ groups

// A group is restricted when it binds a pattern, or a variable without a signature and
// without arguments in its first equation.
static bool isRestricted(List group) {
    for (List bs = group; bs != NIL; bs = snd(bs)) {
        Cell b = fst(bs);
        if (!isVarBinding(b)) return true;
        if (isTagged(bindingSlot(b), TAG_IMPLICIT_TYPE) && fst(fst(bindingAlts(b))) == NIL) return true;
    }
    return false;
}

void typeBindGroup(List group) {
    checkNativeStack();
    if (isRestricted(group)) {
        typeRestrictedGroup(group);
    } else {
        typeUnrestrictedGroup(group);
    }
    for (List bs = group; bs != NIL; bs = snd(bs)) snd(fst(bs)) = snd(snd(fst(bs)));
    knownFrame() = revOnto(groupFrame(), knownFrame());
    groupFrame() = NIL;
    usesFrame() = NIL;
}

[[noreturn]] static void missingInstances() {
    Cell var = knownFrame() != NIL ? fst(fst(knownFrame())) : NIL;
    Name n = var != NIL ? findName(varText(var)) : 0;
    List kept = dropEntailedPreds(outstandingPreds);
    List context = copyPredList(kept);
    errorStart(n != 0 ? name(n).line : 0);
    TextWinFprintf(stderr, "Instance%s of ", length(context) == 1 ? "" : "s");
    printContext(stderr, context);
    TextWinFprintf(stderr, " required for definition of ");
    printExp(stderr, n != 0 ? n : var);
    TextWinFprintf(stderr, "\n");
    errorEnd();
}

void typeDefnGroup(List group) {
    emptySubstitution();
    groupFrame() = NIL;
    outstandingPreds = NIL;
    setTypeIns(group);
    typeBindGroup(group);
    if (outstandingPreds != NIL) missingInstances();
    for (List es = knownFrame(); es != NIL; es = snd(es)) {
        Cell entry = fst(es);
        Name n = findName(varText(fst(entry)));
        if (n == 0) internal("typeDefnGroup");
        name(n).type = snd(entry);
    }
    knownFrame() = NIL;
}
