// Patterns and bindings: the checks of every pattern, and declaration lists turned into binding lists with their declared types.
//
// Patterns are checked in place: a constructor identifier becomes its Name, an (n+k)
// pattern takes its internal form, and the variables bound are collected in patVars. The
// parser hands declaration lists over last declaration first; every binding and every
// alternative is put in front of its list, so they come out in source order.
#include "frontend/bindings.h"

#include "frontend/depends.h"
#include "frontend/lexer.h"
#include "frontend/typeExprs.h"
#include "runtime/nativeStack.h"
#include "runtime/text.h"
#include "toplevel/errors.h"
#include "typecheck/groups.h"
#include "typecheck/subst.h"

List patVars = NIL;

namespace {

const char* textOfVar(Cell v) { return textToStr(static_cast<Text>(snd(v))); }

// A variable binding has a variable cell where a pattern binding has its list of variables.
bool isVarBinding(Cell b) { return isVar(fst(b)); }

// The checked type of a pattern annotation, (TAG_TYPE_ANNOTATION, (pattern, type)): its free
// type variables are scoped in the innermost frame first, so that the check leaves them free.
void checkAnnotatedPat(int line, Cell p) {
    if (btyvars == NIL) internal("checkPat");
    for (List vs = collectTypeVars(snd(snd(p)), NIL, NIL); vs != NIL; vs = snd(vs)) {
        Cell v = mkInt(newTyvars(1));
        Cell entry = pair(fst(vs), v);
        fst(btyvars) = cons(entry, fst(btyvars));
    }
    Type t = checkSigType(line, "pattern type", fst(snd(p)), snd(snd(p)));
    if (isTagged(t, TAG_FORALL) || isTagged(t, TAG_QUALIFIED_TYPE) || isTagged(t, TAG_RANK2))
        errorReport(line, "Illegal type in pattern annotation");
    snd(snd(p)) = t;
    fst(snd(p)) = checkPat(line, fst(snd(p)));
}

// Puts the variables of patVars, last first, in front of the innermost scope's variables.
void addPatVarsToScope() {
    if (scopeVars == NIL) internal("bindPat");
    for (List vs = patVars; vs != NIL; vs = snd(vs)) fst(scopeVars) = cons(fst(vs), fst(scopeVars));
}

}  // namespace

// ------------------------------------------------ patterns

Cell checkPat(int line, Cell p) {
    checkNativeStack();
    switch (whatIs(p)) {
        case TAG_VARID:
        case TAG_VAROP: addPatVar(line, p); return p;
        case TAG_STRING:
        case TAG_INT:
        case TAG_BIG_POSITIVE:
        case TAG_BIG_NEGATIVE:
        case SPEC_BIG_ZERO:
        case WHAT_CHAR:
        case SPEC_WILDCARD: return p;
        case TAG_CONID:
        case TAG_CONOP:
        case WHAT_NAME: return checkConPat(line, 0, p);
        case WHAT_APPLICATION: return checkApPat(line, p);
        case TAG_LIST:
            for (List xs = snd(p); xs != NIL; xs = snd(xs)) fst(xs) = checkPat(line, fst(xs));
            return p;
        case TAG_AS_PATTERN:
            addPatVar(line, fst(snd(p)));
            snd(snd(p)) = checkPat(line, snd(snd(p)));
            return p;
        case TAG_LAZY_PATTERN: snd(p) = checkPat(line, snd(p)); return p;
        case TAG_FIELD_CONSTRUCTION: depConFlds(line, p, true); return p;
        case TAG_TYPE_ANNOTATION: checkAnnotatedPat(line, p); return p;
        default: errorReport(line, "Illegal pattern syntax");
    }
}

Cell checkApPat(int line, Cell p) {
    Cell h = getHead(p);
    if (argCount == 2 && (whatIs(h) == TAG_VARID || whatIs(h) == TAG_VAROP) && snd(h) == textPlus) {
        // (n+k) becomes ap((TAG_ADDPAT, k), n), in the application's own cells.
        Cell k = snd(p);
        if (!isInt(k)) errorReport(line, "Second argument in (n+k) pattern must be an integer");
        Int value = intOf(k);
        if (value < 1) errorReport(line, "Integer k in (n+k) pattern must be > 0");
        Cell inner = fst(p);
        Cell n = snd(inner);
        fst(inner) = TAG_ADDPAT;
        snd(inner) = static_cast<Cell>(value);
        snd(p) = checkPat(line, n);
        return p;
    }
    return checkConPat(line, 0, p);
}

