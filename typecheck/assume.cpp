// Assumptions about the variables in scope and the frames of scoped type variables met in patterns.
#include "typecheck/assume.h"

#include <cstdio>

#include "console/console.h"

#include "runtime/gc.h"
#include "runtime/nativeStack.h"
#include "runtime/printer.h"
#include "toplevel/errors.h"
#include "typecheck/subst.h"

List groupAssumStack = NIL;
List knownAssumStack = NIL;
List groupUsesStack = NIL;
List existentialStack = NIL;
List pendingBtyvs = NIL;

// ------------------------------------------------ assumption stacks

void clearBindingStacks() {
    groupAssumStack = NIL;
    knownAssumStack = NIL;
    groupUsesStack = NIL;
    existentialStack = NIL;
    pendingBtyvs = NIL;
}

void enterBindingFrame() {
    groupAssumStack = cons(NIL, groupAssumStack);
    knownAssumStack = cons(NIL, knownAssumStack);
    groupUsesStack = cons(NIL, groupUsesStack);
}

void leaveBindingFrame() {
    assert(groupAssumStack != NIL && knownAssumStack != NIL && groupUsesStack != NIL);
    groupAssumStack = snd(groupAssumStack);
    knownAssumStack = snd(knownAssumStack);
    groupUsesStack = snd(groupUsesStack);
}

Cell assumVarPart(Cell a) { return isTagged(a, TAG_DECLARED_SCHEME) ? fst(snd(a)) : a; }
Cell assumSchemePart(Cell a) { return isTagged(a, TAG_DECLARED_SCHEME) ? snd(snd(a)) : a; }

int addPatVarAssum(Cell var) {
    assert(knownAssumStack != NIL);
    int v = newTyvars(1);
    Cell assum = mkInt(v);
    Cell entry = pair(var, assum);
    fst(knownAssumStack) = cons(entry, fst(knownAssumStack));
    return v;
}

// A group member's assumption: a fresh variable, bound to its declared type when it has one.
void addDefnAssum(Cell var, Type type) {
    assert(groupAssumStack != NIL);
    int v = newTyvars(1);
    Cell assum = mkInt(v);
    if (type != NIL) {
        instantiate(type);
        if (isTagged(type, TAG_FORALL)) {
            Cell parts = pair(assum, type);
            assum = pair(TAG_DECLARED_SCHEME, parts);
        }
    }
    Cell entry = pair(var, assum);
    fst(groupAssumStack) = cons(entry, fst(groupAssumStack));
    if (type != NIL) bindTv(v, typeIs, typeOff);
}

Cell lookupAssum(Text t, List frame) {
    for (; frame != NIL; frame = snd(frame))
        if (static_cast<Text>(snd(fst(fst(frame)))) == t) return fst(frame);
    return 0;
}

// Innermost level first, its known frame before its group frame; a group member's use becomes
// the level's shared cell for that name, so that its dictionaries can be added later in place.
Cell findAssumption(Text t) {
    List gs = groupAssumStack, ks = knownAssumStack, us = groupUsesStack;
    for (; gs != NIL; gs = snd(gs), ks = snd(ks), us = snd(us)) {
        assert(ks != NIL && us != NIL);
        if (Cell entry = lookupAssum(t, fst(ks))) {
            typeIs = snd(entry);
            return fst(entry);
        }
        if (Cell entry = lookupAssum(t, fst(gs))) {
            typeIs = snd(entry);
            if (fst(us) == SPEC_USES_NOT_TRACKED) return fst(entry);
            for (List uses = fst(us); uses != NIL; uses = snd(uses))
                if (static_cast<Text>(snd(fst(uses))) == t) return fst(uses);
            Cell shared = pair(TAG_VARID, static_cast<Cell>(t));
            fst(us) = cons(shared, fst(us));
            return shared;
        }
    }
    return 0;
}

