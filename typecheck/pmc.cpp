// The pattern-matching compiler: variables to offsets, alternatives to decision trees, pattern bindings to selections.
#include "typecheck/pmc.h"

#include <string>

#include "runtime/nativeStack.h"
#include "runtime/primitives.h"
#include "runtime/text.h"
#include "toplevel/errors.h"
#include "toplevel/machdep.h"
#include "typecheck/translate.h"
#include "typecheck/wellKnown.h"

// ---------------------------------------------------------------- free-variable state

Cell freeOffsetLimit = MIN_OFFSET;
List freeOffsets = NIL;
List freeLocalFns = NIL;

// ---------------------------------------------------------------- shapes

// Row: ((patterns, offsets), (scope, right-hand side)).
static Cell& rowPats(Cell row) { return fst(fst(row)); }
static Cell& rowOffs(Cell row) { return snd(fst(row)); }
static Cell& rowScope(Cell row) { return fst(snd(row)); }
static Cell& rowRhs(Cell row) { return snd(snd(row)); }

static Cell freshVar() { return pair(TAG_VARID, static_cast<Cell>(inventText())); }

static bool isApplication(Cell c) { return whatIs(c) == WHAT_APPLICATION; }

// A (:) x rest node: an application whose function is (:) applied to one argument.
static bool isConsNode(Cell c) {
    return isApplication(c) && isApplication(fst(c)) && fst(fst(c)) == nameCons;
}

// A newtype constructor: the sole constructor whose definition is the identity.
static bool isNewtypeCon(Cell h) {
    return isName(h) && name(h).number == NUMBER_SOLE_CONSTRUCTOR && name(h).defn == nameId;
}

static bool isDataCon(Cell h) { return isTuple(h) || (isName(h) && isConstructorNumber(name(h).number)); }

// A numeric literal pattern as the type checker leaves it: a conversion member applied to a
// dictionary and the literal.
static bool isNumLiteralPat(Cell p) {
    if (!isApplication(p) || !isApplication(fst(p))) return false;
    Cell h = fst(fst(p));
    return h != 0 && (h == nameFromInt || h == nameFromInteger || h == nameFromDouble);
}

static bool isAdder(Cell c) { return whatIs(c) == TAG_ADDPAT; }

// The application node that holds argument i (from 1) of a spine with n arguments.
static Cell spineNode(Cell e, int n, int i) {
    for (int k = n; k > i; k--) e = fst(e);
    return e;
}

// The offset cell of count k; a count past the offset range cannot be compiled at all.
static Cell offsetCell(int k) {
    if (k > MAX_OFFSET - MIN_OFFSET) errorReport(0, "Compiled code too complex");
    return mkOffset(k);
}

// A variable binding with one alternative without parameters, prepended to bs.
static List prependBinding(Cell v, Cell rhs, List bs) {
    Cell alt = pair(NIL, rhs);
    Cell alts = cons(alt, NIL);
    Cell b = pair(v, alts);
    return cons(b, bs);
}

// Appends x to the chain whose open slot is hole (NIL: x starts the chain in result).
static void attach(Cell& result, Cell hole, Cell x) {
    if (hole == NIL) result = x; else snd(hole) = x;
}

// ---------------------------------------------------------------- terms

static void pmcLocalGroup(int co, List scope, Cell let);

// A variable becomes its offset, its local function's fresh variable, or a global name.
static Cell pmcVariable(List scope, Cell v) {
    Cell t = snd(v);
    for (List s = scope; s != NIL; s = snd(s)) {
        Cell entry = fst(s);
        if (snd(fst(entry)) != t) continue;
        Cell value = snd(entry);
        if (isOffset(value)) {
            if (value <= freeOffsetLimit && cellIsMember(value, freeOffsets) == NIL)
                freeOffsets = cons(value, freeOffsets);
            return value;
        }
        if (cellIsMember(value, freeLocalFns) == NIL) freeLocalFns = cons(value, freeLocalFns);
        return fst(value);
    }
    Name n = findName(static_cast<Text>(t));
    return n != 0 ? n : newName(static_cast<Text>(t));
}

// A new pair of both parts compiled.
static Cell pmcBoth(int co, List scope, Cell p) {
    Cell a = pmcTerm(co, scope, fst(p));
    Cell b = pmcTerm(co, scope, snd(p));
    return pair(a, b);
}

