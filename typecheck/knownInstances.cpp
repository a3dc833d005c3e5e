// Members of context-free instances known at compile time, and literals converted at a known type.
#include "typecheck/knownInstances.h"

#include "runtime/bigInt.h"
#include "runtime/numbers.h"
#include "toplevel/machdep.h"

// Every routine here runs while the type checker or the compiler scans the native stack
// (consGC), so cells held in locals across an allocation are kept.

// ---------------------------------------------------------------- instances and slots

// The instance whose dictionary is d, when d is the dictionary of a context-free instance
// that keeps a list of known members; NIL otherwise.
static Inst knowingInstance(Cell d) {
    if (!isName(d) || name(d).number != NUMBER_DICTIONARY) return NIL;
    for (Inst i = MIN_INSTANCE; i < instanceMark; i++)
        if (inst(i).dict == d) return inst(i).known != NIL ? i : NIL;
    return NIL;
}

// Whether instance in may keep known members: no context, and a dictionary of more than one
// slot (a one-slot dictionary is its member itself).
static bool mayKnow(Inst in) {
    Class c = inst(in).cls;
    return inst(in).specifics == NIL && cclass(c).numSupers + cclass(c).numMembers > 1;
}

// The link of in's known list that holds member k (from 1).
static List knownSlot(Inst in, int k) {
    List slot = inst(in).known;
    for (int i = 1; i < k && slot != NIL; i++) slot = snd(slot);
    return slot;
}

// ---------------------------------------------------------------- type checking

// The name that a member binding's alternatives bind the member to: one alternative without
// parameters (so the member has no context of its own) whose right-hand side is a plain
// name other than a dictionary; NIL otherwise.
static Name plainName(List alternatives) {
    if (alternatives == NIL || snd(alternatives) != NIL) return NIL;
    Cell alt = fst(alternatives);   // (parameters, right-hand side)
    if (fst(alt) != NIL) return NIL;
    Cell rhs = snd(alt);
    if (whatIs(rhs) != WHAT_APPLICATION) return NIL;   // guarded, or a where around it
    Cell e = snd(rhs);                                 // (line, expression)
    if (!isName(e) || name(e).number < 0 || name(e).number == NUMBER_DICTIONARY) return NIL;
    return e;
}

void noteKnownMembers(Inst in) {
    inst(in).known = NIL;
    if (!mayKnow(in) || inst(in).implements == NIL) return;   // without bindings nothing is known
    List known = NIL, last = NIL;
    List impls = inst(in).implements;
    for (List ms = cclass(inst(in).cls).members; ms != NIL; ms = snd(ms)) {
        Name n = NIL;
        if (impls != NIL) {
            Cell impl = fst(impls);   // (variable, alternatives), or NIL for a default
            if (impl != NIL) n = plainName(snd(impl));
            impls = snd(impls);
        }
        appendLink(known, last, n);
    }
    inst(in).known = known;
}

// ---------------------------------------------------------------- compiling the dictionary

static Inst watched = NIL;

void watchDictionary(Name d) { watched = d == NIL ? NIL : knowingInstance(d); }

void noteDictionaryFill(Cell term) {
    if (watched == NIL) return;
    Class c = inst(watched).cls;
    int slots = cclass(c).numSupers + cclass(c).numMembers;
    int n = 0;
    Cell head = term;
    for (; whatIs(head) == WHAT_APPLICATION; head = fst(head)) n++;
    if (head != cclass(c).dictCon || n != slots) return;
    // The arguments, last first: member k is argument numSupers + k.
    Cell node = term;
    for (int arg = slots; arg > cclass(c).numSupers; arg--, node = fst(node)) {
        Cell x = snd(node);
        List slot = knownSlot(watched, arg - cclass(c).numSupers);
        if (slot != NIL && fst(slot) == NIL && isName(x) && name(x).number == NUMBER_ORDINARY) fst(slot) = x;
    }
}

// ---------------------------------------------------------------- translation

Cell knownMember(Name m, Cell dict) {
    int number = name(m).number;
    if (number >= NUMBER_MEMBER) return NIL;   // not a member, or a lone one
    Inst in = knowingInstance(dict);
    if (in == NIL) return NIL;
    List slot = knownSlot(in, memberOfNumber(number));
    return slot != NIL ? fst(slot) : NIL;
}

Cell foldConversion(Name f, Cell x) {
    PrimitiveFn p = name(f).primitive;
    if (p == nullptr) return NIL;
    if (whatIs(x) == TAG_INT) {
        if (p == primIntToInteger) return bigInt(static_cast<int>(intOf(x)));
        if (p == primIntToFloat) return mkFloat(static_cast<double>(intOf(x)));
    }
    if (whatIs(x) == TAG_FLOAT && p == primDoubleToFloat) return x;
    return NIL;
}
