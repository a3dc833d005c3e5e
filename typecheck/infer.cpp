// Expression inference: typing expressions and patterns, rewriting them for dictionary passing, and type-error reports.
#include "typecheck/infer.h"

#include <cstdio>

#include "console/console.h"
#include "runtime/nativeStack.h"
#include "runtime/printer.h"
#include "runtime/text.h"
#include "toplevel/errors.h"
#include "typecheck/assume.h"
#include "typecheck/entail.h"
#include "typecheck/groups.h"
#include "typecheck/pmc.h"
#include "typecheck/subst.h"
#include "typecheck/unify.h"
#include "typecheck/wellKnown.h"

int patternMode = 0;

// ------------------------------------------------ reports

// Copies both types out (the expected one first, as the letters show) and reports them.
void typeMismatch(int line, Cell term, Cell expr, const char* context, Type t, int o) {
    Type termType = typeIs;
    int termOff = typeOff;
    clearMarks();
    // The 16-bit build copies the term's type out first, so its letters are assigned first.
#ifdef KOLU_MODEL16
    Type found = copyType(termType, termOff);
    Type expected = copyType(t, o);
#else
    Type expected = copyType(t, o);
    Type found = copyType(termType, termOff);
#endif
    typeErrorReport(line, term, expr, context, found, expected);
}

void typeErrorReport(int line, Cell term, Cell expr, const char* context, Type type, Type expected) {
    const char* because = unifyFails;
    errorStart(line);
    TextWinFprintf(stderr, "Type error in %s", context);
    if (expr != 0) {
        TextWinFprintf(stderr, "\n*** expression     : ");
        printExp(stderr, expr);
    }
    TextWinFprintf(stderr, "\n*** term           : ");
    printExp(stderr, term);
    TextWinFprintf(stderr, "\n*** type           : ");
    printType(stderr, type);
    TextWinFprintf(stderr, "\n*** does not match : ");
    printType(stderr, expected);
    if (because != nullptr) TextWinFprintf(stderr, "\n*** because        : %s", because);
    TextWinFprintf(stderr, "\n");
    errorEnd();
}

void cantJustifyReport(int line, const char* context, Cell expr, Type type, List given) {
    List remaining = copyPredList(outstandingPreds);
    errorStart(line);
    TextWinFprintf(stderr, "Cannot justify constraints in %s", context);
    TextWinFprintf(stderr, "\n*** expression    : ");
    printExp(stderr, expr);
    TextWinFprintf(stderr, "\n*** type          : ");
    printType(stderr, type);
    TextWinFprintf(stderr, "\n*** given context : ");
    printContext(stderr, given);
    TextWinFprintf(stderr, "\n*** constraints   : ");
    printContext(stderr, remaining);
    TextWinFprintf(stderr, "\n");
    errorEnd();
}

void notGeneralReport(int line, Cell expr, Type expected, Type inferred) {
    errorStart(line);
    TextWinFprintf(stderr, "Inferred type is not general enough");
    TextWinFprintf(stderr, "\n*** Expression    : ");
    printExp(stderr, expr);
    TextWinFprintf(stderr, "\n*** Expected type : ");
    printType(stderr, expected);
    TextWinFprintf(stderr, "\n*** Inferred type : ");
    printType(stderr, inferred);
    TextWinFprintf(stderr, "\n");
    errorEnd();
}

// ------------------------------------------------ helpers

