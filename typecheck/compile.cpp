// Lambda lifting, renumbering for the final frame, and the compiler's entry points and control routine.
#include "typecheck/compile.h"

#include "frontend/parseEntry.h"
#include "runtime/codeGen.h"
#include "runtime/gc.h"
#include "runtime/nativeStack.h"
#include "toplevel/broadcast.h"
#include "toplevel/errors.h"
#include "typecheck/knownInstances.h"
#include "typecheck/pmc.h"
#include "typecheck/translate.h"
#include "typecheck/wellKnown.h"

int inputCode = 0;

List preCompFree = NIL;
int preCompFreeCount = 0;
int preCompCount = 0;
int preCompArity = 0;

// ---------------------------------------------------------------- shapes
// A function entry, as the pattern-matching compiler leaves it:
//   (fresh variable, (arity, (free offsets, (free local functions, compiled body)))).
// Lifting puts the new global name in place of the fresh variable.

static Cell& entryVar(Cell e) { return fst(e); }
static int entryArity(Cell e) { return intOf(fst(snd(e))); }
static Cell& entryFreeOffsets(Cell e) { return fst(snd(snd(e))); }
static Cell& entryFreeFns(Cell e) { return fst(snd(snd(snd(e)))); }
static Cell& entryBody(Cell e) { return snd(snd(snd(snd(e)))); }

// Whether e is (:) x rest: long list literals are walked along this spine in a loop.
static bool isConsNode(Cell e) {
    if (whatIs(e) != WHAT_APPLICATION) return false;
    Cell f = fst(e);
    return whatIs(f) == WHAT_APPLICATION && fst(f) == nameCons;
}

// Forms that lifting and renumbering leave as they are.
static bool isAtomic(Cell e) {
    switch (whatIs(e)) {
        case TAG_STRING:
        case TAG_INT:
        case TAG_FLOAT:
        case TAG_BIG_POSITIVE:
        case TAG_BIG_NEGATIVE:
        case SPEC_BIG_ZERO:
        case TAG_ADDPAT:   // the adder of an n+k discriminator
        case WHAT_NAME:
        case WHAT_TUPLE:
        case WHAT_CHAR:
        case WHAT_EXT: return true;
        default: return false;
    }
}

// ---------------------------------------------------------------- lifting

static void liftBoth(int co, List sc, Cell p);

// The replacement of a local function's fresh variable in the lift scope.
static Cell liftVar(List sc, Cell v) {
    Text t = static_cast<Text>(snd(v));
    for (List es = sc; es != NIL; es = snd(es))
        if (static_cast<Text>(snd(fst(fst(es)))) == t) return snd(fst(es));
    internal("liftVar");
}

// Adds the offsets of from to the free-offset list of entry e, each once (newest first);
// whether any was new.
static bool addFreeOffsets(Cell e, List from) {
    bool added = false;
    for (List os = from; os != NIL; os = snd(os)) {
        Cell o = fst(os);
        if (!cellIsMember(o, entryFreeOffsets(e))) {
            Cell extended = cons(o, entryFreeOffsets(e));
            entryFreeOffsets(e) = extended;
            added = true;
        }
    }
    return added;
}

// Makes every function of one group take all the enclosing offsets that it, or any function
// it reaches within the group or calls from enclosing groups, uses.
static void closeFreeVariables(List entries) {
    for (List es = entries; es != NIL; es = snd(es)) {
        Cell e = fst(es);
        List kept = NIL;
        for (List fs = entryFreeFns(e); fs != NIL; fs = snd(fs)) {
            Cell g = fst(fs);
            if (cellIsMember(g, entries)) {
                kept = cons(g, kept);
            } else {
                addFreeOffsets(e, entryFreeOffsets(g));   // an enclosing group's, closed already
            }
        }
        entryFreeFns(e) = kept;
    }
    for (bool changed = true; changed;) {
        changed = false;
        for (List es = entries; es != NIL; es = snd(es)) {
            Cell e = fst(es);
            for (List fs = entryFreeFns(e); fs != NIL; fs = snd(fs))
                if (fst(fs) != e && addFreeOffsets(e, entryFreeOffsets(fst(fs)))) changed = true;
        }
    }
}

