// Deriving: the instances that deriving lists ask for, the tuples' standard instances, and the fixpoint that computes their contexts.
//
// A derived instance's context depends on the contexts of the instances its components
// need, which may be derived too (for recursive and mutually recursive types), so all the
// derived instances of a script get their contexts together: each keeps a growing context
// list, and every instance that relies on another subscribes to the rest of that one's list.
#include "frontend/deriving.h"

#include "console/console.h"
#include "frontend/classes.h"
#include "frontend/derivedBindings.h"
#include "frontend/typeDecls.h"
#include "runtime/nativeStack.h"
#include "runtime/printer.h"
#include "runtime/text.h"
#include "toplevel/errors.h"
#include "typecheck/entail.h"
#include "typecheck/subst.h"
#include "typecheck/unify.h"
#include "typecheck/wellKnown.h"

List derivedInsts = NIL;

namespace {

bool isApplication(Cell c) { return whatIs(c) == WHAT_APPLICATION; }

// Set when a context list grew during the current sweep.
bool contextsChanged = false;

// The parts of a derived instance's specifics while its context is being computed.
Cell& contextListOf(Inst i) { return fst(snd(inst(i).specifics)); }
Cell& workListOf(Inst i) { return snd(snd(inst(i).specifics)); }

// The instance's head, printed after text (a part of a message being reported).
void printHead(Inst i) { printPred(stderr, inst(i).head); }

// Prints predicate p read at base b.
void printPredAt(Cell p, int b) {
    clearMarks();
    Cell copied = copyPred(p, b);
    printPred(stderr, copied);
}

[[noreturn]] void predicateFails(Inst i, Cell p, int b) {
    errorStart(inst(i).line);
    TextWinFprintf(stderr, "Cannot derive ");
    printHead(i);
    TextWinFprintf(stderr, " because predicate ");
    printPredAt(p, b);
    TextWinFprintf(stderr, " does not hold\n");
    errorEnd();
}

[[noreturn]] void instanceRequired(Inst i, Cell p, int b) {
    errorStart(inst(i).line);
    TextWinFprintf(stderr, "An instance of ");
    printPredAt(p, b);
    TextWinFprintf(stderr, " is required to derive ");
    printHead(i);
    TextWinFprintf(stderr, "\n");
    errorEnd();
}

// A context predicate that would mention a type variable the instance's head does not bind
// (an instance it relies on has a context over variables of its own).
[[noreturn]] void foreignVariable(Inst i, Cell p, int b) {
    errorStart(inst(i).line);
    TextWinFprintf(stderr, "Cannot derive ");
    printHead(i);
    TextWinFprintf(stderr, " because predicate ");
    printPredAt(p, b);
    TextWinFprintf(stderr, " mentions a type variable that is not in the instance's head\n");
    errorEnd();
}

// The instance whose context is being computed (for the reports of copyAdj) and its arity.
Inst adjInst = 0;
int adjArity = 0;
Cell adjPred = NIL;
int adjBase = 0;

// t read at base b, copied over the instance's offsets (offset k for variable v + k); a
// variable outside the instance's own cannot be named there.
Type copyAdj(Type t, int b, int v) {
    checkNativeStack();
    int tv = NO_TYVAR;
    if (isOffset(t)) tv = b + offsetOf(t);
    else if (isInt(t)) tv = intOf(t);
    if (tv != NO_TYVAR) {
        if (tyvarIsBound(tv)) {
            Type bound = tyvars[tv].bound;
            int offs = tyvars[tv].offs;
            return copyAdj(bound, offs, v);
        }
        int k = tv - v;
        if (k < 0 || k >= adjArity) foreignVariable(adjInst, adjPred, adjBase);
        return mkOffset(k);
    }
    if (isApplication(t)) {
        Type f = copyAdj(fst(t), b, v);
        Type a = copyAdj(snd(t), b, v);
        return ap(f, a);
    }
    return t;
}

// Adds p (read at base b) to the context list ctx of the instance whose variables start
// at v, unless an equal predicate is there already.
void addDerivedPred(Cell p, int b, int v, Cell ctx) {
    Cell c = getHead(p);
    Cell at = ctx;
    for (; fst(at) != NIL; at = snd(at))
        if (getHead(fst(at)) == c && samePred(p, b, fst(at), v)) return;
    adjPred = p;
    adjBase = b;
    Cell copied = copyAdj(p, b, v);
    fst(at) = copied;
    Cell sentinel = pair(NIL, NIL);
    snd(at) = sentinel;
    contextsChanged = true;
}

// True when every argument of p (read at base b) is headed by a type variable.
bool constrainsVariables(Cell p, int b) {
    for (Cell a = p; isApplication(a); a = fst(a)) {
        Cell t = snd(a);
        int o = b;
        for (;;) {
            derefType(t, o);
            if (!isApplication(t)) break;
            t = fst(t);
        }
        if (getTypeVar(t, o) == NO_TYVAR) return false;
    }
    return true;
}

// The goal that record label l is lacking from the row of p (read at base b).
void lacksGoal(Inst i, Cell p, int b, int v) {
    Cell l = fst(p);
    Type row = snd(p);
    int o = b;
    for (;;) {
        derefType(row, o);
        // An extension is a label applied to a field type and the rest of the row.
        if (isApplication(row) && isApplication(fst(row)) && isExt(fst(fst(row))) && fst(fst(row)) != l) {
            row = snd(row);
            continue;
        }
        break;
    }
    if (row == typeNoRow) return;
    if (getTypeVar(row, o) != NO_TYVAR) {
        Cell lacking = ap(l, row);
        addDerivedPred(lacking, o, v, contextListOf(i));
        return;
    }
    predicateFails(i, p, b);
}

// One sweep over instance i's work list: goals are proved from instances or added to i's
// context; the subscriptions kept become the next sweep's work list.
void derivePass(Inst i) {
    int v = inst(i).numSpecifics;
    adjInst = i;
    adjArity = length(inst(i).kinds);
    List kept = NIL;
    while (workListOf(i) != NIL) {
        Cell item = fst(workListOf(i));
        workListOf(i) = snd(workListOf(i));
        if (isInt(fst(item))) {   // a subscription (base, cell of a context list)
            Cell at = snd(item);
            for (; fst(at) != NIL; at = snd(at)) {
                Cell goal = pair(fst(at), fst(item));
                workListOf(i) = cons(goal, workListOf(i));
            }
            snd(item) = at;
            kept = cons(item, kept);
            continue;
        }
        Cell p = fst(item);
        int b = intOf(snd(item));
        if (isExt(getHead(p))) {
            lacksGoal(i, p, b, v);
            continue;
        }
        Inst x = findInstFor(p, b);
        if (x == 0) {
            if (!constrainsVariables(p, b)) instanceRequired(i, p, b);
            addDerivedPred(p, b, v, contextListOf(i));
            continue;
        }
        int base = typeOff;
        Cell off = mkInt(base);
        if (isTagged(inst(x).specifics, TAG_DERIVE)) {
            Cell at = contextListOf(x);
            for (; fst(at) != NIL; at = snd(at)) {
                Cell goal = pair(fst(at), off);
                workListOf(i) = cons(goal, workListOf(i));
            }
            Cell subscription = pair(off, at);
            kept = cons(subscription, kept);
        } else {
            for (List qs = inst(x).specifics; qs != NIL; qs = snd(qs)) {
                Cell goal = pair(fst(qs), off);
                workListOf(i) = cons(goal, workListOf(i));
            }
        }
    }
    workListOf(i) = kept;
}

// Fresh variables for i's parameters; its component types become goals of its class.
int initDerInst(Inst i) {
    int v = newKindedVars(inst(i).kinds);
    if (!isTagged(inst(i).specifics, TAG_DERIVE)) internal("initDerInst");
    Cell sentinel = pair(NIL, NIL);
    Cell& ctx = contextListOf(i);
    if (ctx == NIL) ctx = sentinel;
    else {
        Cell last = ctx;
        while (snd(last) != NIL) last = snd(last);
        snd(last) = sentinel;
    }
    Cell base = mkInt(v);
    for (Cell ws = workListOf(i); ws != NIL; ws = snd(ws)) {
        // Synonyms are seen through, so that a component such as Id a asks for the class of a.
        Type t = fullExpand(fst(ws));
        Cell p = ap(inst(i).cls, t);
        fst(ws) = pair(p, base);
    }
    inst(i).numSpecifics = v;
    return v;
}

// The computed context, the predicates found last first and the type's own context last,
// reduced to those the others do not entail.
int finishDerInst(Inst i) {
    int v = inst(i).numSpecifics;
    List ctx = NIL;
    for (Cell at = contextListOf(i); fst(at) != NIL; at = snd(at)) ctx = cons(fst(at), ctx);
    clearMarks();
    Cell head = copyPred(inst(i).head, v);
    inst(i).head = head;
    List reduced = simpleContext(ctx, v);
    inst(i).specifics = reduced;
    inst(i).numSpecifics = length(reduced);
    return inst(i).numSpecifics;
}

}  // namespace