namespace {

// Unifies the type just computed with (t, o); a failure is a type error naming term.
void unifyOr(int line, Cell term, Cell expr, const char* context, Type t, int o) {
    if (!unify(typeIs, typeOff, t, o)) typeMismatch(line, term, expr, context, t, o);
}

// A fresh variable's type in the result registers.
void freshType() {
    typeIs = mkOffset(0);
    typeOff = newTyvars(1);
}

// The type of store variable v as a (type, base) pair.
void varTypeIs(int v) {
    typeIs = mkOffset(0);
    typeOff = v;
}

bool isArrowType(Type t) {
    return whatIs(t) == WHAT_APPLICATION && whatIs(fst(t)) == WHAT_APPLICATION && fst(fst(t)) == typeArrow;
}

// Marks fixed everything an enclosing scope still depends on.
void markEnclosing() {
    for (List gs = groupAssumStack; gs != NIL; gs = snd(gs)) markAssumptions(fst(gs));
    for (List ks = knownAssumStack; ks != NIL; ks = snd(ks)) markAssumptions(fst(ks));
}

bool isVariable(Cell c) { return isTagged(c, TAG_VARID) || isTagged(c, TAG_VAROP); }

// Pushes (dummyVar, mkInt(o + i)) for the enclosing constructor's variables on the known frame.
void pushDummies(int o, int m) {
    for (int i = 0; i < m; i++) {
        Cell v = mkInt(o + i);
        Cell entry = pair(dummyVar, v);
        fst(knownAssumStack) = cons(entry, fst(knownAssumStack));
    }
}

void addKnown(Cell var, Type t) {
    Cell entry = pair(var, t);
    fst(knownAssumStack) = cons(entry, fst(knownAssumStack));
}

// A numeric literal becomes the conversion member applied to a dictionary and to itself.
Cell typeLiteral(Cell e, Cell conv, Cell pred) {
    int v = newTyvars(1);
    Cell dict = newEvidence(pred, v);
    Cell f = ap(conv, dict);
    Cell r = ap(f, e);
    varTypeIs(v);
    return r;
}

// A label's row evidence: (l a | r) with a at v and r at v + 1, the row of kind row.
Cell labelEvidence(Cell l, int v) {
    Cell pred = ap(l, mkOffset(0));
    return newEvidence(pred, v + 1);
}

}  // namespace

// 2n + 1 variables that spell v1 -> v3 -> ... -> v2n, the argument and result slots free.
int newArrowVars(int n) {
    int v = newTyvars(2 * n + 1);
    for (int i = 0; i < n; i++) bindTv(v + 2 * i, typeArrowAB, v + 2 * i + 1);
    return v;
}

// ------------------------------------------------ expressions