// Fixes the variables of every monomorphic assumption of a frame.
void markAssumptions(List frame) {
    for (; frame != NIL; frame = snd(frame)) {
        Cell a = assumVarPart(snd(fst(frame)));
        if (!isTagged(a, TAG_FORALL)) markType(a, 0);
    }
}

// Keeps, destructively, the cells of vs whose variable is also in ws (in reverse order).
List intersectVars(List vs, List ws) {
    List kept = NIL;
    while (vs != NIL) {
        List next = snd(vs);
        bool found = false;
        for (List w = ws; w != NIL && !found; w = snd(w)) found = intOf(fst(w)) == intOf(fst(vs));
        if (found) {
            snd(vs) = kept;
            kept = vs;
        }
        vs = next;
    }
    return kept;
}

// The variable an entry of a group frame stands for.
static int entryTyvar(Cell entry) { return intOf(assumVarPart(snd(entry))); }

// The generic variables common to every entry's type, stopping once none is left.
List sharedGenericVars(List frame) {
    if (frame == NIL) return NIL;
    List vs = genvarTyvar(entryTyvar(fst(frame)), NIL);
    for (frame = snd(frame); frame != NIL && vs != NIL; frame = snd(frame)) {
        List ws = genvarTyvar(entryTyvar(fst(frame)), NIL);
        vs = intersectVars(vs, ws);
    }
    return vs;
}

List groupGenericVars(List frame) {
    List vs = NIL;
    for (; frame != NIL; frame = snd(frame)) vs = genvarTyvar(entryTyvar(fst(frame)), vs);
    return vs;
}

// ------------------------------------------------ scoped type variables

void markBtyvs() {
    for (List frames = btyvars; frames != NIL; frames = snd(frames))
        for (List es = fst(frames); es != NIL; es = snd(es)) markTyvar(intOf(snd(fst(es))));
}

static bool isVarName(Cell t) { return isTagged(t, TAG_VARID) || isTagged(t, TAG_VAROP); }

// Replaces the scoped names of an annotation type by their store variables, in place.
Type localizeBtyvs(Type t) {
    checkNativeStack();
    if (isVarName(t)) {
        Cell entry = findBtyvs(static_cast<Text>(snd(t)));
        return entry != 0 ? snd(entry) : t;
    }
    switch (whatIs(t)) {
        case WHAT_APPLICATION:
            fst(t) = localizeBtyvs(fst(t));
            snd(t) = localizeBtyvs(snd(t));
            break;
        case TAG_QUALIFIED_TYPE:
            for (List ps = fst(snd(t)); ps != NIL; ps = snd(ps)) fst(ps) = localizeBtyvs(fst(ps));
            snd(snd(t)) = localizeBtyvs(snd(snd(t)));
            break;
        case TAG_FORALL:
        case TAG_RANK2:
            snd(snd(t)) = localizeBtyvs(snd(snd(t)));
            break;
        default: break;
    }
    return t;
}

void openPendingBtyvs() {
    btyvars = cons(NIL, btyvars);
    pendingBtyvs = cons(NIL, pendingBtyvs);
}

// Each pattern scope pushes a frame of its own on btyvars (its annotation's variables, or
// none), so an inner scope that is left before an outer annotation is typed cannot take the
// outer scope's names away with it.
Cell enterPatternScope(Cell p) {
    Cell frame = NIL;
    if (isTagged(p, TAG_BOUNDTYVARS)) {
        frame = fst(snd(p));
        for (List es = frame; es != NIL; es = snd(es)) {
            int v = newTyvars(1);
            tyvar(v).kind = snd(fst(es));
            snd(fst(es)) = mkInt(v);
        }
        p = snd(snd(p));
    }
    btyvars = cons(frame, btyvars);
    existentialStack = cons(NIL, existentialStack);
    return p;
}

// The entry of the top existential frame whose variable is now marked fixed, or 0.
static Cell fixedExistential() {
    for (List es = fst(existentialStack); es != NIL; es = snd(es)) {
        int v = intOf(fst(fst(es)));
        if (tyvar(v).offs == TYVAR_FIXED) return fst(es);
    }
    return 0;
}