// A new conditional over the three compiled parts.
static Cell pmcThree(int co, List scope, Cell e) {
    Cell c = snd(e);   // (condition, (then, else))
    Cell cond = pmcTerm(co, scope, fst(c));
    Cell branches = pmcBoth(co, scope, snd(c));
    Cell parts = pair(cond, branches);
    return pair(TAG_IF, parts);
}

// An application; a chain (:) x1 ((:) x2 ...) is walked in a loop, so that a long list
// literal costs no native frame per element.
static Cell pmcApplication(int co, List scope, Cell e) {
    Cell result = NIL, hole = NIL;
    for (; isConsNode(e); e = snd(e)) {
        Cell x = pmcTerm(co, scope, snd(fst(e)));
        Cell head = ap(nameCons, x);
        Cell node = ap(head, NIL);
        attach(result, hole, node);
        hole = node;
    }
    Cell last = isApplication(e) ? pmcBoth(co, scope, e) : pmcTerm(co, scope, e);
    attach(result, hole, last);
    return result;
}

Cell pmcTerm(int co, List scope, Cell e) {
    checkNativeStack();
    switch (whatIs(e)) {
        case TAG_VARID:
        case TAG_VAROP:
        case TAG_DICT_VAR: return pmcVariable(scope, e);
        case TAG_LET: pmcLocalGroup(co, scope, e); return e;
        case TAG_STRING:
        case TAG_INT:
        case TAG_FLOAT:
        case TAG_BIG_POSITIVE:
        case TAG_BIG_NEGATIVE:
        case SPEC_BIG_ZERO:
        case TAG_ADDPAT:
        case WHAT_NAME:
        case WHAT_TUPLE:
        case WHAT_CHAR:
        case WHAT_EXT: return e;
        case TAG_IF: return pmcThree(co, scope, e);
        case TAG_GUARDED:
            for (List gs = snd(e); gs != NIL; gs = snd(gs)) fst(gs) = pmcBoth(co, scope, fst(gs));
            return e;
        case WHAT_APPLICATION: return pmcApplication(co, scope, e);
        default: internal("pmcTerm");
    }
}

// ---------------------------------------------------------------- local definitions

// Whether a compiled right-hand side can fail to give a value: guards, possibly under lets.
static bool mayFallThrough(Cell rhs) {
    while (isTagged(rhs, TAG_LET)) rhs = snd(snd(rhs));
    return isTagged(rhs, TAG_GUARDED);
}

// The right-hand sides of a list's elements compiled in turn, each one after the first taken
// (through TAG_FATBAR) only while the one before may fall through.
template <typename ScopeOf, typename RhsOf>
static Cell fallBackChain(int co, List elements, ScopeOf scopeOf, RhsOf rhsOf) {
    Cell result = NIL, hole = NIL;
    for (;;) {
        Cell e = fst(elements);
        Cell t = pmcTerm(co, scopeOf(e), rhsOf(e));
        elements = snd(elements);
        if (elements == NIL || !mayFallThrough(t)) {
            attach(result, hole, t);
            return result;
        }
        Cell choice = pair(t, NIL);
        Cell node = pair(TAG_FATBAR, choice);
        attach(result, hole, node);
        hole = choice;
    }
}

// The alternatives of a local value: the first one's right-hand side, falling back on the
// next ones only while a right-hand side may fall through.
static Cell pmcRhsChain(int co, List scope, List alts) {
    return fallBackChain(co, alts, [scope](Cell) { return scope; }, [](Cell alt) { return snd(alt); });
}

// Compiles a local function's alternatives with the enclosing frame's offsets counted as
// free; what it uses from further out is used by the enclosing function too. The entry
// (fresh variable, (arity, alternatives)) becomes (fresh variable, (arity, (free offsets,
// (free local functions, body)))).
static void pmcLocalFunction(int co, List scope, Cell entry) {
    Cell savedLimit = freeOffsetLimit;
    List savedOffsets = freeOffsets;
    List savedFns = freeLocalFns;
    int n = intOf(fst(snd(entry)));
    List rows = makeArgRows(co + 1, n, scope, snd(snd(entry)));
    freeOffsetLimit = mkOffset(co);
    freeOffsets = NIL;
    freeLocalFns = NIL;
    Cell body = compileMatch(co + n, rows);
    Cell used = pair(freeLocalFns, body);
    snd(snd(entry)) = pair(freeOffsets, used);   // the arity stays: lifting needs it
    for (List os = freeOffsets; os != NIL; os = snd(os))
        if (fst(os) <= savedLimit && cellIsMember(fst(os), savedOffsets) == NIL) savedOffsets = cons(fst(os), savedOffsets);
    for (List fs = freeLocalFns; fs != NIL; fs = snd(fs))
        if (cellIsMember(fst(fs), savedFns) == NIL) savedFns = cons(fst(fs), savedFns);
    freeOffsetLimit = savedLimit;
    freeOffsets = savedOffsets;
    freeLocalFns = savedFns;
}

