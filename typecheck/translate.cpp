// The translator: checked expressions and bindings rewritten into the compiler's core forms.
#include "typecheck/translate.h"

#include "runtime/nativeStack.h"
#include "runtime/primitives.h"
#include "runtime/text.h"
#include "toplevel/errors.h"
#include "typecheck/knownInstances.h"
#include "typecheck/pmc.h"
#include "typecheck/wellKnown.h"

// Every routine here runs while the compiler scans the native stack (consGC), so cells held in
// locals across an allocation are kept.

// ---------------------------------------------------------------- small helpers

static Cell freshVar() { return pair(TAG_VARID, static_cast<Cell>(inventText())); }

static Cell mkLet(Cell bindings, Cell body) { return pair(TAG_LET, pair(bindings, body)); }

// A let of one binding: v defined by the alternatives, around body.
static Cell letOne(Cell v, List alternatives, Cell body) {
    Cell binding = pair(v, alternatives);
    Cell bindings = cons(binding, NIL);
    return mkLet(bindings, body);
}

// An alternative of one parameter pattern.
static Cell oneParamAlt(Cell pattern, Cell rhs) {
    Cell params = cons(pattern, NIL);
    return pair(params, rhs);
}

static bool isLoneMember(Cell f) { return isName(f) && name(f).number == NUMBER_MEMBER; }

static Cell translateName(Name n);

// A class member applied to its dictionary, as translate would leave it: a member of a
// one-slot class is its dictionary itself, and a member that a constant dictionary binds to
// a known name is that name.
static Cell memberOf(Name member, Cell dict) {
    if (isLoneMember(member)) return dict;
    Cell known = knownMember(member, dict);
    return known != NIL ? translateName(known) : ap(member, dict);
}

// The selector of a field binding (selector, expression): a name, or a variable naming it.
static Name fieldSelector(Cell binding) {
    Cell s = fst(binding);
    return isName(s) ? s : findName(static_cast<Text>(snd(s)));
}

// The translation of a name: otherwise is True; a constructor is its implementation (itself,
// id for a newtype, or the wrapper of a constructor with strict fields).
static Cell translateName(Name n) {
    if (n == nameOtherwise) return nameTrue;
    if (!isConstructorNumber(name(n).number)) return n;
    Cell d = name(n).defn;
    if (isName(d)) return d;
    if (isPair(d)) return snd(d);   // (strict positions, wrapper)
    return n;
}

// ---------------------------------------------------------------- in-place steps

static void translateBoth(Cell p) {
    fst(p) = translate(fst(p));
    snd(p) = translate(snd(p));
}

// The three parts of a conditional (condition, (then, else)).
static void translateThree(Cell c) {
    fst(c) = translate(fst(c));
    translateBoth(snd(c));
}

static void translateAltRhs(Cell alt) { snd(alt) = translateRhs(snd(alt)); }

// A case alternative (pattern, rhs) becomes the alternative ([pattern], rhs').
static void translateCaseAlt(Cell alt) {
    fst(alt) = cons(fst(alt), NIL);
    translateAltRhs(alt);
}

// ---------------------------------------------------------------- right-hand sides

Cell translateRhs(Cell rhs) {
    checkNativeStack();
    switch (whatIs(rhs)) {
        case TAG_LET:
            snd(snd(rhs)) = translateRhs(snd(snd(rhs)));
            return splitLetrecGroups(rhs);
        case TAG_GUARDED:
            for (List gs = snd(rhs); gs != NIL; gs = snd(gs)) fst(gs) = snd(fst(gs));   // drop the line
            for (List gs = snd(rhs); gs != NIL; gs = snd(gs)) translateBoth(fst(gs));
            return rhs;
        default: return translate(snd(rhs));   // (line, expression)
    }
}

// ---------------------------------------------------------------- bindings

List translateBindings(List bindings) {
    List result = NIL;
    for (List bs = bindings; bs != NIL; bs = snd(bs)) {
        Cell b = fst(bs);
        if (isVar(fst(b))) {   // (variable, alternatives)
            for (List alts = snd(b); alts != NIL; alts = snd(alts)) translateAltRhs(fst(alts));
            result = cons(b, result);
        } else {   // (variables, (pattern, rhs))
            Cell rhs = translateRhs(snd(snd(b)));
            snd(snd(b)) = rhs;
            result = expandPatternBinding(fst(snd(b)), rhs, result);
        }
    }
    return result;
}

