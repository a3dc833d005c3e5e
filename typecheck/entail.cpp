// Evidence entries and entailment: proving a predicate from available dictionaries, superclasses and instances.
#include "typecheck/entail.h"

#include <cstring>

#include "runtime/nativeStack.h"
#include "runtime/primitives.h"
#include "runtime/text.h"
#include "toplevel/errors.h"
#include "typecheck/subst.h"
#include "typecheck/unify.h"
#include "typecheck/wellKnown.h"

List outstandingPreds = NIL;

// The parts of an evidence entry (predicate, (integer cell o, dictionary variable)).
static Cell entryPred(Cell e) { return fst(e); }
static int entryOff(Cell e) { return intOf(fst(snd(e))); }
static Cell entryDict(Cell e) { return snd(snd(e)); }

// One entry with a fresh dictionary variable per predicate, in the context's order.
List makeEvidenceList(List preds, int o) {
    List result = NIL, last = NIL;
    for (; preds != NIL; preds = snd(preds)) {
        Cell dict = pair(TAG_DICT_VAR, static_cast<Cell>(inventDictText()));
        Cell off = mkInt(o);
        Cell info = pair(off, dict);
        Cell entry = pair(fst(preds), info);
        Cell link = cons(entry, NIL);
        if (result == NIL) {
            result = link;
        } else {
            snd(last) = link;
        }
        last = link;
    }
    return result;
}

List copyPredList(List entries) {
    List result = NIL, last = NIL;
    for (; entries != NIL; entries = snd(entries)) {
        Cell e = fst(entries);
        Cell p = copyPred(entryPred(e), entryOff(e));
        Cell link = cons(p, NIL);
        if (result == NIL) {
            result = link;
        } else {
            snd(last) = link;
        }
        last = link;
    }
    return result;
}

void resolveDictVar(Cell dv, Cell ev) {
    assert(isTagged(dv, TAG_DICT_VAR));
    fst(dv) = nameInd;
    snd(dv) = ev;
}

// ------------------------------------------------ superclasses

Cell scFind(Cell ev, Cell pred, int o, Cell goal, int og) {
    checkNativeStack();
    Cell c = getHead(pred);
    Cell g = getHead(goal);
    if (c == g && samePred(pred, o, goal, og)) return ev;
    if (!isClass(c)) return 0;
    if (isClass(g) && cclass(g).level >= cclass(c).level) return 0;
    int b = newKindedVars(cclass(c).kinds);
    if (!matchPred(pred, o, cclass(c).head, b)) internal("scFind");
    List sels = cclass(c).superSels;
    for (List ss = cclass(c).supers; ss != NIL && sels != NIL; ss = snd(ss), sels = snd(sels)) {
        Cell through = ap(fst(sels), ev);
        Cell found = scFind(through, fst(ss), b, goal, og);
        if (found != 0) return found;
    }
    return 0;
}

Cell entailBySuperclass(List entries, Cell goal, int og) {
    for (; entries != NIL; entries = snd(entries)) {
        Cell e = fst(entries);
        Cell found = scFind(entryDict(e), entryPred(e), entryOff(e), goal, og);
        if (found != 0) return found;
    }
    return 0;
}

Cell proveFrom(List entries, Cell goal, int og) {
    Cell found = entailBySuperclass(entries, goal, og);
    return found != 0 ? found : entailByInstance(entries, goal, og);
}

// ------------------------------------------------ instances and rows

// A lacks result (row variable, count) is a pair of two integer cells.
static bool isOpenRowResult(Cell r) { return isPair(r) && !isTagged(r, TAG_INT); }

Cell entailByInstance(List entries, Cell goal, int og) {
    checkNativeStack();
    Cell h = getHead(goal);
    if (isExt(h)) {
        Cell r = rowLacksOffset(snd(goal), og, h);
        if (!isOpenRowResult(r)) return r;
        int v = intOf(fst(r));
        int n = intOf(snd(r));
        for (; entries != NIL; entries = snd(entries)) {
            Cell e = fst(entries);
            Cell p = entryPred(e);
            if (getHead(p) != h || argCount != 1) continue;
            Cell given = rowLacksOffset(snd(p), entryOff(e), h);
            if (!isOpenRowResult(given) || intOf(fst(given)) != v) continue;
            int n1 = intOf(snd(given));
            if (n == n1) return entryDict(e);
            Cell diff = mkInt(n - n1);
            Cell add = ap(nameAddEv, diff);
            return ap(add, entryDict(e));
        }
        return 0;
    }

    Inst in = findInstFor(goal, og);
    if (in == 0) return 0;
    // The proofs below allocate and search instances of their own, which move typeOff.
    int base = typeOff;
    Cell ev = inst(in).dict;
    for (List ps = inst(in).specifics; ps != NIL; ps = snd(ps)) {
        Cell proof = proveFrom(entries, fst(ps), base);
        if (proof == 0) return 0;
        ev = ap(ev, proof);
    }
    return ev;
}

Cell rowLacksOffset(Type row, int o, Cell l) {
    const char* wanted = textToStr(extText(l));
    int count = 0;
    for (;;) {
        int v = derefType(row, o);
        if (v != NO_TYVAR) {
            Cell var = mkInt(v);
            Cell n = mkInt(count);
            return pair(var, n);
        }
        if (row == typeNoRow) return mkInt(count);
        RowLink link;
        if (!rowLinkOf(row, o, link)) return 0;
        if (extText(link.label) == extText(l)) return 0;
        // Labels sort byte-wise as unsigned characters, which is how strcmp compares.
        if (std::strcmp(textToStr(extText(link.label)), wanted) < 0) count++;
        row = link.rest;
    }
}

// ------------------------------------------------ standalone proofs

Cell provePred(Kind kinds, List context, Cell pred) {
    emptySubstitution();
    int b = newKindedVars(kinds);
    List entries = makeEvidenceList(context, b);
    Cell ev = proveFrom(entries, pred, b);
    emptySubstitution();
    return ev;
}

// ------------------------------------------------ simplification

// Each entry is taken out of the list while the others are searched, and put back unless
// they entail it; the links are reused, so nothing is allocated for the list itself.
List dropEntailedPreds(List entries) {
    List kept = entries;
    Cell before = NIL;   // the last kept link in front of the one examined
    for (Cell at = entries; at != NIL;) {
        Cell next = snd(at);
        if (before == NIL) {
            kept = next;
        } else {
            snd(before) = next;
        }
        Cell e = fst(at);
        Cell ev = entailBySuperclass(kept, entryPred(e), entryOff(e));
        if (ev != 0) {
            resolveDictVar(entryDict(e), ev);
        } else {
            if (before == NIL) {
                kept = at;
            } else {
                snd(before) = at;
            }
            before = at;
        }
        at = next;
    }
    return kept;
}

List simpleContext(List preds, int o) {
    List entries = makeEvidenceList(preds, o);
    List kept = dropEntailedPreds(entries);
    return copyPredList(kept);
}