// Ends a pattern's scope: its annotation frame waits for the binding's end, and no Skolem
// variable of its existential constructors may reach the scope's type or an enclosing one.
void leavePatternScope(int line) {
    assert(btyvars != NIL && existentialStack != NIL && pendingBtyvs != NIL);
    Type result = typeIs;
    int resultOff = typeOff;
    if (fst(btyvars) != NIL) {
        Cell key = mkInt(line);
        Cell waiting = pair(key, fst(btyvars));
        fst(pendingBtyvs) = cons(waiting, fst(pendingBtyvs));
    }
    btyvars = snd(btyvars);
    if (fst(existentialStack) != NIL) {
        clearMarks();
        markType(result, resultOff);
        if (Cell ex = fixedExistential()) {
            Type var = copyTyvar(intOf(fst(ex)));
            Type copied = copyType(result, resultOff);
            errorStart(line);
            TextWinFprintf(stderr, "Existentially quantified variable in result type");
            TextWinFprintf(stderr, "\nvariable     : ");
            printType(stderr, var);
            TextWinFprintf(stderr, "\nfrom pattern : ");
            printExp(stderr, snd(ex));
            TextWinFprintf(stderr, "\nresult type  : ");
            printType(stderr, copied);
            TextWinFprintf(stderr, "\n");
            errorEnd();
        }
        markBtyvs();
        for (List gs = groupAssumStack; gs != NIL; gs = snd(gs)) markAssumptions(fst(gs));
        for (List ks = knownAssumStack; ks != NIL; ks = snd(ks)) markAssumptions(fst(ks));
        if (Cell ex = fixedExistential()) {
            errorStart(line);
            TextWinFprintf(stderr, "Existentially quantified variable from pattern ");
            printExp(stderr, snd(ex));
            TextWinFprintf(stderr, " appears in enclosing assumptions");
            errorEnd();
        }
    }
    existentialStack = snd(existentialStack);
}

// Checks that each annotation variable of the binding still stands for a distinct, free type.
void leavePendingBtyvs() {
    assert(pendingBtyvs != NIL && btyvars != NIL);
    List frames = fst(pendingBtyvs);
    pendingBtyvs = snd(pendingBtyvs);
    for (; frames != NIL; frames = snd(frames)) {
        int line = intOf(fst(fst(frames)));
        List frame = snd(fst(frames));
        clearMarks();
        int i = 0;
        for (List es = frame; es != NIL; es = snd(es)) {
            Cell name = fst(fst(es));
            Type copied = copyTyvar(intOf(snd(fst(es))));
            if (!isOffset(copied)) {
                errorStart(line);
                TextWinFprintf(stderr, "Type annotation uses variable ");
                printExp(stderr, name);
                TextWinFprintf(stderr, " where a more specific type ");
                printType(stderr, copied);
                TextWinFprintf(stderr, " was inferred");
                errorEnd();
            }
            int k = offsetOf(copied);
            if (k == i) {
                i++;
                continue;
            }
            if (k > i) internal("leavePendingBtyvs");
            List earlier = frame;
            for (int j = 0; j < k; j++) earlier = snd(earlier);
            errorStart(line);
            TextWinFprintf(stderr, "Type annotation uses distinct variables ");
            printExp(stderr, name);
            TextWinFprintf(stderr, " and ");
            printExp(stderr, fst(fst(earlier)));
            TextWinFprintf(stderr, " where a single variable was inferred");
            errorEnd();
        }
    }
    btyvars = snd(btyvars);
}

// ------------------------------------------------ collector

void markAssumStacks() {
    Cell* roots[] = {&groupAssumStack, &knownAssumStack, &groupUsesStack, &existentialStack, &pendingBtyvs};
    for (Cell* root : roots) *root = markExpr(*root);
}