// Types one expression or pattern by its form, rewriting it for dictionary passing.
Cell typeExpr(int line, Cell e) {
    checkNativeStack();
    switch (whatIs(e)) {
        case TAG_VARID:
        case TAG_VAROP:
        case WHAT_NAME:
        case WHAT_APPLICATION: return typeAp(line, e);
        case TAG_STRING:
            typeIs = typeString;
            typeOff = 0;
            return e;
        case WHAT_CHAR:
            typeIs = typeChar;
            typeOff = 0;
            return e;
        case TAG_INT: return typeLiteral(e, nameFromInt, predNum);
        case TAG_BIG_POSITIVE:
        case TAG_BIG_NEGATIVE:
        case SPEC_BIG_ZERO: return typeLiteral(e, nameFromInteger, predNum);
        case TAG_FLOAT: return typeLiteral(e, nameFromDouble, predFractional);
        case TAG_ADDPAT: {
            int v = newTyvars(1);
            Cell dict = newEvidence(predIntegral, v);
            typeIs = typeArrowAA;
            typeOff = v;
            return ap(e, dict);
        }
        case SPEC_WILDCARD: freshType(); return e;
        case WHAT_TUPLE: typeTuple(e); return e;
        case TAG_LET: {
            Cell local = snd(e);   // (binding groups, body)
            enterBindingFrame();
            for (List gs = fst(local); gs != NIL; gs = snd(gs)) typeBindGroup(fst(gs));
            snd(local) = typeExpr(line, snd(local));
            leaveBindingFrame();
            return e;
        }
        case TAG_IF: {
            Cell c = snd(e);   // (condition, (then, else))
            int v = newTyvars(1);
            fst(c) = typeExpr(line, fst(c));
            unifyOr(line, fst(c), e, "conditional", typeBool, 0);
            fst(snd(c)) = typeExpr(line, fst(snd(c)));
            unifyOr(line, fst(snd(c)), e, "conditional", mkOffset(0), v);
            snd(snd(c)) = typeExpr(line, snd(snd(c)));
            unifyOr(line, snd(snd(c)), e, "conditional", mkOffset(0), v);
            tyvarType(v);
            return e;
        }
        case TAG_LAMBDA: {
            int v = newTyvars(1);
            openPendingBtyvs();
            typeAlternative("lambda expression", e, snd(e), mkOffset(0), v, 1);
            leavePendingBtyvs();
            tyvarType(v);
            return e;
        }
        case TAG_LIST: {
            int v = newTyvars(1);
            for (List xs = snd(e); xs != NIL; xs = snd(xs)) {
                fst(xs) = typeExpr(line, fst(xs));
                unifyOr(line, fst(xs), e, "list", mkOffset(0), v);
            }
            typeIs = typeListA;
            typeOff = v;
            return e;
        }
        case TAG_DO: typeDoComp(line, e); return e;
        case TAG_COMPREHENSION: {
            int v = newTyvars(1);
            typeQualifiers(line, typeListA, snd(e), snd(snd(e)));
            bindTv(v, typeIs, typeOff);
            typeIs = typeListA;
            typeOff = v;
            return e;
        }
        case TAG_AS_PATTERN: {
            Cell as = snd(e);   // (variable, pattern)
            int v = newTyvars(1);
            snd(as) = typeExpr(line, snd(as));
            bindTv(v, typeIs, typeOff);
            fst(as) = typeExpr(line, fst(as));
            unifyOr(line, fst(as), e, "as (@) pattern", mkOffset(0), v);
            tyvarType(v);
            return e;
        }
        case TAG_TYPE_ANNOTATION: {
            Cell a = snd(e);   // (expression, type)
            snd(a) = localizeBtyvs(snd(a));
            return checkAnnotated(line, "type annotation", fst(a), snd(a), 0, 0, false);
        }
        case TAG_CASE: {
            Cell c = snd(e);   // (discriminant, alternatives)
            int v = newTyvars(2);
            fst(c) = typeExpr(line, fst(c));
            unifyOr(line, fst(c), 0, "case discriminant", mkOffset(0), v);
            for (List as = snd(c); as != NIL; as = snd(as)) typeCaseAlt(line, v, fst(as));
            tyvarType(v + 1);
            return e;
        }
        case TAG_LAZY_PATTERN: snd(e) = typeExpr(line, snd(e)); return e;
        case TAG_FIELD_CONSTRUCTION: typeConFields(line, e); return e;
        case TAG_FIELD_UPDATE: typeUpdFlds(line, e); return e;
        case TAG_LABEL_SELECTOR: {
            int v = newTyvars(2);
            tyvar(v + 1).kind = SPEC_ROW;
            Cell l = snd(e);
            Cell dict = labelEvidence(l, v);
            Cell field = ap(l, mkOffset(0));
            Cell link = ap(field, mkOffset(1));
            Cell rec = ap(typeRec, link);
            Cell arrow = ap(typeArrow, rec);
            typeIs = ap(arrow, mkOffset(0));
            typeOff = v;
            return ap(e, dict);
        }
        case WHAT_EXT: {
            int v = newTyvars(2);
            tyvar(v + 1).kind = SPEC_ROW;
            Cell dict = labelEvidence(e, v);
            Cell field = ap(e, mkOffset(0));
            Cell link = ap(field, mkOffset(1));
            Cell extended = ap(typeRec, link);
            Cell from = ap(typeRec, mkOffset(1));
            Cell arrow = ap(typeArrow, from);
            Cell inner = ap(arrow, extended);
            Cell outer = ap(typeArrow, mkOffset(0));
            typeIs = ap(outer, inner);
            typeOff = v;
            return ap(e, dict);
        }
        default: internal("typeExpr");
    }
}

Cell typePattern(int line, Cell p) {
    patternMode = 1;
    p = typeExpr(line, p);
    patternMode = 0;
    return p;
}

// ------------------------------------------------ applications

