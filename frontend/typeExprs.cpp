// Type expressions of scripts: resolving names and variables, polymorphic components, signatures and their ambiguity.
//
// Resolution works in place on the parse trees: a variable becomes its offset, a constructor
// name its type constructor, a class name its class. An error leaves a declaration half
// resolved; the reset and the module marks make that harmless.
#include "frontend/typeExprs.h"

#include "console/console.h"
#include "frontend/kinds.h"
#include "frontend/parseEntry.h"
#include "runtime/nativeStack.h"
#include "runtime/printer.h"
#include "runtime/text.h"
#include "toplevel/errors.h"
#include "typecheck/subst.h"
#include "typecheck/wellKnown.h"

// Turns the names in a parsed type into offsets, type constructors and classes, and reports those
// it cannot find. A signature enters at checkSigType, which collects its variables in order of
// first occurrence, resolves context and body against that list, tests for ambiguity, then
// quantifies and kind-checks the result. Function arguments go through depCompType, which extends
// the list for a nested forall, and plain parts end in depTypeExp. Collecting must come before
// resolving, since resolving overwrites the names that collecting reads. Every constructor or
// class resolved on the way may also be added to currentDeps.
List currentDeps = NIL;

// ------------------------------------------------ helpers

namespace {

bool isApplication(Cell c) { return whatIs(c) == WHAT_APPLICATION; }

bool isScopedTypeVar(Text t) { return findBtyvs(t) != 0; }

// Notes that the declaration refers to x, one of the script's own entities.
void addDependency(Cell x, List own) {
    // Entities outside own, such as those of another module, are passed over; the second test
    // keeps each entry single when a type mentions it repeatedly.
    if (cellIsMember(x, own) != NIL && cellIsMember(x, currentDeps) == NIL) currentDeps = cons(x, currentDeps);
}

}  // namespace

void checkTypeVarCount(int line, Cell vars, const char* where) {
    int n = 0;
    for (; vars != NIL; vars = snd(vars))
        if (++n >= MAX_TYPE_VARS) errorReport(line, "Too many type variables in %s\n", where);
}

// ------------------------------------------------ variables and offsets

List addTypeVar(Cell v, List list) {
    // A variable's position becomes its offset, so new ones go at the end and earlier positions
    // never shift. The list is changed in place, but an empty one has no cell to extend, so
    // callers must keep the returned list.
    if (list == NIL) return cons(v, NIL);
    Cell last = list;
    for (Cell l = list; l != NIL; l = snd(l)) {
        // Compares the texts, not the cells, because each occurrence of a variable in the source
        // may be a cell of its own.
        if (snd(fst(l)) == snd(v)) return list;
        last = l;
    }
    snd(last) = cons(v, NIL);
    return list;
}

// Walks the function part before the argument, so variables come out left to right: b -> a -> b
// gives b, a, and b takes position 0. The argument side is followed by the loop rather than by
// recursion, so a long chain of arrows does not deepen the native stack.
List collectTypeVars(Cell t, List bound, List acc) {
    checkNativeStack();
    for (;;) {
        switch (whatIs(t)) {
            case TAG_VARID:
            case TAG_VAROP: {
                Text name = static_cast<Text>(snd(t));
                // A scoped variable already belongs to an enclosing annotation; collecting it
                // would make this type quantify over it again.
                if (!isScopedTypeVar(name) && varIsMember(name, bound) == NIL) acc = addTypeVar(t, acc);
                return acc;
            }
            case TAG_STRICT: t = snd(t); continue;
            case TAG_FORALL:
                bound = fst(snd(t));
                t = snd(snd(t));
                continue;
            case TAG_QUALIFIED_TYPE:
                for (Cell ps = fst(snd(t)); ps != NIL; ps = snd(ps)) acc = collectTypeVars(fst(ps), bound, acc);
                t = snd(snd(t));
                continue;
            case TAG_LABELLED_FIELDS:
                // Only the second half of each field cell is walked, as that holds the type.
                for (Cell fs = snd(snd(t)); fs != NIL; fs = snd(fs)) acc = collectTypeVars(snd(fst(fs)), bound, acc);
                return acc;
            case WHAT_APPLICATION:
                acc = collectTypeVars(fst(t), bound, acc);
                t = snd(t);
                continue;
            default: return acc;
        }
    }
}