// ------------------------------------------------ creation

void deriveClass(Tycon t, List context, List components, Cell className) {
    Text text = static_cast<Text>(snd(className));
    Class c = findClass(text);
    if (c == 0) errorReport(tycon(t).line, "Unknown class \"%s\" in derived instance", textToStr(text));
    List comps = dupList(components);
    newDerivedInst(tycon(t).line, c, context, comps, t, tycon(t).arity);
}

List newDerivedInst(int line, Class c, List context, List components, Cell t, int n) {
    Cell head = t;
    for (int k = 0; k < n; k++) head = ap(head, mkOffset(k));
    head = ap(c, head);
    Inst i = newInst();
    inst(i).cls = c;
    inst(i).line = line;
    inst(i).head = head;
    List ctx = dupList(context);
    Cell parts = pair(ctx, components);
    inst(i).specifics = pair(TAG_DERIVE, parts);
    inst(i).numSpecifics = 0;
    inst(i).implements = NIL;
    inst(i).kinds = mkInt(n);
    derivedInsts = cons(i, derivedInsts);
    return derivedInsts;
}

void addTupInst(Class c, int n) {
    List comps = NIL;
    for (int k = 0; k < n; k++) comps = cons(mkOffset(k), comps);   // offset n-1 first
    newDerivedInst(0, c, NIL, comps, mkTuple(n), n);
}