namespace {

// The application node that holds argument i (from 1) of a spine of n arguments.
Cell spineArg(Cell e, int n, int i) {
    for (int k = n; k > i; k--) e = fst(e);
    return e;
}

// An existential constructor in a pattern binding would leave its Skolem variables in the
// group's assumptions, where nothing checks them: refused at once.
[[noreturn]] void existentialInBinding(int line, Cell pattern) {
    errorStart(line);
    TextWinFprintf(stderr, "Existentially quantified variable from pattern ");
    printExp(stderr, pattern);
    TextWinFprintf(stderr, " appears in enclosing assumptions");
    errorEnd();
}

// The polymorphic field a of an argument in a pattern (mode 1 or 2).
Cell rank2PatternArg(int line, Cell e, Cell arg, Type field, int o, int m, bool& dummies) {
    if (arg == SPEC_WILDCARD) return arg;
    if (!isVariable(arg)) {
        errorStart(line);
        TextWinFprintf(stderr, "Argument ");
        printExp(stderr, arg);
        TextWinFprintf(stderr, " in pattern ");
        printExp(stderr, e);
        TextWinFprintf(stderr, " where a variable is required\n");
        errorEnd();
    }
    if (patternMode == 1) {
        if (!dummies) {
            pushDummies(o, m);
            dummies = true;
        }
        addKnown(arg, field);
        return arg;
    }
    Cell entry = lookupAssum(static_cast<Text>(snd(arg)), fst(groupAssumStack));
    if (entry == 0) internal("typeAp3");
    instantiate(field);
    if (predsAre != NIL) {
        errorStart(line);
        TextWinFprintf(stderr, "Cannot use pattern binding for ");
        printExp(stderr, arg);
        TextWinFprintf(stderr, " as a component with a qualified type\n");
        errorEnd();
    }
    Type body = typeIs;
    int bo = typeOff;
    if (!unify(assumVarPart(snd(entry)), 0, body, bo)) {
        typeIs = assumVarPart(snd(entry));
        typeOff = 0;
        typeMismatch(line, arg, e, "application", body, bo);
    }
    return arg;
}

}  // namespace

// Types an application spine: the head instantiated with its dictionaries, existential and
// polymorphic fields handled, then the remaining arguments last first.
Cell typeAp(int line, Cell e) {
    checkNativeStack();
    Cell h = getHead(e);
    int n = argCount;
    typeOff = 0;

    // 1. The head and its type.
    if (isVariable(h) && patternMode == 1) {
        typeOff = addPatVarAssum(h);
        typeIs = mkOffset(0);
    } else if (isVariable(h)) {
        Cell found = findAssumption(static_cast<Text>(snd(h)));
        if (found != 0) {
            h = found;
            typeIs = patternMode == 2 ? assumVarPart(typeIs) : assumSchemePart(typeIs);
        } else {
            Name g = findName(static_cast<Text>(snd(h)));
            if (g == 0) internal("typeAp0");
            h = g;
            typeIs = name(g).type;
        }
    } else if (isName(h)) {
        typeIs = name(h).type;
    } else {
        h = typeExpr(line, h);
    }
    // A predefined name that the prelude left undefined has no type: for the user that is an
    // undefined variable, not a fault of the checker.
    if ((typeIs == 0 || typeIs == NIL) && isName(h) && name(h).defn == SPEC_DEFN_PENDING)
        errorReport(line, "Undefined variable \"%s\"", textToStr(name(h).text));
    if (typeIs == 0 || typeIs == NIL) internal("typeAp1");

    // 2. Instantiation, and a dictionary variable per predicate of the context.
    bool constructor = isName(h) && name(h).number >= 3;
    Type scheme = typeIs;
    int keepOff = typeOff;
    instantiate(scheme);
    if (!isTagged(scheme, TAG_FORALL)) typeOff = keepOff;
    Type t = typeIs;
    int o = typeOff;
    int m = typeFree;
    for (List ps = predsAre; ps != NIL; ps = snd(ps)) {
        Cell dict = newEvidence(fst(ps), o);
        if (!constructor) h = ap(h, dict);
    }

    // 3. Existential constructors: in a pattern their last variables become Skolem constants.
    if (isTagged(t, TAG_EXISTENTIAL)) {
        int r = intOf(fst(snd(t)));
        t = snd(snd(t));
        if (!constructor || m < r) internal("typeAp2");
        if (patternMode == 2) existentialInBinding(line, e);
        if (patternMode == 1) {
            assert(existentialStack != NIL);
            for (int i = m - r; i < m; i++) {
                tyvar(o + i).bound = SPEC_SKOLEM;
                Cell v = mkInt(o + i);
                Cell entry = pair(v, e);
                fst(existentialStack) = cons(entry, fst(existentialStack));
            }
        }
    }

    // 4. Polymorphic fields: the first k arguments are checked against their schemes.
    if (isTagged(t, TAG_RANK2)) {
        int k = intOf(fst(snd(t)));
        t = snd(snd(t));
        if (n < k) {
            errorStart(line);
            TextWinFprintf(stderr, "Use of ");
            printExp(stderr, h);
            if (n > 1) {
                TextWinFprintf(stderr, " in ");
                printExp(stderr, e);
            }
            TextWinFprintf(stderr, " requires at least %d argument%s\n", k, k == 1 ? "" : "s");
            errorEnd();
        }
        bool dummies = false;
        Cell headApp = h;
        for (int i = 1; i <= k; i++) {
            Cell at = spineArg(e, n, i);
            Type field = dropRank1(snd(fst(t)), o, m);
            Cell arg = snd(at);
            if (isTagged(field, TAG_FORALL)) {
                if (patternMode == 0) {
                    arg = checkAnnotated(line, "application", arg, field, o, m, true);
                } else {
                    arg = rank2PatternArg(line, e, arg, field, o, m, dummies);
                }
            } else {
                arg = typeExpr(line, arg);
                unifyOr(line, arg, e, "application", field, o);
            }
            snd(at) = arg;
            headApp = ap(headApp, arg);
            t = snd(t);
        }
        // The head now carries those arguments; the rest of the spine applies it further.
        h = headApp;
        n -= k;
        if (n == 0) {
            typeIs = t;
            typeOff = o;
            return h;
        }
        Cell inner = spineArg(e, n + k, k + 1);
        fst(inner) = h;
        h = 0;   // the spine from here on is e itself
    }
    typeIs = t;
    typeOff = o;

    // 5. The remaining arguments, last first.
    if (n == 0) return h;
    Type headType = typeIs;
    int headOff = typeOff;
    int v = newArrowVars(n);
    if (!unify(headType, headOff, mkOffset(0), v)) {
        typeIs = headType;
        typeOff = headOff;
        typeMismatch(line, h != 0 ? h : getHead(e), e, "application", mkOffset(0), v);
    }
    Cell at = e;
    for (int i = n; i >= 1; i--, at = fst(at)) {
        snd(at) = typeExpr(line, snd(at));
        unifyOr(line, snd(at), e, "application", mkOffset(0), v + 2 * i - 1);
    }
    // 6. The innermost remaining application gets the rebuilt head.
    if (h != 0) {
        Cell innermost = e;
        for (int i = n; i > 1; i--) innermost = fst(innermost);
        fst(innermost) = h;
    }
    tyvarType(v + 2 * n);
    return e;
}