// A let of one group: values take the next offsets, functions get entries for lifting;
// every definition of the group sees all the others.
static void pmcLocalGroup(int co, List scope, Cell let) {
    Cell local = snd(let);   // (bindings, body)
    List values = NIL, valuesLast = NIL, fns = NIL, fnsLast = NIL;
    for (List bs = fst(local); bs != NIL; bs = snd(bs)) {
        Cell b = fst(bs);   // (variable, alternatives)
        List alts = snd(b);
        int n = length(fst(fst(alts)));
        Cell value;
        if (n > 0) {
            Cell info = pair(mkInt(n), alts);
            Cell v = freshVar();
            value = pair(v, info);
            appendLink(fns, fnsLast, value);
        } else {
            appendLink(values, valuesLast, alts);
            value = offsetCell(++co);
        }
        Cell entry = pair(fst(b), value);
        scope = cons(entry, scope);
    }
    fst(local) = pair(values, fns);
    for (List vs = values; vs != NIL; vs = snd(vs)) fst(vs) = pmcRhsChain(co, scope, fst(vs));
    for (List fs = fns; fs != NIL; fs = snd(fs)) pmcLocalFunction(co, scope, fst(fs));
    snd(local) = pmcTerm(co, scope, snd(local));
    freeLocalFns = diffList(freeLocalFns, fns);
}

// ---------------------------------------------------------------- rows

List makeArgRows(int base, int n, List scope, List alternatives) {
    List offsets = NIL;
    for (int k = base; k < base + n; k++) offsets = cons(offsetCell(k), offsets);
    List rows = NIL, last = NIL;
    for (List as = alternatives; as != NIL; as = snd(as)) {
        Cell alt = fst(as);   // (parameters, right-hand side)
        Cell columns = pair(fst(alt), offsets);
        Cell rest = pair(scope, snd(alt));
        Cell row = pair(columns, rest);
        appendLink(rows, last, row);
    }
    return rows;
}

static void dropColumn(Cell row) {
    rowPats(row) = snd(rowPats(row));
    rowOffs(row) = snd(rowOffs(row));
}

static void bindInRow(Cell row, Cell v, Cell offset) {
    Cell entry = pair(v, offset);
    rowScope(row) = cons(entry, rowScope(row));
}

// The characters of a string literal as (:) chains of the shared cells; in the stored text a
// backslash pair is one backslash and a backslash before anything else is NUL.
static Cell stringToConses(Text t) {
    std::string chars;
    for (const char* s = textToStr(t); *s != '\0'; s++) {
        if (*s == '\\') {
            s++;
            chars += *s == '\\' ? '\\' : '\0';
            if (*s == '\0') break;
        } else {
            chars += *s;
        }
    }
    Cell chain = nameNil;
    for (std::size_t i = chars.size(); i-- > 0;) chain = ap(consChar(static_cast<unsigned char>(chars[i])), chain);
    return chain;
}