// Groups g1 .. gn around a translated body become let g1 in (let g2 in ... (let gn in body)),
// every group translated in place; with no groups the result is the body.
Cell splitLetrecGroups(Cell let) {
    Cell body = snd(snd(let));
    List groups = fst(snd(let));
    if (groups == NIL) return body;
    for (List gs = groups; gs != NIL; gs = snd(gs)) fst(gs) = translateBindings(fst(gs));
    fst(snd(let)) = fst(groups);
    Cell node = let;
    for (List gs = snd(groups); gs != NIL; gs = snd(gs)) {
        Cell inner = mkLet(fst(gs), body);
        snd(snd(node)) = inner;
        node = inner;
    }
    return let;
}

// ---------------------------------------------------------------- list literals

// Built front to back, each link's tail filled in by the next, so no frame or reversed copy
// is needed per element.
Cell listToConses(List elements) {
    Cell first = nameNil;
    Cell last = NIL;
    for (List xs = elements; xs != NIL; xs = snd(xs)) {
        Cell head = ap(nameCons, fst(xs));
        Cell link = ap(head, nameNil);
        if (last == NIL) first = link;
        else snd(last) = link;
        last = link;
    }
    return first;
}

// ---------------------------------------------------------------- comprehensions

// The qualifiers of a comprehension over the translated head e, ending in the tail t.
static Cell translateComprehension(Cell e, List qualifiers, Cell t) {
    checkNativeStack();
    if (qualifiers == NIL) {
        Cell head = ap(nameCons, e);
        return ap(head, t);
    }
    Cell q = fst(qualifiers);
    List rest = snd(qualifiers);
    switch (whatIs(q)) {
        case TAG_GUARD_QUALIFIER: {
            Cell g = translate(snd(q));
            Cell r = translateComprehension(e, rest, t);
            Cell branches = pair(r, t);
            Cell c = pair(g, branches);
            return pair(TAG_IF, c);
        }
        case TAG_LET_QUALIFIER: {
            Cell r = translateComprehension(e, rest, t);
            return splitLetrecGroups(mkLet(snd(q), r));
        }
        case TAG_GENERATOR: {
            Cell p = fst(snd(q));
            Cell f = freshVar();
            Cell x = freshVar();
            Cell fx = ap(f, x);
            Cell r = translateComprehension(e, rest, fx);
            List alts = NIL;
            if (!failFree(p)) {
                Cell skip = ap(nameCons, SPEC_WILDCARD);
                skip = ap(skip, x);
                Cell again = ap(f, x);
                alts = cons(oneParamAlt(skip, again), alts);
            }
            Cell match = ap(nameCons, p);
            match = ap(match, x);
            Cell taken = oneParamAlt(match, r);
            alts = cons(taken, alts);
            Cell empty = oneParamAlt(nameNil, t);
            alts = cons(empty, alts);
            Cell l = translate(snd(snd(q)));
            Cell body = ap(f, l);
            return letOne(f, alts, body);
        }
        default: internal("translate");
    }
}

// ---------------------------------------------------------------- do blocks