// ------------------------------------------------ annotations and alternatives

// Checks e against a declared scheme: e must be as general as the scheme and need no more
// than its context; the enclosing variables o .. o+m-1 stay fixed meanwhile.
Cell checkAnnotated(int line, const char* context, Cell e, Type scheme, int o, int m, bool qualify) {
    List saved = outstandingPreds;
    outstandingPreds = NIL;
    instantiate(scheme);
    Type t = typeIs;
    int b = typeOff;
    int f = typeFree;
    List given = makeEvidenceList(predsAre, b);

    e = typeExpr(line, e);
    if (!unify(typeIs, typeOff, t, b)) typeMismatch(line, e, 0, context, t, b);

    clearMarks();
    markEnclosing();
    for (List ps = saved; ps != NIL; ps = snd(ps)) markPred(fst(ps));
    markBtyvs();
    for (int i = 0; i < m; i++) markTyvar(o + i);

    List deferred = reduceAgainstContext(given, saved);
    if (outstandingPreds != NIL) {
        resetGenerics();
        List vs = genvarType(t, b, NIL);
        if (applyDefaults(vs)) deferred = reduceAgainstContext(given, deferred);
    }
    if (outstandingPreds != NIL) {
        Type copied = copyType(t, b);
        List givenPreds = copyPredList(given);
        cantJustifyReport(line, context, e, copied, givenPreds);
    }

    resetGenerics();
    for (int i = 0; i < f; i++) {
        Type c = copyTyvar(b + i);
        if (c != mkOffset(i)) {
            resetGenerics();
            List givenPreds = copyPredList(given);
            Type body = copyType(t, b);
            Type inferred = makeScheme(givenPreds, body);
            notGeneralReport(line, e, scheme, inferred);
        }
    }

    if (qualify) {
        e = qualifyExpr(line, given, e);
        outstandingPreds = deferred;
    } else {
        List ps = given;
        if (ps != NIL) {
            List last = ps;
            while (snd(last) != NIL) last = snd(last);
            snd(last) = deferred;
            outstandingPreds = ps;
        } else {
            outstandingPreds = deferred;
        }
    }
    typeIs = t;
    typeOff = b;
    return e;
}

