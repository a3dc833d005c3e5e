// Derived bindings: the member definitions of the derived instances of Eq, Ord, Enum, Ix, Show, Read and Bounded.
//
// Each generator builds ordinary expression trees over the prelude's members and the
// primitives module's names, in the shape eqnsToBindings gives written definitions, so the
// generated code goes through dependency analysis and type checking like any other.
#include "frontend/derivedBindings.h"

#include <cstring>
#include <string>

#include "frontend/typeDecls.h"
#include "runtime/primitives.h"
#include "runtime/text.h"
#include "toplevel/errors.h"
#include "runtime/codeStore.h"
#include "typecheck/wellKnown.h"

List derivedVarList = NIL;
int derivedVarCount = 0;

namespace {

// ------------------------------------------------ building blocks

Cell freshVar() { return pair(TAG_VARID, inventText()); }

// The shared variables, at least n of them; callers take from the front.
List derivedVars(int n) {
    while (derivedVarCount < n) {
        Cell v = freshVar();
        derivedVarList = cons(v, derivedVarList);
        derivedVarCount++;
    }
    return derivedVarList;
}

Cell ap2(Cell f, Cell a, Cell b) {
    Cell fa = ap(f, a);
    return ap(fa, b);
}

Cell ap3(Cell f, Cell a, Cell b, Cell c) {
    Cell fab = ap2(f, a, b);
    return ap(fab, c);
}

// A string literal of text s, stored as the lexer stores literals (each backslash doubled).
Cell stringLiteral(const char* s) {
    std::string stored;
    for (; *s != '\0'; s++) {
        if (*s == '\\') stored += '\\';
        stored += *s;
    }
    return pair(TAG_STRING, static_cast<Cell>(findText(stored.c_str())));
}

Cell mkDerivedBinding(const char* member, List alts) {
    Text t = findText(member);
    Cell v = pair(defaultSyntax(t) != 0 ? TAG_VAROP : TAG_VARID, t);
    Cell body = pair(NIL, alts);
    return pair(v, body);
}

Cell alternative(int line, List args, Cell e) {
    Cell l = mkInt(line);
    Cell rhs = pair(l, e);
    return pair(args, rhs);
}

List singleAlt(int line, Cell e) {
    Cell a = alternative(line, NIL, e);
    return cons(a, NIL);
}

// Adds a binding of one alternative without arguments in front of bs.
List addSingle(const char* member, int line, Cell e, List bs) {
    List alts = singleAlt(line, e);
    Cell b = mkDerivedBinding(member, alts);
    return cons(b, bs);
}

// c applied to n variables from vs on; vs is left past them.
Cell applyToVars(Cell c, int n, List& vs) {
    Cell p = c;
    for (int k = 0; k < n; k++, vs = snd(vs)) p = ap(p, fst(vs));
    return p;
}

// Two patterns, c applied to n distinct variables each.
List conPatterns(Cell c, int n) {
    List vs = derivedVars(2 * n);
    Cell p = applyToVars(c, n, vs);
    Cell q = applyToVars(c, n, vs);
    Cell rest = cons(q, NIL);
    return cons(p, rest);
}

// ------------------------------------------------ constructors of a type

bool isTupleType(Cell t) { return isTuple(t); }

int lineOf(Cell t) { return isTupleType(t) ? 0 : tycon(t).line; }

int conArity(Cell c) { return isTuple(c) ? tupleOf(c) : name(c).arity; }

// The constructors of t (past a context wrapper and before the selectors); the tuple
// constructor for a tuple type.
List constructorsOf(Cell t) {
    if (isTupleType(t)) return cons(t, NIL);
    Cell defn = tycon(t).defn;
    if (isTagged(defn, TAG_QUALIFIED_TYPE)) defn = snd(snd(defn));
    List cs = NIL;
    Cell last = NIL;
    for (; defn != NIL && isName(fst(defn)) && isConstructorNumber(name(fst(defn)).number); defn = snd(defn))
        appendLink(cs, last, fst(defn));
    return cs;
}

bool hasSoleConstructor(Cell t, List cs) {
    return !isTupleType(t) && cs != NIL && name(fst(cs)).number == NUMBER_SOLE_CONSTRUCTOR;
}

// True for a data type or newtype whose constructors all have arity 0; the enumeration
// primitives then need its constructor table in the code store.
bool isEnumType(Cell t) {
    if (isTupleType(t)) return false;
    if (tycon(t).what != TYCON_DATATYPE && tycon(t).what != TYCON_NEWTYPE) return false;
    for (List cs = constructorsOf(t); cs != NIL; cs = snd(cs))
        if (name(fst(cs)).arity != 0) return false;
    addCfunTable(t);
    return true;
}

// ------------------------------------------------ Eq and Ord

Cell eqAlt(int line, List pats) {
    Cell p = fst(pats);
    Cell q = fst(snd(pats));
    int n = numArgs(p);
    Cell body = nameTrue;
    for (int k = n - 1; k >= 0; k--) {
        Cell test = ap2(nameEq, nthArg(k, p), nthArg(k, q));
        body = k == n - 1 ? test : ap2(nameAnd, test, body);
    }
    return alternative(line, pats, body);
}

Cell ordAlt(int line, List pats) {
    Cell p = fst(pats);
    Cell q = fst(snd(pats));
    int n = numArgs(p);
    Cell body = nameEQ;
    for (int k = n - 1; k >= 0; k--)
        body = k == n - 1 ? ap2(nameCompare, nthArg(k, p), nthArg(k, q)) : ap3(nameCompAux, nthArg(k, p), nthArg(k, q), body);
    return alternative(line, pats, body);
}

// The alternatives of f for every constructor of t, in order.
List perConstructor(Cell t, Cell (*f)(int, List)) {
    int line = lineOf(t);
    List alts = NIL;
    for (List cs = constructorsOf(t); cs != NIL; cs = snd(cs)) {
        List pats = conPatterns(fst(cs), conArity(fst(cs)));
        Cell a = f(line, pats);
        alts = cons(a, alts);
    }
    return alts;   // last constructor first
}

// ------------------------------------------------ Ix

Cell pairOf(Cell a, Cell b) { return ap2(mkTuple(2), a, b); }

// The bounds (lk, uk) of field k of the patterns l and u.
Cell fieldBounds(Cell l, Cell u, int k) { return pairOf(nthArg(k, l), nthArg(k, u)); }

// The three patterns c l1 .. ln, c u1 .. un and c i1 .. in over 3n shared variables.
void ixPatterns(Cell c, int n, Cell& l, Cell& u, Cell& i) {
    List vs = derivedVars(3 * n);
    l = u = i = c;
    for (int k = 0; k < n; k++) {
        l = ap(l, fst(vs));
        vs = snd(vs);
        u = ap(u, fst(vs));
        vs = snd(vs);
        i = ap(i, fst(vs));
        vs = snd(vs);
    }
}

Cell ixRange(int line, Cell l, Cell u, Cell i) {
    int n = numArgs(i);
    List quals = NIL;
    for (int k = n - 1; k >= 0; k--) {
        Cell bounds = fieldBounds(l, u, k);
        Cell gen = ap(nameRange, bounds);
        Cell g = pair(nthArg(k, i), gen);
        Cell q = pair(TAG_GENERATOR, g);
        quals = cons(q, quals);
    }
    Cell body = pair(i, quals);
    Cell comp = pair(TAG_COMPREHENSION, body);
    Cell b = pairOf(l, u);
    Cell args = cons(b, NIL);
    Cell a = alternative(line, args, comp);
    List alts = cons(a, NIL);
    return mkDerivedBinding("range", alts);
}

Cell ixIndex(int line, Cell l, Cell u, Cell i) {
    int n = numArgs(i);
    Cell bounds = fieldBounds(l, u, 0);
    Cell acc = ap2(nameIndex, bounds, nthArg(0, i));
    for (int k = 1; k < n; k++) {
        bounds = fieldBounds(l, u, k);
        Cell size = ap(nameRangeSize, bounds);
        Cell scaled = ap2(nameMult, size, acc);
        bounds = fieldBounds(l, u, k);
        Cell here = ap2(nameIndex, bounds, nthArg(k, i));
        acc = ap2(namePlus, here, scaled);
    }
    Cell b = pairOf(l, u);
    Cell rest = cons(i, NIL);
    Cell args = cons(b, rest);
    Cell a = alternative(line, args, acc);
    List alts = cons(a, NIL);
    return mkDerivedBinding("index", alts);
}

Cell ixInRange(int line, Cell l, Cell u, Cell i) {
    int n = numArgs(i);
    Cell body = NIL;
    for (int k = n - 1; k >= 0; k--) {
        Cell bounds = fieldBounds(l, u, k);
        Cell test = ap2(nameInRange, bounds, nthArg(k, i));
        body = k == n - 1 ? test : ap2(nameAnd, test, body);
    }
    Cell b = pairOf(l, u);
    Cell rest = cons(i, NIL);
    Cell args = cons(b, rest);
    Cell a = alternative(line, args, body);
    List alts = cons(a, NIL);
    return mkDerivedBinding("inRange", alts);
}

// The Ix bindings of a product type (constructor c of n fields); each gets patterns of its own.
List ixProduct(int line, Cell c, int n) {
    Cell l, u, i;
    ixPatterns(c, n, l, u, i);
    Cell inRange = ixInRange(line, l, u, i);
    List bs = cons(inRange, NIL);
    ixPatterns(c, n, l, u, i);
    Cell index = ixIndex(line, l, u, i);
    bs = cons(index, bs);
    ixPatterns(c, n, l, u, i);
    Cell range = ixRange(line, l, u, i);
    return cons(range, bs);
}

// ------------------------------------------------ Show

// The parts of a shown text, last part first, composed with (.) nested to the right.
Cell composeParts(List parts) {
    Cell acc = fst(parts);
    for (parts = snd(parts); parts != NIL; parts = snd(parts)) acc = ap2(nameComp, fst(parts), acc);
    return acc;
}

void addPart(List& parts, Cell part) { parts = cons(part, parts); }
void addChar(List& parts, int c) { addPart(parts, consChar(c)); }
void addString(List& parts, const char* s) {
    Cell lit = stringLiteral(s);
    Cell part = ap(nameApp, lit);
    addPart(parts, part);
}
void addShows(List& parts, int prec, Cell x) {
    Cell p = mkInt(prec);
    Cell part = ap2(nameShowsPrec, p, x);
    addPart(parts, part);
}

// The field labels of c when it was declared with them; the entry serves one derivation.
List takeLabels(Cell c) {
    for (List ls = labelledConstrs; ls != NIL; ls = snd(ls))
        if (fst(fst(ls)) == c) {
            List labels = snd(fst(ls));
            snd(fst(ls)) = NIL;
            return labels;
        }
    return NIL;
}

// showParen (limit <= d) body.
Cell parenthesised(int limit, Cell d, Cell body) {
    Cell l = mkInt(limit);
    Cell test = ap2(nameLe, l, d);
    return ap2(nameShowParen, test, body);
}

Cell showBody(Cell d, Cell pattern) {
    Cell c = getHead(pattern);
    int n = numArgs(pattern);
    List parts = NIL;
    if (isTuple(c)) {
        addChar(parts, '(');
        for (int k = 0; k < n; k++) {
            if (k > 0) addChar(parts, ',');
            addShows(parts, 0, nthArg(k, pattern));
        }
        addChar(parts, ')');
        return composeParts(parts);
    }
    const char* text = textToStr(name(c).text);
    List labels = takeLabels(c);
    if (labels != NIL) {
        addString(parts, text);
        addChar(parts, '{');
        int k = 0;
        for (; labels != NIL; labels = snd(labels), k++) {
            if (k > 0) addChar(parts, ',');
            Cell label = stringLiteral(textToStr(static_cast<Text>(snd(fst(labels)))));
            Cell part = ap2(nameShowField, label, nthArg(k, pattern));
            addPart(parts, part);
        }
        addChar(parts, '}');
        return composeParts(parts);
    }
    if (n == 0) {
        addString(parts, text);
        return composeParts(parts);
    }
    int fixity = syntaxOf(name(c).text);
    if (n == 2 && assocOf(fixity) != 0) {
        int p = precOf(fixity);
        int lp = assocOf(fixity) == ASSOC_LEFT ? p : p + 1;
        int rp = assocOf(fixity) == ASSOC_RIGHT ? p : p + 1;
        addShows(parts, lp, nthArg(0, pattern));
        addChar(parts, ' ');
        bool symbol = defaultSyntax(name(c).text) != 0;
        if (!symbol) addChar(parts, '`');
        addString(parts, text);
        if (!symbol) addChar(parts, '`');
        addChar(parts, ' ');
        addShows(parts, rp, nthArg(1, pattern));
        Cell body = composeParts(parts);
        return parenthesised(p + 1, d, body);
    }
    addString(parts, text);
    for (int k = 0; k < n; k++) {
        addChar(parts, ' ');
        addShows(parts, 10, nthArg(k, pattern));
    }
    Cell body = composeParts(parts);
    return parenthesised(10, d, body);
}

Cell showAlt(int line, Cell c, int n) {
    List vs = derivedVars(n + 1);
    Cell d = fst(vs);
    vs = snd(vs);
    Cell pattern = applyToVars(c, n, vs);
    Cell body = showBody(d, pattern);
    Cell rest = cons(pattern, NIL);
    Cell args = cons(d, rest);
    return alternative(line, args, body);
}

// ------------------------------------------------ Bounded

List boundedProduct(int line, Cell c, int n) {
    Cell lo = c, hi = c;
    for (int k = 0; k < n; k++) {
        lo = ap(lo, nameMinBnd);
        hi = ap(hi, nameMaxBnd);
    }
    List bs = addSingle("maxBound", line, hi, NIL);
    return addSingle("minBound", line, lo, bs);
}

}  // namespace