Cell checkConPat(int line, int depth, Cell p) {
    checkNativeStack();
    switch (whatIs(p)) {
        case TAG_CONID:
        case TAG_CONOP: {
            Name n = findConstructor(line, static_cast<Text>(snd(p)));
            checkConArity(line, n, depth);
            return n;
        }
        case WHAT_NAME:
            checkIsConstructor(line, p);
            checkConArity(line, p, depth);
            return p;
        case WHAT_TUPLE:
            if (p != mkTuple(depth)) errorReport(line, "Illegal tuple pattern");
            return p;
        case WHAT_APPLICATION:
            fst(p) = checkConPat(line, depth + 1, fst(p));
            snd(p) = checkPat(line, snd(p));
            return p;
        case WHAT_EXT:   // a label applied to the field's pattern and the rest of the row
            if (depth != 2) errorReport(line, "Illegal record pattern");
            return p;
        default: errorReport(line, "Illegal pattern syntax");
    }
}

void addPatVar(int line, Cell v) {
    if (varIsMember(static_cast<Text>(snd(v)), patVars) != NIL)
        errorReport(line, "Repeated variable \"%s\" in pattern", textOfVar(v));
    Cell last = cons(v, NIL);
    patVars = appendOnto(patVars, last);
}

Name findConstructor(int line, Text t) {
    Name n = findName(t);
    if (n == 0) errorReport(line, "Undefined constructor function \"%s\"", textToStr(t));
    checkIsConstructor(line, n);
    return n;
}

void checkIsConstructor(int line, Name n) {
    if (!isConstructorNumber(name(n).number))
        errorReport(line, "\"%s\" is not a constructor function", textToStr(name(n).text));
}

void checkConArity(int line, Name n, int depth) {
    if (name(n).arity != depth)
        errorReport(line, "Constructor function \"%s\" needs %d args in pattern", textToStr(name(n).text),
                    name(n).arity);
}

Cell bindPat(int line, Cell p) {
    patVars = NIL;
    p = checkPat(line, p);
    addPatVarsToScope();
    return p;
}

void bindPats(int line, List ps) {
    patVars = NIL;
    for (; ps != NIL; ps = snd(ps)) fst(ps) = checkPat(line, fst(ps));
    addPatVarsToScope();
}

// ------------------------------------------------ scoped type variables

void enterScopedTyvars() { btyvars = cons(NIL, btyvars); }

Cell leaveScopedTyvars(Cell x) {
    if (btyvars == NIL) internal("leaveScopedTyvars");
    Cell frame = fst(btyvars);
    if (frame != NIL) {
        // The frame stays on btyvars, and so rooted, until its wrapper holds it.
        for (List es = frame; es != NIL; es = snd(es)) snd(fst(es)) = copyKindvar(intOf(snd(fst(es))));
        Cell wrapped = pair(frame, x);
        x = pair(TAG_BOUNDTYVARS, wrapped);
    }
    btyvars = snd(btyvars);
    return x;
}

// ------------------------------------------------ bindings

List signatureDecls(List ds) {
    List sigs = NIL;
    for (; ds != NIL; ds = snd(ds))
        if (isTagged(fst(ds), SPEC_TYPE_SIGNATURE)) sigs = cons(snd(fst(ds)), sigs);
    return sigs;
}