// The pattern scope of an alternative covers its whole type, parameters included: a Skolem
// variable that reaches a later parameter's type escapes as surely as one in the result.
void typeAlternative(const char* context, Cell subject, Cell alt, Type t, int o, int m) {
    int line = rhsLine(snd(alt));
    fst(alt) = enterPatternScope(fst(alt));
    List known = fst(knownAssumStack);
    Type expected = t;
    int k = 0;
    if (isTagged(t, TAG_RANK2)) {
        k = intOf(fst(snd(t)));
        if (length(fst(alt)) < k) errorReport(line, "Definition requires at least %d parameters on lhs", k);
        t = snd(snd(t));
    }
    Type whole = t;   // what the pattern scope covers: every parameter and the result
    List args = NIL;   // the arrows met, each applied to its argument type, last first
    bool dummies = false;
    List ps = fst(alt);
    for (; ps != NIL && isArrowType(t); ps = snd(ps)) {
        Type a = snd(fst(t));
        if (isTagged(a, TAG_FORALL)) {
            Cell p = fst(ps);
            if (p != SPEC_WILDCARD && !isVariable(p)) {
                errorStart(line);
                TextWinFprintf(stderr, "Argument ");
                printExp(stderr, p);
                TextWinFprintf(stderr, " used where a variable or wildcard is required\n");
                errorEnd();
            }
            if (isVariable(p)) {
                if (!dummies && m > 0) {
                    pushDummies(o, m);
                    dummies = true;
                }
                addKnown(p, a);
            }
        } else {
            fst(ps) = typePattern(line, fst(ps));
            if (!unify(typeIs, typeOff, a, o)) typeMismatch(line, fst(ps), 0, context, a, o);
        }
        args = cons(fst(t), args);
        t = snd(t);
    }
    Type rest;
    int restOff;
    if (ps != NIL) {
        int count = length(ps);
        int w = newArrowVars(count);
        int i = 1;
        for (; ps != NIL; ps = snd(ps), i++) {
            fst(ps) = typePattern(line, fst(ps));
            bindTv(w + 2 * i - 1, typeIs, typeOff);
        }
        snd(alt) = typeRhs(snd(alt));
        bindTv(w + 2 * count, typeIs, typeOff);
        rest = mkOffset(0);
        restOff = w;
    } else {
        snd(alt) = typeRhs(snd(alt));
        rest = typeIs;
        restOff = typeOff;
    }
    if (!unify(rest, restOff, t, o)) {
        clearMarks();
        Type want = liftRank2(expected, o, m);
        args = revOnto(args, NIL);
        liftRank2Args(args, o, m);
        Type got = copyType(rest, restOff);
        for (List as = revOnto(args, NIL); as != NIL; as = snd(as)) got = ap(fst(as), got);
        Cell count = mkInt(k);
        Cell marked = pair(count, got);
        Type inferred = pair(TAG_RANK2, marked);
        typeErrorReport(line, subject, 0, context, inferred, want);
    }
    fst(knownAssumStack) = known;
    typeIs = whole;
    typeOff = o;
    leavePatternScope(line);
}

// One case alternative, its pattern against v and its right-hand side against v + 1.
void typeCaseAlt(int line, int v, Cell alt) {
    List known = fst(knownAssumStack);
    fst(alt) = enterPatternScope(fst(alt));
    fst(alt) = typePattern(line, fst(alt));
    unifyOr(line, fst(alt), 0, "case pattern", mkOffset(0), v);
    snd(alt) = typeRhs(snd(alt));
    unifyOr(line, rhsExpr(snd(alt)), 0, "case expression", mkOffset(0), v + 1);
    fst(knownAssumStack) = known;
    // The scope covers the pattern and the result: v -> v + 1.
    int w = newTyvars(2);
    bindTv(w, mkOffset(0), v);
    bindTv(w + 1, mkOffset(0), v + 1);
    typeIs = typeArrowAB;
    typeOff = w;
    leavePatternScope(line);
}