// The statements of a do block over the Monad dictionary m and the MonadZero dictionary z
// (or 0), ending in the translated final expression e.
static Cell translateDoBlock(Cell m, Cell z, Cell e, List statements) {
    checkNativeStack();
    if (statements == NIL) return e;
    Cell s = fst(statements);
    List rest = snd(statements);
    switch (whatIs(s)) {
        case TAG_GUARD_QUALIFIER: {
            Cell g = translate(snd(s));
            Cell d = translateDoBlock(m, z, e, rest);
            Cell zero = memberOf(nameZero, z);
            Cell branches = pair(d, zero);
            Cell c = pair(g, branches);
            return pair(TAG_IF, c);
        }
        case TAG_LET_QUALIFIER: {
            Cell d = translateDoBlock(m, z, e, rest);
            return splitLetrecGroups(mkLet(snd(s), d));
        }
        case TAG_GENERATOR:
        case TAG_DO_EXPRESSION: {
            bool generator = fst(s) == TAG_GENERATOR;
            Cell p = generator ? fst(snd(s)) : static_cast<Cell>(SPEC_WILDCARD);
            Cell f = freshVar();
            Cell d = translateDoBlock(m, z, e, rest);
            List alts = NIL;
            if (generator && z != 0 && !failFree(p)) {
                Cell zero = memberOf(nameZero, z);
                alts = cons(oneParamAlt(SPEC_WILDCARD, zero), alts);
            }
            Cell first = oneParamAlt(p, d);
            alts = cons(first, alts);
            Cell l = translate(generator ? snd(snd(s)) : snd(s));
            Cell bind = memberOf(nameBind, m);
            bind = ap(bind, l);
            bind = ap(bind, f);
            return letOne(f, alts, bind);
        }
        default: internal("translate");
    }
}

// ---------------------------------------------------------------- field labels

// The argument node n - k steps down the function side of a spine of n arguments: the one
// that holds argument k.
static Cell argumentNode(Cell spine, int n, int k) {
    for (int i = n; i > k; i--) spine = fst(spine);
    return spine;
}

// A construction c {s1 = e1, ..} through c's implementation, every field not given undefined;
// a newtype's implementation is the identity, so the result is the field itself.
static Cell translateConstruction(Cell e) {
    Name c = fst(snd(e));
    List fields = snd(snd(e));
    Cell h = translateName(c);
    if (h == nameId) {
        Cell result = nameUndefined;
        for (List fs = fields; fs != NIL; fs = snd(fs)) result = translate(snd(fst(fs)));
        return result;
    }
    int n = name(c).arity;
    Cell spine = h;
    for (int i = 0; i < n; i++) spine = ap(spine, nameUndefined);
    for (List fs = fields; fs != NIL; fs = snd(fs)) {
        int k = sfunPos(fieldSelector(fst(fs)), c);
        Cell value = translate(snd(fst(fs)));
        snd(argumentNode(spine, n, k)) = value;
    }
    return spine;
}

// An update e {s1 = e1, ..} as a local function u over the constructors that have every
// named field: let u (k y1 .. yn) w1 .. wm = k' y1 .. wi .. yn; ... in u e' e1' .. em', the
// result built with k's implementation k'.
static Cell translateUpdate(Cell e) {
    Cell record = fst(snd(e));
    List constructors = fst(snd(snd(e)));
    List fields = snd(snd(snd(e)));
    Cell u = freshVar();
    Cell body = ap(u, translate(record));
    for (List fs = fields; fs != NIL; fs = snd(fs)) {
        Cell value = translate(snd(fst(fs)));
        body = ap(body, value);
    }
    List ws = NIL;   // w1 .. wm
    for (List fs = fields; fs != NIL; fs = snd(fs)) {
        Cell w = freshVar();
        ws = cons(w, ws);
    }
    ws = revOnto(ws, NIL);
    List alts = NIL;
    for (List ks = constructors; ks != NIL; ks = snd(ks)) {
        Name k = fst(ks);
        int n = name(k).arity;
        List ys = NIL;   // y1 .. yn
        for (int i = 0; i < n; i++) {
            Cell y = freshVar();
            ys = cons(y, ys);
        }
        ys = revOnto(ys, NIL);
        Cell pattern = k;
        for (List l = ys; l != NIL; l = snd(l)) pattern = ap(pattern, fst(l));
        Cell h = translateName(k);
        Cell result = h;
        if (h == nameId) result = ys != NIL ? fst(ys) : nameUndefined;
        else
            for (List l = ys; l != NIL; l = snd(l)) result = ap(result, fst(l));
        // A later binding of the same field overwrites an earlier one.
        for (List fs = fields, wl = ws; fs != NIL; fs = snd(fs), wl = snd(wl)) {
            int pos = sfunPos(fieldSelector(fst(fs)), k);
            if (h == nameId) result = fst(wl);
            else snd(argumentNode(result, n, pos)) = fst(wl);
        }
        List params = dupList(ws);   // a list of its own for every alternative
        params = cons(pattern, params);
        Cell alt = pair(params, result);
        alts = cons(alt, alts);
    }
    return letOne(u, alts, body);
}