// Normalises a row: binds and drops leading columns that test nothing; true when none is left.
static bool emptyMatch(Cell row) {
    for (;;) {
        List pats = rowPats(row);
        if (pats == NIL) return true;
        Cell p = fst(pats);
        Cell g = fst(rowOffs(row));
        switch (whatIs(p)) {
            case TAG_VARID:
            case TAG_VAROP:
            case TAG_DICT_VAR:
                bindInRow(row, p, g);
                dropColumn(row);
                continue;
            case SPEC_WILDCARD: dropColumn(row); continue;
            case TAG_AS_PATTERN:
                bindInRow(row, fst(snd(p)), g);
                fst(pats) = snd(snd(p));
                continue;
            case TAG_LAZY_PATTERN: {
                // Its variables are selected from the value when first used; the match never fails here.
                Cell s = freshVar();
                List bs = expandPatternBinding(snd(p), s, NIL);
                Cell local = pair(bs, rowRhs(row));
                rowRhs(row) = pair(TAG_LET, local);
                bindInRow(row, s, g);
                dropColumn(row);
                continue;
            }
            case TAG_STRING: fst(pats) = stringToConses(static_cast<Text>(snd(p))); return false;
            case TAG_LIST: fst(pats) = listToConses(snd(p)); return false;
            case TAG_FIELD_CONSTRUCTION: {
                // A newtype value has no field of its own to test: N {} is `_`, N {f = q} is q.
                Cell c = snd(p);   // (constructor, field bindings)
                if (!isNewtypeCon(fst(c))) return false;
                if (snd(c) == NIL) dropColumn(row); else fst(pats) = snd(fst(snd(c)));
                continue;
            }
            case WHAT_NAME:
            case WHAT_TUPLE:
            case WHAT_CHAR: return false;
            case WHAT_APPLICATION:
                if (!isNewtypeCon(fst(p))) return false;
                fst(pats) = snd(p);
                continue;
            default: internal("emptyMatch");
        }
    }
}

// What the first column of a normalised row is tested against; dictionaries and evidence in
// it are translated in place.
static Cell firstDiscriminator(Cell row) {
    Cell p = fst(rowPats(row));
    switch (whatIs(p)) {
        case TAG_FIELD_CONSTRUCTION: return fst(snd(p));
        case WHAT_NAME:
        case WHAT_TUPLE:
        case WHAT_CHAR: return p;
        case WHAT_APPLICATION: {
            Cell h = getHead(p);
            if (isExt(h)) {
                Cell d = fst(fst(p));   // the label applied to its evidence
                snd(d) = translate(snd(d));
                return d;
            }
            if (isAdder(h)) {
                Cell d = fst(p);   // the adder applied to its dictionary
                snd(d) = translate(snd(d));
                return d;
            }
            if (isDataCon(h)) return h;
            Cell d = fst(p);   // a literal: the conversion applied to its dictionary, then the literal
            snd(d) = translate(snd(d));
            return p;
        }
        default: internal("emptyMatch");
    }
}

// A numeric discriminator: a literal test or an n+k test (applications not headed by a label).
static bool isNumDiscr(Cell d) {
    switch (whatIs(d)) {
        case WHAT_APPLICATION: return !isExt(fst(d));
        case WHAT_NAME:
        case WHAT_TUPLE:
        case WHAT_CHAR: return false;
        default: internal("isNumDiscr");
    }
}

static bool isLabelDiscr(Cell d) { return isApplication(d) && isExt(fst(d)); }
static bool sameLabelDiscr(Cell a, Cell b) { return fst(a) == fst(b); }

static bool isNumLiteral(Cell x) { return isInt(x) || isTagged(x, TAG_FLOAT) || isBignum(x); }

// Two big integers in their canonical form are equal exactly when sign and digits agree.
static bool bigEqual(Cell x, Cell y) {
    if (x == SPEC_BIG_ZERO || y == SPEC_BIG_ZERO) return x == y;
    if (fst(x) != fst(y)) return false;
    List xs = snd(x), ys = snd(y);
    for (; xs != NIL && ys != NIL; xs = snd(xs), ys = snd(ys))
        if (fst(xs) != fst(ys)) return false;
    return xs == ys;
}

// Whether two numeric tests are the same test; their dictionaries are not compared.
static bool eqNumDiscr(Cell a, Cell b) {
    bool aAdder = isAdder(fst(a)), bAdder = isAdder(fst(b));
    if (aAdder || bAdder) return aAdder && bAdder && snd(fst(a)) == snd(fst(b));
    Cell x = snd(a), y = snd(b);
    if (!isNumLiteral(x) || !isNumLiteral(y)) internal("eqNumDiscr");
    if (isInt(x) && isInt(y)) return intOf(x) == intOf(y);
    if (isTagged(x, TAG_FLOAT) && isTagged(y, TAG_FLOAT)) {
        float f = floatOf(x), g = floatOf(y);
        return !(f < g) && !(f > g);
    }
    if (isBignum(x) && isBignum(y)) return bigEqual(x, y);
    return false;   // literals of different kinds
}