// Lifts one local function's body at count co (its parameters on top) and emits it.
static void liftLocalFunction(int co, List sc, Cell e) {
    int n = entryArity(e);
    Cell body = lift(co + n, sc, entryBody(e));
    entryBody(e) = body;
    Name fn = entryVar(e);
    emitGlobalFunction(fn, n, entryFreeOffsets(e), co + n, body);
    name(fn).defn = NIL;
}

// Lifts a TAG_LET ((values, function entries), body): its functions become global names, the
// node keeps its values, or gives way to its body when it has none.
static Cell liftLocalGroup(int co, List sc, Cell let) {
    Cell groups = fst(snd(let));
    List values = fst(groups);
    List entries = snd(groups);
    closeFreeVariables(entries);
    for (List es = entries; es != NIL; es = snd(es)) {
        Cell e = fst(es);
        Cell v = entryVar(e);
        Name fn = newName(static_cast<Text>(snd(v)));
        Cell replacement = fn;
        for (List os = entryFreeOffsets(e); os != NIL; os = snd(os)) replacement = ap(replacement, fst(os));
        Cell binding = pair(v, replacement);
        sc = cons(binding, sc);
        entryVar(e) = fn;
    }
    co += length(values);
    for (List es = entries; es != NIL; es = snd(es)) liftLocalFunction(co, sc, fst(es));
    Cell body = lift(co, sc, snd(snd(let)));
    if (values == NIL) return body;
    for (List vs = values; vs != NIL; vs = snd(vs)) {
        Cell v = lift(co, sc, fst(vs));
        fst(vs) = v;
    }
    fst(snd(let)) = values;
    snd(snd(let)) = body;
    return let;
}

// The body of a case alternative or test, lifted in place at co plus what its discriminator binds.
static void liftAlternative(int co, List sc, Cell alt) {
    Cell body = lift(co + discrArity(fst(alt)), sc, snd(alt));
    snd(alt) = body;
}

// A numeric or record test (discriminator, body): the discriminator at co, the body above it.
static void liftNumAlternative(int co, List sc, Cell alt) {
    Cell d = lift(co, sc, fst(alt));
    fst(alt) = d;
    liftAlternative(co, sc, alt);
}

static void liftBoth(int co, List sc, Cell p) {
    Cell a = lift(co, sc, fst(p));
    fst(p) = a;
    Cell b = lift(co, sc, snd(p));
    snd(p) = b;
}

static void liftThree(int co, List sc, Cell p) {
    Cell c = lift(co, sc, fst(p));
    fst(p) = c;
    liftBoth(co, sc, snd(p));
}

Cell lift(int co, List sc, Cell term) {
    checkNativeStack();
    if (isAtomic(term)) return term;
    switch (whatIs(term)) {
        case WHAT_OFFSET: return term;
        case TAG_VARID:
        case TAG_VAROP:
        case TAG_DICT_VAR: return liftVar(sc, term);
        case TAG_LET: return liftLocalGroup(co, sc, term);
        case TAG_IF: liftThree(co, sc, snd(term)); return term;
        case TAG_CASE:
            for (List as = snd(snd(term)); as != NIL; as = snd(as)) liftAlternative(co, sc, fst(as));
            return term;
        case TAG_NUMERIC_CASE:
        case TAG_RECORD_CASE: liftNumAlternative(co, sc, snd(snd(term))); return term;
        case TAG_FATBAR: liftBoth(co, sc, snd(term)); return term;
        case TAG_GUARDED:
            for (List gs = snd(term); gs != NIL; gs = snd(gs)) liftBoth(co, sc, fst(gs));
            return term;
        case WHAT_APPLICATION: {
            // Along a (:) spine the elements are lifted here, the next link by the loop.
            Cell e = term;
            while (isConsNode(e) && isConsNode(snd(e))) {
                Cell x = lift(co, sc, snd(fst(e)));
                snd(fst(e)) = x;
                e = snd(e);
            }
            liftBoth(co, sc, e);
            noteDictionaryFill(term);
            return term;
        }
        default: internal("lift");
    }
}

