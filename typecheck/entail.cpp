// Evidence entries and entailment: proving a predicate from available dictionaries, superclasses and instances.
#include "typecheck/entail.h"

#include <cstring>

#include "console/console.h"
#include "frontend/parseEntry.h"
#include "runtime/nativeStack.h"
#include "runtime/primitives.h"
#include "runtime/printer.h"
#include "runtime/text.h"
#include "toplevel/errors.h"
#include "typecheck/subst.h"
#include "typecheck/unify.h"
#include "typecheck/wellKnown.h"

// Turns class and row-lacks predicates into evidence: dictionary expressions, or integer offsets
// for rows. Inference records a predicate with newEvidence and puts the returned dictionary
// variable in its term; later the entry is proved, reduced to simpler entries, deferred or
// defaulted, and resolveDictVar overwrites the variable in place. Proof functions return 0 on
// failure. The reduction functions share outstandingPreds, and splitPreds and reduceAgainstContext
// depend on the caller having marked the enclosing scopes' type variables as fixed first.
// findInstFor leaves its instance's variable base in the global typeOff, which must be read before
// any further proof.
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
        appendLink(result, last, entry);
    }
    return result;
}

// The returned variable is the same cell that the entry holds, so resolving the entry later also
// fills in the term the caller builds with it.
Cell newEvidence(Cell pred, int o) {
    Cell dict = pair(TAG_DICT_VAR, static_cast<Cell>(inventDictText()));
    Cell off = mkInt(o);
    Cell info = pair(off, dict);
    Cell entry = pair(pred, info);
    outstandingPreds = cons(entry, outstandingPreds);
    return dict;
}

List copyPredList(List entries) {
    List result = NIL, last = NIL;
    for (; entries != NIL; entries = snd(entries)) {
        Cell e = fst(entries);
        Cell p = copyPred(entryPred(e), entryOff(e));
        appendLink(result, last, p);
    }
    return result;
}

// Overwriting the cell itself makes the evidence visible wherever the variable is already shared.
// The tag is lost in doing so, hence a variable can be resolved only once.
void resolveDictVar(Cell dv, Cell ev) {
    assert(isTagged(dv, TAG_DICT_VAR));
    fst(dv) = nameInd;
    snd(dv) = ev;
}

// ------------------------------------------------ dictionary parameters

void prependDictArgs(List entries, Cell alt) {
    // With no entries, last would stay NIL and the splice below would write through it.
    if (entries == NIL) return;
    List params = fst(alt);
    List last = NIL, front = NIL;
    // The links are fresh on each call because the last one is tied to this alternative's own
    // parameters; a list shared between alternatives would have its tail overwritten. Entries d1,
    // d2 before parameter x give d1, d2, x.
    for (; entries != NIL; entries = snd(entries)) appendLink(front, last, entryDict(fst(entries)));
    snd(last) = params;
    fst(alt) = front;
}

// Every alternative receives the same dictionary variables in the same order, so the equations
// keep equal numbers of parameters.
void qualifyBinding(List entries, Cell binding) {
    Cell lhs = fst(binding);
    if (!isTagged(lhs, TAG_VARID) && !isTagged(lhs, TAG_VAROP)) internal("qualifyBinding");
    // A variable binding is (variable, (type slot, alternatives)).
    for (List alts = snd(snd(binding)); alts != NIL; alts = snd(alts)) prependDictArgs(entries, fst(alts));
}

Cell qualifyExpr(int line, List entries, Cell e) {
    if (entries == NIL) return e;
    // A plain expression is first wrapped as a lambda without parameters, (NIL, (line, e)). An
    // existing lambda takes the dictionaries in front of its own parameters instead of being
    // nested in another one.
    if (!isTagged(e, TAG_LAMBDA)) {
        Cell l = mkInt(line);
        Cell rhs = pair(l, e);
        Cell alt = pair(NIL, rhs);
        e = pair(TAG_LAMBDA, alt);
    }
    prependDictArgs(entries, snd(e));
    return e;
}

// ------------------------------------------------ superclasses