// ------------------------------------------------ completion

List deriveInst(Inst i) {
    Cell t = getHead(snd(inst(i).head));
    Class c = inst(i).cls;
    List bindings = NIL;
    if (c == classEq) bindings = deriveEq(t);
    else if (c == classOrd) bindings = deriveOrd(t);
    else if (c == classEnum) bindings = deriveEnum(t);
    else if (c == classIx) bindings = deriveIx(t);
    else if (c == classShow) bindings = deriveShow(t);
    else if (c == classRead) bindings = deriveRead(t);
    else if (c == classBounded) bindings = deriveBounded(t);
    else errorReport(inst(i).line, "Cannot derive instances of class \"%s\"", textToStr(cclass(c).text));
    instKinds(i, intOf(inst(i).kinds));
    checkOverlap(i);
    inst(i).dict = instDictName(i);
    List implements = memberBindings("derived instance", c, bindings);
    inst(i).implements = implements;
    return implements;
}

void deriveContexts(List is) {
    emptySubstitution();
    for (Cell l = is; l != NIL; l = snd(l)) initDerInst(fst(l));
    do {
        contextsChanged = false;
        for (Cell l = is; l != NIL; l = snd(l)) derivePass(fst(l));
    } while (contextsChanged);
    for (Cell l = is; l != NIL; l = snd(l)) finishDerInst(fst(l));
    adjInst = 0;
    adjPred = NIL;
}