// ---------------------------------------------------------------- renumbering

Cell renumberOffset(Cell k) {
    int o = offsetOf(k);
    int b = preCompCount, n = preCompArity, f = preCompFreeCount;
    if (o > b - n) return mkOffset(o <= b ? o - b + n : o - b + n + f);
    int j = 0;
    for (List fs = preCompFree; fs != NIL; fs = snd(fs), j++)
        if (fst(fs) == k) return mkOffset(n + f - j);
    internal("preComp");
}

// A new pair of the renumbered parts of p: bodies share the replacements of lifted calls,
// so no application is renumbered in place.
static Cell preCompBoth(Cell p) {
    Cell a = preComp(fst(p));
    Cell b = preComp(snd(p));
    return pair(a, b);
}

// A new node of p's tag over its three renumbered parts (scrutinee or condition, then two more).
static Cell preCompThree(Cell p) {
    Cell rest = preCompBoth(snd(snd(p)));
    Cell first = preComp(fst(snd(p)));
    Cell parts = pair(first, rest);
    return pair(fst(p), parts);
}

// A case alternative's body renumbered in place (the discriminator is a constructor).
static void preCompAlternative(Cell alt) {
    Cell body = preComp(snd(alt));
    snd(alt) = body;
}

// A new (:) spine over the renumbered elements, built in a loop, link by link.
static Cell preCompConses(Cell e) {
    Cell first = NIL, last = NIL;
    for (; isConsNode(e); e = snd(e)) {
        Cell x = preComp(snd(fst(e)));
        Cell head = ap(nameCons, x);
        Cell link = ap(head, NIL);
        if (first == NIL) first = link; else snd(last) = link;
        last = link;
    }
    Cell rest = preComp(e);
    snd(last) = rest;
    return first;
}

Cell preComp(Cell term) {
    checkNativeStack();
    if (isAtomic(term)) return term;
    switch (whatIs(term)) {
        case WHAT_OFFSET: return renumberOffset(term);
        case TAG_LET: {
            for (List vs = fst(snd(term)); vs != NIL; vs = snd(vs)) {
                Cell v = preComp(fst(vs));
                fst(vs) = v;
            }
            Cell body = preComp(snd(snd(term)));
            snd(snd(term)) = body;
            return term;
        }
        case TAG_IF:
        case TAG_NUMERIC_CASE:
        case TAG_RECORD_CASE: return preCompThree(term);
        case TAG_CASE: {
            Cell scrutinee = renumberOffset(fst(snd(term)));
            fst(snd(term)) = scrutinee;
            for (List as = snd(snd(term)); as != NIL; as = snd(as)) preCompAlternative(fst(as));
            return term;
        }
        case TAG_FATBAR: {
            Cell parts = preCompBoth(snd(term));
            return pair(TAG_FATBAR, parts);
        }
        case TAG_GUARDED:
            for (List gs = snd(term); gs != NIL; gs = snd(gs)) {
                Cell g = preCompBoth(fst(gs));
                fst(gs) = g;
            }
            return term;
        case WHAT_APPLICATION:
            if (isConsNode(term)) return preCompConses(term);
            return preCompBoth(term);
        default: internal("preComp");
    }
}

// ---------------------------------------------------------------- global functions

int emitGlobalFunction(Name n, int arity, List freeOffsetList, int co, Cell body) {
    int f = length(freeOffsetList);
    name(n).arity = arity + f;
    preCompFree = freeOffsetList;
    preCompFreeCount = f;
    preCompCount = co;
    preCompArity = arity;
    Cell renumbered = preComp(body);
    assert(name(n).arity == arity + length(freeOffsetList));
    int code = codeGen(n, arity + f, renumbered);
    name(n).code = code;
    preCompFree = NIL;
    return code;
}