// ---------------------------------------------------------------- expressions

// The forms other than applications.
static Cell translateNode(Cell e) {
    switch (whatIs(e)) {
        case TAG_VARID:
        case TAG_VAROP:
        case TAG_DICT_VAR:
        case TAG_STRING:
        case TAG_INT:
        case TAG_BIG_POSITIVE:
        case TAG_BIG_NEGATIVE:
        case SPEC_BIG_ZERO:
        case TAG_FLOAT:
        case WHAT_CHAR:
        case WHAT_TUPLE:
        case WHAT_EXT: return e;
        case WHAT_NAME: return translateName(e);
        case TAG_LET:
            snd(snd(e)) = translate(snd(snd(e)));
            return splitLetrecGroups(e);
        case TAG_IF: translateThree(snd(e)); return e;
        case TAG_LAMBDA: {
            Cell alt = snd(e);
            translateAltRhs(alt);
            Cell v = freshVar();
            Cell alts = cons(alt, NIL);
            return letOne(v, alts, v);
        }
        case TAG_LIST:
            for (List xs = snd(e); xs != NIL; xs = snd(xs)) fst(xs) = translate(fst(xs));
            return listToConses(snd(e));
        case TAG_DO: {
            Cell dicts = fst(snd(e));   // (Monad, MonadZero or 0)
            Cell block = snd(snd(e));   // (final expression, statements)
            fst(dicts) = translate(fst(dicts));
            if (snd(dicts) != 0) snd(dicts) = translate(snd(dicts));
            fst(block) = translate(fst(block));
            return translateDoBlock(fst(dicts), snd(dicts), fst(block), snd(block));
        }
        case TAG_COMPREHENSION: {
            Cell c = snd(e);
            fst(c) = translate(fst(c));
            return translateComprehension(fst(c), snd(c), nameNil);
        }
        case TAG_CASE: {
            Cell c = snd(e);   // (scrutinee, alternatives)
            for (List as = snd(c); as != NIL; as = snd(as)) translateCaseAlt(fst(as));
            Cell v = freshVar();
            Cell scrutinee = translate(fst(c));
            Cell body = ap(v, scrutinee);
            return letOne(v, snd(c), body);
        }
        case TAG_FIELD_CONSTRUCTION: return translateConstruction(e);
        case TAG_FIELD_UPDATE: return translateUpdate(e);
        case TAG_LABEL_SELECTOR: return nameRecSel;
        default: internal("translate");
    }
}

// Applications are walked down their argument side in a loop, so a long chain such as a
// list built with (:) takes no native frame per link; the function side recurses.
Cell translate(Cell e) {
    checkNativeStack();
    Cell result = NIL;
    Cell parent = NIL;   // the application whose argument is being translated
    Cell cur = e;
    for (;;) {
        Cell value;
        if (whatIs(cur) != WHAT_APPLICATION) {
            value = translateNode(cur);
        } else {
            Cell f = translate(fst(cur));
            fst(cur) = f;
            if (f == nameId || f == nameInd || isLoneMember(f)) {
                cur = snd(cur);   // the result is the translated argument, in the same place
                continue;
            }
            if (f == nameStrict || f == nameSeq) {
                value = f == nameStrict ? nameIStrict : nameISeq;   // the Eval dictionary is dropped
            } else if (isName(f) && name(f).number < NUMBER_MEMBER) {
                // A member applied to its dictionary: the member's own name when the
                // dictionary is a constant that binds it to one, else the selection.
                Cell d = translate(snd(cur));
                snd(cur) = d;
                Cell known = knownMember(f, d);
                value = known != NIL ? translateName(known) : cur;
            } else if (Cell folded = isName(f) ? foldConversion(f, snd(cur)) : NIL; folded != NIL) {
                value = folded;   // a literal converted at a known type is a literal of that type
            } else {
                if (parent == NIL) result = cur;
                else snd(parent) = cur;
                parent = cur;
                cur = snd(cur);
                continue;
            }
        }
        if (parent == NIL) result = value;
        else snd(parent) = value;
        return result;
    }
}