// The walk keeps the variable of the previous equation, so that adjacent equations of one
// function join its binding; the lists being built live in locals while the native stack is
// scanned (static analysis runs with consGC set).
List eqnsToBindings(List ds) {
    List result = NIL;
    Cell previous = NIL;   // the variable of the previous equation, NIL after anything else
    int previousArity = 0;
    for (; ds != NIL; ds = snd(ds)) {
        Cell d = fst(ds);
        if (isTagged(d, SPEC_TYPE_SIGNATURE)) continue;
        Cell lhs = fst(d);
        int line = rhsLine(snd(d));
        Cell h = getHead(lhs);
        int arity = argCount;
        switch (whatIs(h)) {
            case TAG_VARID:
            case TAG_VAROP: {
                Cell args = getArgs(lhs);
                Cell alt = pair(args, snd(d));
                if (previous != NIL && snd(previous) == snd(h)) {
                    if (arity != previousArity)
                        errorReport(line, "Equations give different arities for \"%s\"", textOfVar(h));
                    Cell body = snd(fst(result));   // (type slot, alternatives)
                    snd(body) = cons(alt, snd(body));
                } else {
                    checkNotBound(line, result, h);
                    previous = h;
                    previousArity = arity;
                    Cell alts = cons(alt, NIL);
                    Cell body = pair(NIL, alts);
                    Cell b = pair(h, body);
                    result = cons(b, result);
                }
                continue;
            }
            case TAG_CONID:
            case TAG_CONOP:
            case WHAT_NAME:
            case WHAT_TUPLE:
            case WHAT_EXT: break;
            default:
                if (isTagged(lhs, TAG_LIST) || isTagged(lhs, TAG_AS_PATTERN) || isTagged(lhs, TAG_FIELD_CONSTRUCTION))
                    break;
                errorReport(line, "Improper left hand side");
        }

        // A pattern binding: the definition pair itself becomes its (pattern, rhs) part.
        previous = NIL;
        patVars = NIL;
        enterScopedTyvars();
        fst(d) = checkPat(line, lhs);
        if (patVars == NIL) errorReport(line, "No variables defined in lhs pattern");
        for (List vs = patVars; vs != NIL; vs = snd(vs)) checkNotBound(line, result, fst(vs));
        Cell body = pair(NIL, d);
        Cell b = pair(patVars, body);
        result = cons(b, result);
        if (fst(btyvars) != NIL)
            errorReport(line, "Sorry, no type variables are allowed in pattern binding type annotations");
        btyvars = snd(btyvars);
    }
    return result;
}

List declsToBindings(List ds) {
    List bs = eqnsToBindings(ds);
    for (List ss = signatureDecls(ds); ss != NIL; ss = snd(ss)) addSignature(bs, fst(ss));
    return bs;
}

void checkNotBound(int line, List bs, Cell v) {
    if (findBinding(static_cast<Text>(snd(v)), bs) != 0) errorReport(line, "\"%s\" multiply defined", textOfVar(v));
}

Cell findBinding(Text t, List bs) {
    for (; bs != NIL; bs = snd(bs)) {
        Cell b = fst(bs);
        if (isVarBinding(b) ? snd(fst(b)) == t : varIsMember(t, fst(b)) != NIL) return b;
    }
    return 0;
}

void addSignature(List bs, Cell s) {
    int line = intOf(fst(s));
    List vars = fst(snd(s));
    Type t = checkSigType(line, "type declaration", fst(vars), snd(snd(s)));
    for (; vars != NIL; vars = snd(vars)) attachType(line, t, bs, fst(vars));
}

void attachType(int line, Type type, List bs, Cell v) {
    Text t = static_cast<Text>(snd(v));
    Cell b = findBinding(t, bs);
    if (b == 0) errorReport(line, "Type declaration for variable \"%s\" with no body", textOfVar(v));
    if (isVarBinding(b)) {
        if (fst(snd(b)) != NIL) errorReport(line, "Repeated type declaration for \"%s\"", textOfVar(v));
        fst(snd(b)) = type;
        return;
    }
    if (fst(snd(b)) == NIL) {
        Cell slots = copy(length(fst(b)), NIL);
        fst(snd(b)) = slots;
    }
    List vs = fst(b), ts = fst(snd(b));
    while (snd(fst(vs)) != t) {
        vs = snd(vs);
        ts = snd(ts);
    }
    if (fst(ts) != NIL) errorReport(line, "Repeated type declaration for \"%s\"", textOfVar(v));
    fst(ts) = type;
}