// ------------------------------------------------ the generators

List deriveEq(Cell t) {
    List alts = perConstructor(t, eqAlt);
    if (alts != NIL && snd(alts) != NIL) {
        Cell rest = cons(SPEC_WILDCARD, NIL);
        Cell args = cons(SPEC_WILDCARD, rest);
        Cell a = alternative(lineOf(t), args, nameFalse);
        alts = cons(a, alts);
    }
    alts = revOnto(alts, NIL);
    Cell b = mkDerivedBinding("==", alts);
    return cons(b, NIL);
}

List deriveOrd(Cell t) {
    int line = lineOf(t);
    List alts;
    if (isEnumType(t)) {
        alts = singleAlt(line, nameConCmp);
    } else {
        alts = perConstructor(t, ordAlt);
        if (alts != NIL && snd(alts) != NIL) {
            Cell x = freshVar();
            Cell y = freshVar();
            Cell body = ap2(nameConCmp, x, y);
            Cell rest = cons(y, NIL);
            Cell args = cons(x, rest);
            Cell a = alternative(line, args, body);
            alts = cons(a, alts);
        }
        alts = revOnto(alts, NIL);
    }
    Cell b = mkDerivedBinding("compare", alts);
    return cons(b, NIL);
}

List deriveEnum(Cell t) {
    int line = lineOf(t);
    if (!isEnumType(t)) errorReport(line, "Can only derive instances of Enum for enumeration types");
    List cs = constructorsOf(t);
    List bs = addSingle("enumFromThen", line, nameEnFrTh, NIL);
    bs = addSingle("enumFromTo", line, nameEnFrTo, bs);
    bs = addSingle("enumFrom", line, nameEnFrom, bs);
    bs = addSingle("fromEnum", line, nameEnFrEn, bs);
    Cell to = ap(nameEnToEn, fst(cs));
    return addSingle("toEnum", line, to, bs);
}