int discrArity(Cell d) {
    switch (whatIs(d)) {
        case WHAT_NAME: return name(d).arity;
        case WHAT_TUPLE: return tupleOf(d);
        case WHAT_CHAR: return 0;
        case WHAT_APPLICATION:
            if (isExt(fst(d))) return 2;
            if (isAdder(fst(d))) return 1;
            return 0;
        default: internal("discrArity");
    }
}

// Replaces a row's first column by the columns of its sub-patterns, at offsets co + n down to
// co + 1: the last n arguments of the spine, or the fields of a construction by labels.
static void expandArguments(int co, int n, Cell row) {
    offsetCell(co + n);
    Cell p = fst(rowPats(row));
    List pats = snd(rowPats(row)), offs = snd(rowOffs(row));
    if (isTagged(p, TAG_FIELD_CONSTRUCTION)) {
        Name c = fst(snd(p));
        List newPats = NIL, newOffs = NIL;
        for (List fs = snd(snd(p)); fs != NIL; fs = snd(fs)) {
            Cell f = fst(fs);   // (selector, pattern)
            int position = sfunPos(fst(f), c);
            newPats = cons(snd(f), newPats);
            newOffs = cons(mkOffset(co + n - position + 1), newOffs);
        }
        pats = revOnto(newPats, pats);
        offs = revOnto(newOffs, offs);
    } else {
        Cell a = p;
        for (int i = 1; i <= n; i++, a = fst(a)) {
            pats = cons(snd(a), pats);
            offs = cons(mkOffset(co + i), offs);
        }
    }
    rowPats(row) = pats;
    rowOffs(row) = offs;
}

// Adds row to the group of discriminator d in groups ((discriminator, rows reversed), newest
// group first); returns the groups.
static List addToGroup(Cell d, Cell row, List groups) {
    for (List gs = groups; gs != NIL; gs = snd(gs))
        if (fst(fst(gs)) == d) {
            snd(fst(gs)) = cons(row, snd(fst(gs)));
            return groups;
        }
    Cell rows = cons(row, NIL);
    Cell group = pair(d, rows);
    return cons(group, groups);
}

// Rows without columns: each right-hand side in turn, the next one only while the one before
// may fall through.
static Cell joinRows(int co, List rows) { return fallBackChain(co, rows, rowScope, rowRhs); }

static Cell firstOffset(Cell row) { return fst(rowOffs(row)); }

// The run of rows that starts at rows, as one tree; *rest becomes the rows after the run.
static Cell compileRun(int co, List rows, List* rest) {
    Cell row = fst(rows);
    List more = snd(rows);
    List taken = cons(row, NIL), takenLast = taken;
    if (emptyMatch(row)) {
        for (; more != NIL && emptyMatch(fst(more)); more = snd(more)) appendLink(taken, takenLast, fst(more));
        *rest = more;
        return joinRows(co, taken);
    }
    Cell g = firstOffset(row);
    Cell d = firstDiscriminator(row);
    if (isNumDiscr(d) || isLabelDiscr(d)) {
        bool numeric = isNumDiscr(d);
        Cell compiled = pmcTerm(co, rowScope(row), d);
        for (; more != NIL; more = snd(more)) {
            Cell r = fst(more);
            if (emptyMatch(r) || firstOffset(r) != g) break;
            Cell d2 = firstDiscriminator(r);
            if (numeric ? !(isNumDiscr(d2) && eqNumDiscr(d, d2)) : !(isLabelDiscr(d2) && sameLabelDiscr(d, d2))) break;
            appendLink(taken, takenLast, r);
        }
        *rest = more;
        int n = discrArity(d);
        for (List rs = taken; rs != NIL; rs = snd(rs)) expandArguments(co, n, fst(rs));
        Cell sub = compileMatch(co + n, taken);
        Cell test = pair(compiled, sub);
        Cell node = pair(g, test);
        return pair(static_cast<Cell>(numeric ? TAG_NUMERIC_CASE : TAG_RECORD_CASE), node);
    }
    List groups = addToGroup(d, row, NIL);
    for (; more != NIL; more = snd(more)) {
        Cell r = fst(more);
        if (emptyMatch(r) || firstOffset(r) != g) break;
        Cell d2 = firstDiscriminator(r);
        if (isNumDiscr(d2)) break;
        groups = addToGroup(d2, r, groups);
    }
    *rest = more;
    // Each group (discriminator, rows) becomes the alternative (discriminator, sub-tree).
    groups = revOnto(groups, NIL);
    for (List gs = groups; gs != NIL; gs = snd(gs)) {
        Cell group = fst(gs);
        List grouped = revOnto(snd(group), NIL);
        snd(group) = grouped;
        int n = discrArity(fst(group));
        for (List rs = grouped; rs != NIL; rs = snd(rs)) expandArguments(co, n, fst(rs));
        snd(group) = compileMatch(co + n, grouped);
    }
    Cell node = pair(g, groups);
    return pair(TAG_CASE, node);
}