Cell scFind(Cell ev, Cell pred, int o, Cell goal, int og) {
    checkNativeStack();
    Cell c = getHead(pred);
    Cell g = getHead(goal);
    if (c == g && samePred(pred, o, goal, og)) return ev;
    if (!isClass(c)) return 0;
    // Prunes the search: going on pays only while the goal's class has a lower level than this
    // one, which relies on superclasses having lower levels than their subclasses. A goal that is
    // not a class predicate gets no such cut.
    if (isClass(g) && cclass(g).level >= cclass(c).level) return 0;
    // The superclass predicates are written in terms of the class head's variables. Matching the
    // head against pred under a fresh base b binds those variables to pred's arguments, so each
    // superclass can be read under b.
    int b = newKindedVars(cclass(c).kinds);
    if (!matchPred(pred, o, cclass(c).head, b)) internal("scFind");
    List sels = cclass(c).superSels;
    for (List ss = cclass(c).supers; ss != NIL && sels != NIL; ss = snd(ss), sels = snd(sels)) {
        // Evidence for a superclass is its selector applied to the evidence in hand. From d for
        // Ord a, the goal Eq a gives the Eq selector of Ord applied to d; deeper superclasses nest
        // further selectors.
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

// Available dictionaries are preferred to instances. This and entailByInstance call each other, so
// an instance's own context may again be met from entries.
Cell proveFrom(List entries, Cell goal, int og) {
    Cell found = entailBySuperclass(entries, goal, og);
    return found != 0 ? found : entailByInstance(entries, goal, og);
}

// ------------------------------------------------ instances and rows

// A lacks result (row variable, count) is a pair of two integer cells.
static bool isOpenRowResult(Cell r) { return isPair(r) && !isTagged(r, TAG_INT); }

// Proves a lacks goal by computing an offset, and a class goal by applying an instance's
// dictionary to proofs of the instance's context.
Cell entailByInstance(List entries, Cell goal, int og) {
    checkNativeStack();
    Cell h = getHead(goal);
    if (isExt(h)) {
        Cell r = rowLacksOffset(snd(goal), og, h);
        // A closed row yields its integer offset as complete evidence, and 0 means failure; only
        // an open row needs help from entries.
        if (!isOpenRowResult(r)) return r;
        int v = intOf(fst(r));
        int n = intOf(snd(r));
        for (; entries != NIL; entries = snd(entries)) {
            Cell e = fst(entries);
            Cell p = entryPred(e);
            // argCount is set by getHead, so the call has to come first in this condition.
            if (getHead(p) != h || argCount != 1) continue;
            Cell given = rowLacksOffset(snd(p), entryOff(e), h);
            if (!isOpenRowResult(given) || intOf(fst(given)) != v) continue;
            int n1 = intOf(snd(given));
            if (n == n1) return entryDict(e);
            // Both rows end in the same variable, so their offsets differ by a constant. If d
            // proves that r lacks b (count 0), the goal that (a | r) lacks b has count 1 and gets
            // nameAddEv 1 d. The difference is negative when the given row has more smaller labels
            // than the goal.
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
        // Proofs are applied in the order of the instance's context. One failed proof fails the
        // whole goal, so partly applied evidence is never returned.
        Cell proof = proveFrom(entries, fst(ps), base);
        if (proof == 0) return 0;
        ev = ap(ev, proof);
    }
    return ev;
}

// Counts the labels of row that sort before l, which is the position l would take. A closed row
// gives the count as an integer cell, an open one gives (row variable, count), and 0 means that l
// is already present or that the type is not a row. Labels a and c in a closed row give 1 for b.
Cell rowLacksOffset(Type row, int o, Cell l) {
    const char* wanted = textToStr(extText(l));
    int count = 0;
    for (;;) {
        // derefType moves row and o on to what a bound variable stands for, so v is a variable
        // only where the row is still open.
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
    // The substitution is emptied before and after, so this must not run while inference still
    // needs its type variables.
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
    // An entry must be absent while it is tested, or it would prove itself. With [Eq a, Ord a] the
    // first is dropped, as Ord a entails it, and Ord a is kept. Of two equal entries the first is
    // dropped and resolved to the second's dictionary, so one always remains.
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
            // The link at still points to next, so only the link in front of it has to be
            // restored.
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

// The dictionary variables made here serve only the entailment test; the result holds bare
// predicates.
List simpleContext(List preds, int o) {
    List entries = makeEvidenceList(preds, o);
    List kept = dropEntailedPreds(entries);
    return copyPredList(kept);
}

// ------------------------------------------------ reduction

void elimProvablePreds() {
    List ps = outstandingPreds;
    outstandingPreds = NIL;
    for (; ps != NIL; ps = snd(ps)) {
        Cell e = fst(ps);
        // With no entries given, a proof can rest only on instances and closed rows. Entries that
        // fail stay outstanding, in reverse order.
        Cell ev = proveFrom(NIL, entryPred(e), entryOff(e));
        if (ev != 0) {
            resolveDictVar(entryDict(e), ev);
        } else {
            outstandingPreds = cons(e, outstandingPreds);
        }
    }
}

// Whether (t, o) mentions a variable that is not fixed.
bool mentionsGeneric(Type t, int o) {
    checkNativeStack();
    for (;;) {
        int v = derefType(t, o);
        if (v != NO_TYVAR) return tyvars[v].offs != TYVAR_FIXED;
        Cell h = getHead(t);
        int n = argCount;
        // Synonyms are expanded before their arguments are examined, since an expansion may drop
        // an argument, whose variables then do not count. The loop restarts because the expansion
        // may itself be a variable.
        if (isTycon(h) && tycon(h).what == TYCON_SYNONYM && n >= tycon(h).arity) {
            Type before = t;
            expandSyn(h, n, t, o);
            if (t != before) continue;
        }
        break;
    }
    if (!isPair(t) || whatIs(t) != WHAT_APPLICATION) return false;
    for (Cell a = t; whatIs(a) == WHAT_APPLICATION; a = fst(a)) {
        if (mentionsGeneric(snd(a), o)) return true;
        Cell f = fst(a);
        int fo = o;
        // The head of an application may be a variable bound to a type under another base. Once f
        // has changed, what remains of the spine must be read under fo, hence the recursive call.
        int v = derefType(f, fo);
        if (v != NO_TYVAR) return tyvars[v].offs != TYVAR_FIXED;
        if (f != fst(a)) return mentionsGeneric(f, fo);
    }
    return false;
}

// Whether a predicate's arguments mention an unfixed variable.
static bool predMentionsGeneric(Cell pred, int o) {
    for (Cell p = pred; isPair(p) && whatIs(p) == WHAT_APPLICATION; p = fst(p))
        if (mentionsGeneric(snd(p), o)) return true;
    return false;
}

// Keeps as outstanding the predicates that mention an unfixed variable, which the group can
// abstract over, and moves the rest onto deferred for the enclosing scope. With a fixed and b not,
// Eq a is deferred and Show b retained. Provable and entailed predicates go first, so that they do
// not become parameters.
List splitPreds(List deferred) {
    elimProvablePreds();
    List ps = dropEntailedPreds(outstandingPreds);
    outstandingPreds = NIL;
    List retained = NIL, last = NIL;
    while (ps != NIL) {
        List next = snd(ps);
        Cell e = fst(ps);
        if (predMentionsGeneric(entryPred(e), entryOff(e))) {
            // The link is cut from the old list before it is appended; next was saved above for
            // this reason.
            snd(ps) = NIL;
            if (retained == NIL) {
                retained = ps;
            } else {
                snd(last) = ps;
            }
            last = ps;
        } else {
            snd(ps) = deferred;
            deferred = ps;
        }
        ps = next;
    }
    outstandingPreds = retained;
    return deferred;
}

// The instance's dictionary applied to new outstanding evidence for each predicate of its
// context (under base o), so the caller's loop goes on to reduce those too.
static Cell instanceEvidence(Inst in, int o) {
    Cell ev = inst(in).dict;
    for (List ps = inst(in).specifics; ps != NIL; ps = snd(ps)) {
        Cell dv = newEvidence(fst(ps), o);
        ev = ap(ev, dv);
    }
    return ev;
}

// An instance that matches reduces a predicate with unfixed variables in every case: whether
// it does must not depend on what the session checked before.
List reduceAgainstContext(List given, List deferred) {
    List retained = NIL;
    while (outstandingPreds != NIL) {
        Cell link = outstandingPreds;
        outstandingPreds = snd(link);
        Cell e = fst(link);
        Cell ev = proveFrom(given, entryPred(e), entryOff(e));
        if (ev != 0) {
            resolveDictVar(entryDict(e), ev);
        } else if (predMentionsGeneric(entryPred(e), entryOff(e))) {
            // proveFrom fails if any part of the instance's context cannot be proved, whereas here
            // a matching instance is enough. For Eq [a] without a given Eq a, the list instance
            // leaves Eq a as new outstanding evidence, which a later turn of the loop examines.
            Inst in = isClass(getHead(entryPred(e))) ? findInstFor(entryPred(e), entryOff(e)) : 0;
            if (in != 0) {
                // typeOff is passed straight after findInstFor, before other work can change it.
                Cell iev = instanceEvidence(in, typeOff);
                resolveDictVar(entryDict(e), iev);
            } else {
                snd(link) = retained;
                retained = link;
            }
        } else {
            snd(link) = deferred;
            deferred = link;
        }
    }
    outstandingPreds = retained;
    return deferred;
}

// Replaces class predicates by the contexts of their matching instances until none matches,
// whether or not those contexts can be proved. Lacks predicates are kept as they are. The result
// is also left in outstandingPreds.
List reduceByInstances() {
    List kept = NIL;
    while (outstandingPreds != NIL) {
        Cell link = outstandingPreds;
        outstandingPreds = snd(link);
        Cell e = fst(link);
        Inst in = isClass(getHead(entryPred(e))) ? findInstFor(entryPred(e), entryOff(e)) : 0;
        if (in != 0) {
            Cell ev = instanceEvidence(in, typeOff);
            resolveDictVar(entryDict(e), ev);
        } else {
            snd(link) = kept;
            kept = link;
        }
    }
    outstandingPreds = dropEntailedPreds(kept);
    return outstandingPreds;
}

void solveLacksPreds(int line) {
    Cell before = NIL;
    for (List ps = outstandingPreds; ps != NIL;) {
        List next = snd(ps);
        Cell e = fst(ps);
        Cell pred = entryPred(e);
        Cell l = getHead(pred);
        if (!isExt(l)) {
            before = ps;
            ps = next;
            continue;
        }
        Cell r = rowLacksOffset(snd(pred), entryOff(e), l);
        if (r == 0) {
            // The predicate is copied out for printing before the report starts; errorEnd does not
            // return.
            Cell copied = copyPred(pred, entryOff(e));
            errorStart(line);
            TextWinFprintf(stderr, "Cannot satisfy constraint ");
            printPred(stderr, copied);
            TextWinFprintf(stderr, "\n");
            errorEnd();
        }
        if (!isOpenRowResult(r)) {
            resolveDictVar(entryDict(e), r);
            if (before == NIL) {
                outstandingPreds = next;
            } else {
                snd(before) = next;
            }
            ps = next;
            continue;
        }
        int n = intOf(snd(r));
        // The labels before the row variable add n to the offset, so the entry is exchanged for
        // one on the variable alone. If (a, b | r) lacks c, then n is 2, the old dictionary
        // becomes nameAddEv 2 d, and d is the evidence that r lacks c. The new predicate is offset
        // 0 under the variable's own number as base.
        if (n > 0) {
            Cell dict = pair(TAG_DICT_VAR, static_cast<Cell>(inventDictText()));
            Cell lacks = ap(l, mkOffset(0));
            Cell info = pair(fst(r), dict);
            Cell fresh = pair(lacks, info);
            Cell add = ap(nameAddEv, snd(r));
            Cell ev = ap(add, dict);
            resolveDictVar(entryDict(e), ev);
            fst(ps) = fresh;
        } else {
            // With no smaller labels the offset is the same for the row variable alone, so the
            // entry keeps its dictionary variable and only its predicate is simplified.
            Cell onVar = ap(l, fst(r));
            fst(e) = onVar;
        }
        before = ps;
        ps = next;
    }
}

// ------------------------------------------------ defaulting

Class predClassOfVar(int v, Cell pred, int o) {
    for (Cell p = pred; isPair(p) && whatIs(p) == WHAT_APPLICATION; p = fst(p))
        if (!doesntOccurIn(v, snd(p), o)) return getHead(pred);
    return 0;
}

static bool isStandardClass(Class k) {
    Class standard[] = {classEq, classOrd, classShow, classRead, classIx, classEnum, classEval, classBounded};
    // A class global that is 0 matches nothing.
    for (Class c : standard)
        if (c != 0 && c == k) return true;
    return false;
}

static bool isNumericClass(Class k) {
    Class numeric[] = {classNum, classReal, classIntegral, classFractional, classFloating, classRealFrac,
                       classRealFloat};
    for (Class c : numeric)
        if (c != 0 && c == k) return true;
    return false;
}

// Binds v to the first default type that has an instance for every class constraining v. At least
// one class must be numeric, all must be numeric or standard, and each must apply directly to v.
// The entries stay outstanding, so the caller has to prove them again after a true result.
bool defaultTyvar(int v) {
    if (tyvarIsSkolem(v)) return false;
    List classes = NIL;
    bool numeric = false;
    for (List ps = outstandingPreds; ps != NIL; ps = snd(ps)) {
        Cell e = fst(ps);
        // A lacks predicate speaks of a row's labels, whatever its fields' types are: a field
        // variable that it mentions may still be defaulted, as in (a = 1, b = 2) == (b = 2, a = 1),
        // where the instances of the record classes leave (b::t) lacking a beside Num t.
        if (isExt(getHead(entryPred(e)))) continue;
        Class k = predClassOfVar(v, entryPred(e), entryOff(e));
        if (k == 0) continue;
        if (isNumericClass(k)) {
            numeric = true;
        } else if (!isStandardClass(k)) {
            return false;
        }
        Cell arg = snd(entryPred(e));
        int o = entryOff(e);
        // A predicate such as Show [a] mentions v only inside its argument and rules out
        // defaulting.
        if (derefType(arg, o) != v) return false;
        // Repeated classes are recorded once, so each candidate type is proved once per class.
        bool seen = false;
        for (List cs = classes; cs != NIL && !seen; cs = snd(cs)) seen = fst(cs) == k;
        if (!seen) classes = cons(k, classes);
    }
    if (!numeric) return false;
    for (List ts = defaultDefns; ts != NIL; ts = snd(ts)) {
        bool all = true;
        for (List cs = classes; cs != NIL && all; cs = snd(cs)) {
            // Default types are read under base 0 and proved with no entries, so the evidence can
            // come only from instances.
            Cell goal = ap(fst(cs), fst(ts));
            all = proveFrom(NIL, goal, 0) != 0;
        }
        if (all) {
            bindTv(v, fst(ts), 0);
            return true;
        }
    }
    return false;
}

// Tries to default the variables of the outstanding predicates except those listed in vs, which
// are integer cells; NIL excludes none. The variables are collected before the first one is bound.
// A true result means that at least one was bound and that another proof attempt may now succeed.
bool applyDefaults(List vs) {
    resetGenerics();
    List found = NIL;
    for (List ps = outstandingPreds; ps != NIL; ps = snd(ps)) {
        Cell e = fst(ps);
        for (Cell p = entryPred(e); isPair(p) && whatIs(p) == WHAT_APPLICATION; p = fst(p))
            found = genvarType(snd(p), entryOff(e), found);
    }
    bool any = false;
    for (; found != NIL; found = snd(found)) {
        int v = intOf(fst(found));
        bool inVs = false;
        for (List w = vs; w != NIL && !inVs; w = snd(w)) inVs = intOf(fst(w)) == v;
        if (!inVs && defaultTyvar(v)) any = true;
    }
    return any;
}