// The parameter count of a function: that of its first alternative.
static int arityOf(List alternatives) { return length(fst(fst(alternatives))); }

// Compiles the alternatives of top-level function n as one global function of no free offsets.
static void compileAlternatives(Name n, List alternatives) {
    int arity = arityOf(alternatives);
    List rows = makeArgRows(1, arity, NIL, alternatives);
    Cell tree = compileMatch(arity, rows);
    Cell lifted = lift(arity, NIL, tree);
    emitGlobalFunction(n, arity, NIL, arity, lifted);
}

// The right-hand sides of generated alternatives translated in place.
static void translateAlternatives(List alternatives) {
    for (List as = alternatives; as != NIL; as = snd(as)) {
        Cell rhs = translateRhs(snd(fst(as)));
        snd(fst(as)) = rhs;
    }
}

void compileGlobalFunction(Cell binding) {
    Name n = findName(static_cast<Text>(snd(fst(binding))));
    if (n == NIL) internal("compileGlobalFunction");
    compiler(CTRL_RESET);
    compileAlternatives(n, snd(binding));
    name(n).defn = NIL;
}

void compileGenerated(Name n) {
    compiler(CTRL_RESET);
    watchDictionary(n);
    translateAlternatives(name(n).defn);
    compileAlternatives(n, name(n).defn);
    name(n).defn = NIL;
    watchDictionary(NIL);
}

Name compileSelector(Cell selectorAndAlternatives) {
    Name s = fst(selectorAndAlternatives);
    List alternatives = snd(selectorAndAlternatives);
    compiler(CTRL_RESET);
    translateAlternatives(alternatives);
    compileAlternatives(s, alternatives);
    return s;   // its definition keeps the (constructor, position) list
}

// ---------------------------------------------------------------- entry points

void compileExp() {
    ConsGCScope scanning(1);
    compiler(CTRL_RESET);
    inputExpr = translate(inputExpr);
    inputExpr = pmcTerm(0, NIL, inputExpr);
    inputExpr = lift(0, NIL, inputExpr);
    preCompFree = NIL;
    preCompFreeCount = preCompCount = preCompArity = 0;
    inputExpr = preComp(inputExpr);
    inputCode = codeGen(NIL, 0, inputExpr);
    inputExpr = NIL;
}

void compileDefns() {
    ConsGCScope scanning(1);
    setGoal("Compiling", length(valDefns) + length(genDefns) + length(selDefns));
    int finished = 0;
    for (; valDefns != NIL; valDefns = snd(valDefns)) {
        List bindings = translateBindings(fst(valDefns));
        fst(valDefns) = bindings;
        for (List bs = bindings; bs != NIL; bs = snd(bs)) compileGlobalFunction(fst(bs));
        soFar(finished++);
    }
    for (; genDefns != NIL; genDefns = snd(genDefns)) {
        compileGenerated(fst(genDefns));
        soFar(finished++);
    }
    for (; selDefns != NIL; selDefns = snd(selDefns)) {
        for (List ss = fst(selDefns); ss != NIL; ss = snd(ss)) {
            Name s = compileSelector(fst(ss));
            fst(ss) = s;
        }
        soFar(finished++);
    }
    compiler(CTRL_RESET);
    assert(valDefns == NIL && genDefns == NIL && selDefns == NIL);
    done();
}

// ---------------------------------------------------------------- control

void compiler(int what) {
    switch (what) {
        case CTRL_RESET:
        case CTRL_INSTALL:
            freeOffsets = NIL;
            freeLocalFns = NIL;
            freeOffsetLimit = mkOffset(0);
            preCompFree = NIL;
            preCompFreeCount = preCompCount = preCompArity = 0;
            watchDictionary(NIL);
            break;
        case CTRL_MARK:
            freeOffsets = markExpr(freeOffsets);
            freeLocalFns = markExpr(freeLocalFns);
            preCompFree = markExpr(preCompFree);
            break;
        default: break;
    }
}