Cell compileMatch(int co, List rows) {
    checkNativeStack();
    assert(rows != NIL);
    Cell result = NIL, hole = NIL;
    for (;;) {
        List rest = NIL;
        Cell t = compileRun(co, rows, &rest);
        if (rest == NIL) {
            attach(result, hole, t);
            return result;
        }
        Cell choice = pair(t, NIL);
        Cell node = pair(TAG_FATBAR, choice);
        attach(result, hole, node);
        hole = choice;
        rows = rest;
    }
}

// ---------------------------------------------------------------- failure-free patterns

bool failFree(Cell p) {
    checkNativeStack();
    switch (whatIs(p)) {
        case TAG_VARID:
        case TAG_VAROP:
        case TAG_DICT_VAR:
        case SPEC_WILDCARD:
        case TAG_LAZY_PATTERN: return true;
        case TAG_AS_PATTERN: return failFree(snd(snd(p)));
        case TAG_FIELD_CONSTRUCTION: {
            Cell c = snd(p);   // (constructor, field bindings)
            if (!isName(fst(c)) || name(fst(c)).number != NUMBER_SOLE_CONSTRUCTOR) return false;
            for (List fs = snd(c); fs != NIL; fs = snd(fs))
                if (!failFree(snd(fst(fs)))) return false;
            return true;
        }
        case WHAT_NAME:
        case WHAT_TUPLE:
        case WHAT_APPLICATION: {
            Cell h = getHead(p);
            if (isExt(h)) return failFree(snd(fst(p))) && failFree(snd(p));
            bool sole = isTuple(h) || (isName(h) && name(h).number == NUMBER_SOLE_CONSTRUCTOR);
            if (!sole) return false;
            for (Cell a = p; isApplication(a); a = fst(a))
                if (!failFree(snd(a))) return false;
            return true;
        }
        default: return false;
    }
}

// ---------------------------------------------------------------- pattern bindings

static List remPat1(Cell p, Cell e, List bs);
static Cell refutePat(Cell p);
static Cell matchPat(Cell p);

// The skeleton of a list pattern: its elements' skeletons as a (:) chain ending in [], with
// the trailing elements that bind nothing left out.
static Cell listSkeleton(List elements) {
    List reversed = NIL;
    for (List es = elements; es != NIL; es = snd(es)) {
        Cell s = matchPat(fst(es));
        reversed = cons(s, reversed);
    }
    while (reversed != NIL && fst(reversed) == SPEC_WILDCARD) reversed = snd(reversed);
    Cell chain = nameNil;
    for (List rs = reversed; rs != NIL; rs = snd(rs)) {
        Cell head = ap(nameCons, fst(rs));
        chain = ap(head, chain);
    }
    return chain;
}