// ------------------------------------------------ qualifiers and do blocks

// The qualifiers in order, each scope covering those after it, then the final expression.
void typeQualifiers(int line, Type t, Cell node, List qualifiers) {
    checkNativeStack();
    if (qualifiers == NIL) {
        fst(node) = typeExpr(line, fst(node));
        return;
    }
    Cell q = fst(qualifiers);
    switch (whatIs(q)) {
        case TAG_GUARD_QUALIFIER:
            snd(q) = typeExpr(line, snd(q));
            unifyOr(line, snd(q), 0, "boolean qualifier", typeBool, 0);
            typeQualifiers(line, t, node, snd(qualifiers));
            break;
        case TAG_LET_QUALIFIER:
            enterBindingFrame();
            for (List gs = snd(q); gs != NIL; gs = snd(gs)) typeBindGroup(fst(gs));
            typeQualifiers(line, t, node, snd(qualifiers));
            leaveBindingFrame();
            break;
        case TAG_GENERATOR: {
            Cell gen = snd(q);   // (pattern, expression)
            int w = newTyvars(1);
            List known = fst(knownAssumStack);
            snd(gen) = typeExpr(line, snd(gen));
            unifyOr(line, snd(gen), 0, "generator", t, w);
            fst(gen) = enterPatternScope(fst(gen));
            fst(gen) = typePattern(line, fst(gen));
            unifyOr(line, fst(gen), 0, "generator", mkOffset(0), w);
            typeQualifiers(line, t, node, snd(qualifiers));
            fst(knownAssumStack) = known;
            leavePatternScope(line);
            break;
        }
        case TAG_DO_EXPRESSION: {
            int w = newTyvars(1);
            snd(q) = typeExpr(line, snd(q));
            if (!unify(typeIs, typeOff, t, w)) {
                int x = newTyvars(1);
                typeMismatch(line, snd(q), 0, "generator", t, x);
            }
            typeQualifiers(line, t, node, snd(qualifiers));
            break;
        }
        default: internal("typeQualifiers");
    }
}

// A MonadZero dictionary when a statement can fail (a guard or a refutable generator), else 0.
Cell monadClassFor(List qualifiers, int m) {
    for (; qualifiers != NIL; qualifiers = snd(qualifiers)) {
        Cell q = fst(qualifiers);
        bool needsZero = isTagged(q, TAG_GUARD_QUALIFIER) ||
                         (isTagged(q, TAG_GENERATOR) && !failFree(fst(snd(q))));
        if (needsZero) return newEvidence(predMonad0, m);
    }
    return 0;
}

// A do block over a fresh monad variable, its dictionaries recorded in the node for the translator.
void typeDoComp(int line, Cell e) {
    int q = newTyvars(2);
    int m = q + 1;
    tyvar(m).kind = kindStarStar;
    Cell mc = mkInt(m);
    Type stmt = ap(mc, mkOffset(0));
    Cell monad = newEvidence(predMonad, m);
    Cell node = snd(e);   // (final expression, statements)
    typeQualifiers(line, stmt, node, snd(node));
    unifyOr(line, fst(node), 0, "final generator", stmt, q);
    Cell zero = monadClassFor(snd(node), m);
    Cell dicts = pair(monad, zero);
    snd(e) = pair(dicts, node);
    typeIs = stmt;
    typeOff = q;
}

// ------------------------------------------------ field labels