// Works on resolved types only: names still unresolved fall to the default case and add nothing.
// The order of the result carries no meaning, as isAmbiguous only tests membership.
List offsetsOf(Cell t, List acc) {
    checkNativeStack();
    for (;;) {
        switch (whatIs(t)) {
            case WHAT_OFFSET:
                if (cellIsMember(t, acc) == NIL) acc = cons(t, acc);
                return acc;
            case TAG_FORALL:
            case TAG_RANK2:
            case TAG_EXISTENTIAL: t = snd(snd(t)); continue;
            case TAG_QUALIFIED_TYPE:
                for (Cell ps = fst(snd(t)); ps != NIL; ps = snd(ps)) acc = offsetsOf(fst(ps), acc);
                t = snd(snd(t));
                continue;
            case WHAT_APPLICATION:
                acc = offsetsOf(snd(t), acc);
                t = fst(t);
                continue;
            default: return acc;
        }
    }
}

// ------------------------------------------------ resolution

Cell depTypeVar(int line, List vars, Text t) {
    // The scoped lookup comes first because collectTypeVars leaves such names out of vars, so the
    // search below would report them as undefined.
    if (Cell scoped = findBtyvs(t)) return fst(scoped);
    int k = 0;
    for (; vars != NIL; vars = snd(vars), k++) {
        if (snd(fst(vars)) != t) continue;
        if (k >= MAX_TYPE_VARS) errorReport(line, "Too many type variables in %s\n", "type expression");
        return mkOffset(k);
    }
    errorReport(line, "Undefined type variable \"%s\"", textToStr(t));
}

// Callers must store the result: an application is updated in place and returned itself, but a
// lone variable or constructor name is replaced by another cell. Constructors that are already
// resolved pass through unchanged.
Type depTypeExp(int line, List vars, Type t) {
    checkNativeStack();
    switch (whatIs(t)) {
        case TAG_VARID: return depTypeVar(line, vars, static_cast<Text>(snd(t)));
        case TAG_CONID: {
            Text name = static_cast<Text>(snd(t));
            Tycon tc = findTycon(name);
            if (tc == 0) errorReport(line, "Undefined type constructor \"%s\"", textToStr(name));
            addDependency(tc, tyconDefns);
            return tc;
        }
        case WHAT_APPLICATION:
            // Assignment sequences the right side first, so each slot is written after its walk.
            fst(t) = depTypeExp(line, vars, fst(t));
            snd(t) = depTypeExp(line, vars, snd(t));
            return t;
        case WHAT_TYCON:
        case WHAT_TUPLE:
        case WHAT_EXT: return t;
        default: internal("depTypeExp");
    }
}

Cell depPredExp(int line, List vars, Cell p) {
    int args = 0;
    Cell innermost = NIL;   // the application node whose function part is the head
    Cell h = p;
    // Arguments are met last to first. For C a b, held as ((C a) b), b is resolved, then a; args
    // ends at 2 and innermost is the node (C a), whose function slot receives the class.
    for (; isApplication(h); h = fst(h)) {
        snd(h) = depTypeExp(line, vars, snd(h));
        innermost = h;
        args++;
    }
    if (isCon(h)) {
        Text name = static_cast<Text>(snd(h));
        Class c = findClass(name);
        if (c == 0) errorReport(line, "Undefined class \"%s\"", textToStr(name));
        if (args != cclass(c).arity)
            errorReport(line, "Wrong number of arguments for class \"%s\"", textToStr(cclass(c).text));
        addDependency(c, classDefns);
        // Without arguments there is no node to patch, so the class itself stands for the
        // predicate; hence callers assign the result back.
        if (innermost == NIL) return c;
        fst(innermost) = c;
        return p;
    }
    if (isExt(h)) {
        if (args > 1) errorReport(line, "Wrong number of arguments for lacks predicate");
        return p;
    }
    internal("depPredExp");
}

Type depCompType(int line, List vars, Type t) {
    if (!isTagged(t, TAG_FORALL)) return depTypeExp(line, vars, t);
    Cell qvars = fst(snd(t));
    Cell body = snd(snd(t));
    int n = length(vars);
    // Taken while body still holds names; once resolved, it could no longer show whether a
    // quantified variable is used.
    List used = collectTypeVars(body, NIL, NIL);
    for (Cell qs = qvars; qs != NIL; qs = snd(qs)) {
        Text q = static_cast<Text>(snd(fst(qs)));
        // Looks only at the variables after this one, so a variable never matches itself.
        if (varIsMember(q, snd(qs)) != NIL) errorReport(line, "Duplicated quantified variable %s", textToStr(q));
        if (varIsMember(q, vars) != NIL)
            errorReport(line, "Local quantifier for %s hides an outer use", textToStr(q));
        if (varIsMember(q, used) == NIL) errorReport(line, "Locally quantified variable %s is not used", textToStr(q));
    }
    // The quantified variables take the offsets after the enclosing ones, for this body only.
    List all = vars == NIL ? qvars : appendOnto(vars, qvars);
    checkTypeVarCount(line, all, "type component");
    if (isTagged(body, TAG_QUALIFIED_TYPE)) {
        for (Cell ps = fst(snd(body)); ps != NIL; ps = snd(ps)) fst(ps) = depPredExp(line, all, fst(ps));
        snd(snd(body)) = depTypeExp(line, all, snd(snd(body)));
        // Possible only now that context and body both hold offsets, which is what the test
        // compares.
        if (isAmbiguous(body) != NIL) ambigError(line, "type component", NIL, body);
    } else {
        body = depTypeExp(line, all, body);
    }
    // Undoes the append, so that the next component starts from the same n variables. With a and b
    // enclosing, forall c puts c at position 2, and a later component's own quantified variable
    // gets position 2 again.
    take(n, vars);
    // The scheme keeps one empty kind slot for each quantified variable in place of its name; the
    // body refers to them by offset.
    Cell kinds = copy(length(qvars), NIL);
    Cell scheme = pair(kinds, body);
    return pair(TAG_FORALL, scheme);
}