// The part of a pattern that binds variables, with `_` for every part that binds none.
static Cell matchPat(Cell p) {
    checkNativeStack();
    switch (whatIs(p)) {
        case TAG_VARID:
        case TAG_VAROP:
        case TAG_DICT_VAR: return p;
        case SPEC_WILDCARD:
        case TAG_STRING:
        case WHAT_CHAR:
        case WHAT_NAME:
        case WHAT_TUPLE: return SPEC_WILDCARD;
        case TAG_LIST: return listSkeleton(snd(p));
        case TAG_AS_PATTERN: {
            Cell q = matchPat(snd(snd(p)));
            if (q == SPEC_WILDCARD) return fst(snd(p));
            Cell as = pair(fst(snd(p)), q);
            return pair(TAG_AS_PATTERN, as);
        }
        case TAG_LAZY_PATTERN: {
            Cell q = matchPat(snd(p));
            if (q == SPEC_WILDCARD) return q;
            return pair(TAG_LAZY_PATTERN, q);
        }
        case TAG_FIELD_CONSTRUCTION: {
            List fields = NIL;
            bool binds = false;
            for (List fs = snd(snd(p)); fs != NIL; fs = snd(fs)) {
                Cell s = matchPat(snd(fst(fs)));
                if (s != SPEC_WILDCARD) binds = true;
                Cell f = pair(fst(fst(fs)), s);
                fields = cons(f, fields);
            }
            if (!binds) return SPEC_WILDCARD;
            fields = revOnto(fields, NIL);
            Cell c = pair(fst(snd(p)), fields);
            return pair(TAG_FIELD_CONSTRUCTION, c);
        }
        case WHAT_APPLICATION: {
            if (isNumLiteralPat(p)) return SPEC_WILDCARD;
            Cell h = getHead(p);
            int n = argCount;
            if (isAdder(h)) return p;
            if (isExt(h)) {
                Cell f = matchPat(snd(fst(p)));
                Cell r = matchPat(snd(p));
                if (f == SPEC_WILDCARD && r == SPEC_WILDCARD) return SPEC_WILDCARD;
                Cell withField = ap(fst(fst(p)), f);
                return ap(withField, r);
            }
            if (!isDataCon(h)) internal("matchPat");
            Cell skeleton = h;
            bool binds = false;
            for (int i = 1; i <= n; i++) {
                Cell s = matchPat(snd(spineNode(p, n, i)));
                if (s != SPEC_WILDCARD) binds = true;
                skeleton = ap(skeleton, s);
            }
            return binds ? skeleton : static_cast<Cell>(SPEC_WILDCARD);
        }
        default: internal("matchPat");
    }
}

// The spine of an application with every argument replaced by its refutation pattern.
static Cell refuteApplication(Cell p) {
    if (!isApplication(p)) return p;
    Cell f = refuteApplication(fst(p));
    Cell a = refutePat(snd(p));
    return ap(f, a);
}

// The pattern with every variable and lazy pattern replaced by `_`: it tests what p tests
// and binds nothing.
static Cell refutePat(Cell p) {
    checkNativeStack();
    switch (whatIs(p)) {
        case TAG_VARID:
        case TAG_VAROP:
        case TAG_DICT_VAR:
        case TAG_LAZY_PATTERN:
        case SPEC_WILDCARD: return SPEC_WILDCARD;
        case TAG_STRING:
        case WHAT_CHAR:
        case TAG_ADDPAT:
        case WHAT_NAME:
        case WHAT_TUPLE: return p;
        case TAG_LIST: {
            List reversed = NIL;
            for (List es = snd(p); es != NIL; es = snd(es)) {
                Cell r = refutePat(fst(es));
                reversed = cons(r, reversed);
            }
            Cell chain = nameNil;
            for (List rs = reversed; rs != NIL; rs = snd(rs)) {
                Cell head = ap(nameCons, fst(rs));
                chain = ap(head, chain);
            }
            return chain;
        }
        case TAG_AS_PATTERN: return refutePat(snd(snd(p)));
        case TAG_FIELD_CONSTRUCTION: {
            List fields = NIL;
            for (List fs = snd(snd(p)); fs != NIL; fs = snd(fs)) {
                Cell r = refutePat(snd(fst(fs)));
                Cell f = pair(fst(fst(fs)), r);
                fields = cons(f, fields);
            }
            fields = revOnto(fields, NIL);
            Cell c = pair(fst(snd(p)), fields);
            return pair(TAG_FIELD_CONSTRUCTION, c);
        }
        case WHAT_APPLICATION: {
            if (isNumLiteralPat(p)) return p;
            Cell h = getHead(p);
            if (isAdder(h)) return ap(fst(p), SPEC_WILDCARD);
            if (isExt(h)) {
                Cell f = refutePat(snd(fst(p)));
                Cell r = refutePat(snd(p));
                Cell withField = ap(fst(fst(p)), f);
                return ap(withField, r);
            }
            return refuteApplication(p);
        }
        default: internal("refutePat");
    }
}