List deriveIx(Cell t) {
    int line = lineOf(t);
    if (isEnumType(t)) {
        List bs = addSingle("inRange", line, nameEnInRng, NIL);
        bs = addSingle("index", line, nameEnIndex, bs);
        return addSingle("range", line, nameEnRange, bs);
    }
    if (isTupleType(t)) return ixProduct(0, t, tupleOf(t));
    List cs = constructorsOf(t);
    if (!hasSoleConstructor(t, cs)) errorReport(line, "Can only derive instances of Ix for enumeration or product types");
    return ixProduct(line, fst(cs), name(fst(cs)).arity);
}

List deriveShow(Cell t) {
    int line = lineOf(t);
    List alts = NIL;
    for (List cs = constructorsOf(t); cs != NIL; cs = snd(cs)) {
        Cell a = showAlt(line, fst(cs), conArity(fst(cs)));
        alts = cons(a, alts);
    }
    alts = revOnto(alts, NIL);
    Cell b = mkDerivedBinding("showsPrec", alts);
    return cons(b, NIL);
}

List deriveRead(Cell) { return NIL; }

List deriveBounded(Cell t) {
    int line = lineOf(t);
    if (isEnumType(t)) {
        List cs = constructorsOf(t);
        Cell last = fst(cs);
        for (; cs != NIL; cs = snd(cs)) last = fst(cs);
        List bs = addSingle("maxBound", line, last, NIL);
        return addSingle("minBound", line, fst(constructorsOf(t)), bs);
    }
    if (isTupleType(t)) return boundedProduct(0, t, tupleOf(t));
    List cs = constructorsOf(t);
    if (!hasSoleConstructor(t, cs))
        errorReport(line, "Can only derive instances of Bounded for enumeration and product types");
    return boundedProduct(line, fst(cs), name(fst(cs)).arity);
}