// A construction by field labels: each value against its field's type (or scheme).
void typeConFields(int line, Cell e) {
    Cell c = snd(e);   // (constructor, field bindings)
    Name k = fst(c);
    instantiate(name(k).type);
    Type t = typeIs;
    int o = typeOff;
    int m = typeFree;
    for (List ps = predsAre; ps != NIL; ps = snd(ps)) newEvidence(fst(ps), o);
    if (isTagged(t, TAG_EXISTENTIAL)) t = snd(snd(t));
    if (isTagged(t, TAG_RANK2)) t = snd(snd(t));
    for (List fs = snd(c); fs != NIL; fs = snd(fs)) {
        Cell fb = fst(fs);   // (field, value)
        Name sel = isName(fst(fb)) ? fst(fb) : findName(static_cast<Text>(snd(fst(fb))));
        int pos = sfunPos(sel, k);
        Type at = t;
        for (int i = 1; i < pos; i++) at = snd(at);
        Type field = dropRank1(snd(fst(at)), o, m);
        if (isTagged(field, TAG_FORALL)) {
            snd(fb) = checkAnnotated(line, "value construction", snd(fb), field, o, m, true);
        } else {
            snd(fb) = typeExpr(line, snd(fb));
            unifyOr(line, snd(fb), e, "value construction", field, o);
        }
    }
    for (int i = 0; i < name(k).arity; i++) t = snd(t);
    typeIs = t;
    typeOff = o;
}

namespace {

// Instantiates constructor k's type, its context made outstanding evidence; the argument
// types follow in typeIs/typeOff.
void instantiateForUpdate(int line, Name k) {
    instantiate(name(k).type);
    int o = typeOff;
    Type t = typeIs;
    for (List ps = predsAre; ps != NIL; ps = snd(ps)) newEvidence(fst(ps), o);
    if (isTagged(t, TAG_EXISTENTIAL)) t = snd(snd(t));
    if (isTagged(t, TAG_RANK2))
        errorReport(line, "Sorry, record update syntax cannot currently be used for datatypes with polymorphic components");
    typeIs = t;
    typeOff = o;
}

}  // namespace

// An update by field labels: every constructor with the fields must agree, the updated
// fields' types may change, the others carry over from the old record.
void typeUpdFlds(int line, Cell e) {
    Cell body = snd(e);   // (record, (constructors, field bindings))
    List fields = snd(snd(body));
    int k = length(fields);
    int b = newTyvars(k + 2);
    int i = 0;
    for (List fs = fields; fs != NIL; fs = snd(fs), i++) {
        Cell fb = fst(fs);
        snd(fb) = typeExpr(line, snd(fb));
        bindTv(b + 2 + i, typeIs, typeOff);
    }
    clearMarks();
    markEnclosing();
    for (List ps = outstandingPreds; ps != NIL; ps = snd(ps)) markPred(fst(ps));
    markBtyvs();
    List schemes = NIL, last = NIL;
    for (i = 0; i < k; i++) {
        resetGenerics();
        Type copied = copyTyvar(b + 2 + i);
        Type sc = makeScheme(NIL, copied);
        appendLink(schemes, last, sc);
    }
    fst(body) = typeExpr(line, fst(body));
    bindTv(b, typeIs, typeOff);

    for (List cs = fst(snd(body)); cs != NIL; cs = snd(cs)) {
        Name con = fst(cs);
        instantiateForUpdate(line, con);
        Type oldT = typeIs;
        int oldO = typeOff;
        instantiateForUpdate(line, con);
        Type newT = typeIs;
        int newO = typeOff;
        for (int pos = 1; pos <= name(con).arity; pos++) {
            Type oldArg = snd(fst(oldT)), newArg = snd(fst(newT));
            Cell value = 0, sc = 0;
            List ss = schemes;
            for (List fs = fields; fs != NIL; fs = snd(fs), ss = snd(ss)) {
                Cell f = fst(fst(fs));
                Name sel = isName(f) ? f : findName(static_cast<Text>(snd(f)));
                if (sfunPos(sel, con) == pos) {
                    value = snd(fst(fs));
                    sc = fst(ss);
                }
            }
            if (value != 0) {
                instantiate(sc);
                if (!unify(typeIs, typeOff, newArg, newO)) typeMismatch(line, value, e, "update", newArg, newO);
            } else if (!unify(oldArg, oldO, newArg, newO)) {
                internal("typeUpdFlds");
            }
            oldT = snd(oldT);
            newT = snd(newT);
        }
        typeIs = oldT;
        typeOff = oldO;
        unifyOr(line, fst(body), e, "update", mkOffset(0), b);
        typeIs = newT;
        typeOff = newO;
        unifyOr(line, e, 0, "update", mkOffset(0), b + 1);
    }
    tyvarType(b + 1);
}