Type depFunType(int line, List vars, Type t) {
    int position = 0;
    int last = 0;
    Cell* slot = &t;   // the place that holds the rest of the function type
    for (;;) {
        Cell rest = *slot;
        // An arrow type a -> b is held as ((typeArrow a) b), so two nested applications with
        // typeArrow at the head mean one more argument.
        if (!isApplication(rest) || !isApplication(fst(rest)) || fst(fst(rest)) != typeArrow) break;
        position++;
        Cell arrow = fst(rest);
        snd(arrow) = depCompType(line, vars, snd(arrow));
        // Records the position of the last polymorphic argument, not how many there are: Int ->
        // (forall b. b) -> Int gives 2, although only one argument is polymorphic.
        if (isTagged(snd(arrow), TAG_FORALL)) last = position;
        slot = &snd(rest);
    }
    *slot = depTypeExp(line, vars, *slot);
    if (last == 0) return t;
    Cell count = mkInt(last);
    Cell marked = pair(count, t);
    return pair(TAG_RANK2, marked);
}

Type checkSigType(int line, const char* where, Cell entity, Type t) {
    List vars = collectTypeVars(t, NIL, NIL);
    checkTypeVarCount(line, vars, where);
    if (isTagged(t, TAG_QUALIFIED_TYPE)) {
        for (Cell ps = fst(snd(t)); ps != NIL; ps = snd(ps)) fst(ps) = depPredExp(line, vars, fst(ps));
        snd(snd(t)) = depFunType(line, vars, snd(snd(t)));
        if (isAmbiguous(t) != NIL) ambigError(line, where, entity, t);
    } else {
        t = depFunType(line, vars, t);
    }
    if (vars != NIL) {
        // The variable list is reused as the scheme's list of kinds, one empty slot per variable.
        // This has to wait until everything is resolved, since depTypeVar finds offsets by the
        // names erased here. A type without variables gets no forall.
        for (Cell vs = vars; vs != NIL; vs = snd(vs)) fst(vs) = NIL;
        Cell scheme = pair(vars, t);
        t = pair(TAG_FORALL, scheme);
    }
    // A signature's kind check is one of its own, whatever check it is nested in.
    List saved = kindFixList;
    kindFixList = NIL;
    checkTypeKind(line, "type expression", t);
    fixKinds();
    kindFixList = saved;
    return t;
}

// ------------------------------------------------ ambiguity

Cell isAmbiguous(Type t) {
    // Accepts a type before or after quantification, since both callers here test it before the
    // forall is wrapped around it.
    if (isTagged(t, TAG_FORALL)) t = snd(snd(t));
    if (!isTagged(t, TAG_QUALIFIED_TYPE)) return NIL;
    List inContext = NIL;
    for (Cell ps = fst(snd(t)); ps != NIL; ps = snd(ps)) inContext = offsetsOf(fst(ps), inContext);
    List inType = offsetsOf(snd(snd(t)), NIL);
    // For Show a => Int the context holds the offset of a and the type holds none, so that offset
    // is returned; for Show a => a -> Int nothing is left over and the answer is NIL.
    for (; inContext != NIL; inContext = snd(inContext))
        if (cellIsMember(fst(inContext), inType) == NIL) return fst(inContext);
    return NIL;
}

void ambigError(int line, const char* where, Cell entity, Type t) {
    errorStart(line);
    TextWinFprintf(stderr, "Ambiguous type signature in %s", where);
    TextWinFprintf(stderr, "\n*** ambiguous type : ");
    printType(stderr, t);
    // A type component has no entity to name, so depCompType passes NIL and this part is left out.
    if (entity != NIL) {
        TextWinFprintf(stderr, "\n*** assigned to    : ");
        printExp(stderr, entity);
    }
    TextWinFprintf(stderr, "\n");
    errorEnd();
}