// e itself when it is a variable or a name; otherwise a fresh variable bound to e in *bs.
static Cell sharedValue(Cell e, List* bs) {
    if (isVar(e) || isName(e)) return e;
    Cell s = freshVar();
    *bs = prependBinding(s, e, *bs);
    return s;
}

// Prepends to bs the bindings that select the variables of skeleton p from e.
static List remPat1(Cell p, Cell e, List bs) {
    checkNativeStack();
    switch (whatIs(p)) {
        case TAG_VARID:
        case TAG_VAROP:
        case TAG_DICT_VAR: return prependBinding(p, e, bs);
        case SPEC_WILDCARD:
        case TAG_STRING:
        case WHAT_CHAR:
        case WHAT_NAME:
        case WHAT_TUPLE: return bs;
        case TAG_AS_PATTERN: {
            Cell v = fst(snd(p));
            bs = prependBinding(v, e, bs);
            return remPat1(snd(snd(p)), v, bs);
        }
        case TAG_LAZY_PATTERN: {
            Cell s = sharedValue(e, &bs);
            return expandPatternBinding(snd(p), s, bs);
        }
        case TAG_FIELD_CONSTRUCTION: {
            // The constructor applied to `_` everywhere but at the fields' positions.
            Name c = fst(snd(p));
            int n = name(c).arity;
            Cell spine = c;
            for (int i = 1; i <= n; i++) spine = ap(spine, SPEC_WILDCARD);
            for (List fs = snd(snd(p)); fs != NIL; fs = snd(fs))
                snd(spineNode(spine, n, sfunPos(fst(fst(fs)), c))) = snd(fst(fs));
            return remPat1(spine, e, bs);
        }
        case WHAT_APPLICATION: {
            Cell h = getHead(p);
            int n = argCount;
            if (isAdder(h)) {
                // n+k: n is the value minus k; the dictionary is translated like any evidence.
                Cell d = fst(p);
                snd(d) = translate(snd(d));
                Cell sub = ap(namePmSub, snd(d));
                sub = ap(sub, mkInt(static_cast<Int>(snd(h))));
                sub = ap(sub, e);
                return remPat1(snd(p), sub, bs);
            }
            if (isExt(h)) {
                Cell l = fst(fst(p));   // the label applied to its evidence
                snd(l) = translate(snd(l));
                Cell q = freshVar();
                Cell brk = ap(nameRecBrk, snd(l));
                brk = ap(brk, e);
                bs = prependBinding(q, brk, bs);
                Cell field = ap(nameFst, q);
                bs = remPat1(snd(fst(p)), field, bs);
                Cell rest = ap(nameSnd, q);
                return remPat1(snd(p), rest, bs);
            }
            if (isNewtypeCon(h)) return remPat1(snd(p), e, bs);
            if (!isDataCon(h)) internal("remPat1");
            Cell s = sharedValue(e, &bs);
            for (int i = 1; i <= n; i++) {
                Cell sel = ap(nameSel, h);
                sel = ap(sel, s);
                sel = ap(sel, mkInt(i));
                bs = remPat1(snd(spineNode(p, n, i)), sel, bs);
            }
            return bs;
        }
        default: internal("remPat1");
    }
}

List expandPatternBinding(Cell p, Cell e, List bindings) {
    checkNativeStack();
    if (failFree(p)) return remPat1(matchPat(p), e, bindings);
    // v = let f (x@p') = x in f e, with p' the refutation of p: demanding v matches e against
    // p without binding anything, and fails when it does not match.
    Cell f = freshVar();
    Cell x = freshVar();
    Cell refuted = refutePat(p);
    Cell as = pair(x, refuted);
    Cell asPat = pair(TAG_AS_PATTERN, as);
    Cell params = cons(asPat, NIL);
    Cell alt = pair(params, x);
    Cell alts = cons(alt, NIL);
    Cell check = pair(f, alts);
    Cell v = x;
    if (isTagged(e, TAG_GUARDED)) {
        bindings = prependBinding(v, e, bindings);
        e = v;
        v = freshVar();
    }
    if (isTagged(p, TAG_AS_PATTERN)) {
        v = fst(snd(p));
        p = snd(snd(p));
    }
    Cell group = cons(check, NIL);
    Cell body = ap(f, e);
    Cell local = pair(group, body);
    Cell let = pair(TAG_LET, local);
    bindings = prependBinding(v, let, bindings);
    return remPat1(matchPat(p), v, bindings);
}
