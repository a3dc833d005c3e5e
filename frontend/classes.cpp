// Instances the system adds by itself, and the kinds and dictionary names of instances.
#include "frontend/classes.h"

#include "frontend/kinds.h"
#include "runtime/text.h"
#include "typecheck/subst.h"
#include "typecheck/wellKnown.h"

// ------------------------------------------------ instance kinds and dictionaries

// The kinds of an instance's n type variables, found by kind-checking its head and context.
void instKinds(Inst i, int n) {
    emptySubstitution();
    int v = newTyvars(n);
    int line = inst(i).line;
    kindPred(line, v, n, inst(i).head);
    if (!isTagged(inst(i).specifics, TAG_DERIVE))
        for (List ps = inst(i).specifics; ps != NIL; ps = snd(ps)) kindPred(line, v, n, fst(ps));
    List kinds = NIL;
    for (int j = n - 1; j >= 0; j--) {
        Kind k = copyKindvar(v + j);
        kinds = cons(k, kinds);
    }
    inst(i).kinds = kinds;
    emptySubstitution();
}

Name instDictName(Inst i) {
    Name n = newName(inventText());
    name(n).line = inst(i).line;
    name(n).arity = inst(i).numSpecifics;
    name(n).number = NUMBER_DICTIONARY;
    return n;
}

// ------------------------------------------------ added instances

// The evaluation instance of a data type, newtype or built-in type; no code is made for it.
List addEvalInst(int line, Tycon t, int arity, List ctx) {
    Inst i = newInst();
    inst(i).cls = classEval;
    inst(i).line = line;
    inst(i).specifics = ctx;
    inst(i).numSpecifics = length(ctx);
    Cell head = t;
    for (int k = 0; k < arity; k++) head = ap(head, mkOffset(k));
    inst(i).head = ap(classEval, head);
    inst(i).dict = instDictName(i);
    instKinds(i, arity);
    Cell last = cons(i, NIL);
    List& list = cclass(classEval).instances;
    if (list == NIL) {
        list = last;
    } else {
        Cell l = list;
        while (snd(l) != NIL) l = snd(l);
        snd(l) = last;
    }
    return cclass(classEval).instances;
}
