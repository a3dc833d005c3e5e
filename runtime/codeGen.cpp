// The code generator: supercombinator bodies and prompt expressions to instructions, constructor wrappers, record functions.
#include "runtime/codeGen.h"

#include <cassert>
#include <vector>

#include "runtime/codeStore.h"
#include "runtime/nativeStack.h"
#include "runtime/primitives.h"
#include "runtime/text.h"
#include "toplevel/errors.h"
#include "toplevel/machdep.h"
#include "typecheck/pmc.h"
#include "typecheck/wellKnown.h"

Name nameInsFld = 0, nameShowRecRow = 0, nameEqRecRow = 0;

// ------------------------------------------------ generation state

// The supercombinator being generated and its arity, for the reuse of its redex root; NIL
// for the prompt expression, constructor wrappers and record constants.
static Name genName = NIL;
static int genArity = 0;

// Which offsets have a slot in the open sequence: slotSetIn[k] equals the sequence's
// generation once offset k is bound, so a read of a slot left by an earlier sequence shows.
static unsigned slotGeneration = 0;
[[maybe_unused]] static unsigned slotSetIn[numOffsetSlots];

// Cells collected by the loops that walk a spine instead of recursing down it (list literals,
// record rows, guards, Integer digits). Each loop works above the entries it found there and
// cuts the vector back when done, so nested uses share it. It holds only cells of the tree
// being compiled, which its caller keeps alive; nothing here allocates heap cells.
static std::vector<Cell> spine;

static void startSequence() {
    beginCode();
    slotGeneration++;
    spine.clear();   // what a walk that an error left kept there
}

// Offset k lives in the given slot from here on in this sequence.
static void setSlot(int k, int slot) {
    assert(k > 0);
    if (k >= numOffsetSlots) errorReport(0, "Compiled code too complex");
    offsetSlot[k] = slot;
#ifndef NDEBUG
    slotSetIn[k] = slotGeneration;
#endif
}

// The n fields that an evaluation left on the stack become offsets co + 1 .. co + n, the
// last field lowest.
static void bindFields(int co, int n) {
    for (int i = 1; i <= n; i++) {
        stackDepth++;
        setSlot(co + i, stackDepth);
    }
}

static int slotOf(Cell offset) {
    [[maybe_unused]] int k = offsetOf(offset);
    assert(k > 0 && k < numOffsetSlots && slotSetIn[k] == slotGeneration);
    return offsetSlot[offsetOf(offset)];
}

// OP_CELL pushes a cell that the code keeps: never a heap cell (the store is no root of the
// collector) and never the indirection primitive, which the translator removes.
static void pushCell(Cell c) {
    assert(!isPair(c));
    assert(!(isName(c) && c == nameInd));
    emitInstrCell(OP_CELL, c);
    stackDepth++;
}

static void pushInt(int op, int n) {
    emitInstrInt(op, n);
    stackDepth++;
}

static void make(Cell e, int co, Label f, Label k);
static void build(Cell e, int co);

// ------------------------------------------------ literals and names

// An Integer is rebuilt afresh by its code: the digit list, least significant digit first,
// under its sign tag. The digits are pushed most significant first, so the applications
// build the list from its end.
static void buildInteger(Cell e) {
    if (e == SPEC_BIG_ZERO) {
        pushCell(SPEC_BIG_ZERO);
        return;
    }
    std::size_t base = spine.size();
    for (List ds = snd(e); ds != NIL; ds = snd(ds)) spine.push_back(fst(ds));
    pushCell(NIL);
    for (std::size_t i = spine.size(); i > base; i--) {
        pushCell(spine[i - 1]);
        emitMakeApplication(1);
    }
    spine.resize(base);
    pushCell(fst(e));
    emitMakeApplication(1);
}

// The empty record is the pair (TAG_RECORD, NIL); any other name is itself.
static void buildName(Name n) {
    if (n == nameNoRec) {
        pushCell(NIL);
        pushCell(TAG_RECORD);
        emitMakeApplication(1);
    } else {
        pushCell(n);
    }
}

// ------------------------------------------------ applications

// Whether e is a chain of record labels, each applied to evidence, a field value and the rest,
// that ends in the empty record.
static bool isRecordRow(Cell e) {
    for (;;) {
        Cell h = getHead(e);
        if (!isExt(h) || argCount != 3) return false;
        e = snd(e);
        if (e == nameNoRec) return true;
    }
}

// A row ending in the empty record is built without its evidence: (TAG_RECORD, the field
// values with the outermost label's value first).
static void buildRecordRow(Cell e, int co) {
    std::size_t base = spine.size();
    for (; e != nameNoRec; e = snd(e)) spine.push_back(snd(fst(e)));
    pushCell(NIL);
    for (std::size_t i = spine.size(); i > base; i--) {
        build(spine[i - 1], co);
        emitMakeApplication(1);
    }
    spine.resize(base);
    pushCell(TAG_RECORD);
    emitMakeApplication(1);
}

// Whether e is (:) applied to exactly two arguments.
static bool isConsApplication(Cell e) {
    return whatIs(e) == WHAT_APPLICATION && whatIs(fst(e)) == WHAT_APPLICATION && fst(fst(e)) == nameCons;
}

// A chain of (:) x rest is walked in a loop, so a long list literal takes no native frame
// per element: the tail is built first, then each element with its (:) from the last one.
static void buildConsChain(Cell e, int co) {
    std::size_t base = spine.size();
    for (; isConsApplication(e); e = snd(e)) spine.push_back(snd(fst(e)));
    build(e, co);
    for (std::size_t i = spine.size(); i > base; i--) {
        build(spine[i - 1], co);
        pushCell(nameCons);
        emitMakeApplication(2);
    }
    spine.resize(base);
}

// An application, its arguments built and never evaluated; its head made when evaluating.
// A call of the function being generated whose leading arguments are its own first
// parameters reuses that part of the redex (OP_ROOT) instead of building it again.
static void application(Cell e, int co, Label f, bool evaluating) {
    if (isRecordRow(e)) {
        buildRecordRow(e, co);
        return;
    }
    if (isConsApplication(e)) {
        buildConsChain(e, co);
        return;
    }
    Cell h = getHead(e);
    int n = argCount;
    int j = 0;   // leading arguments that are the redex's own
    if (genName != NIL && h == genName) {
        int firstOther = n + 1;
        Cell a = e;
        for (int i = n; i >= 1; i--, a = fst(a))
            if (i > genArity || snd(a) != mkOffset(genArity + 1 - i)) firstOther = i;
        j = firstOther - 1;
    }
    Cell a = e;
    for (int i = n; i > j; i--, a = fst(a)) build(snd(a), co);
    if (j >= 1) pushInt(OP_ROOT, genArity - j);
    else if (isExt(h)) pushCell(nameRecExt);
    else if (evaluating) make(h, co, f, LABEL_FALL_THROUGH);
    else build(h, co);
    if (n - j > 0) emitMakeApplication(n - j);
}

// ------------------------------------------------ building graphs

// Allocates the cells of a local group and builds each binding into its own; every binding
// sees all the group's offsets. Returns the group's size.
static int buildBindings(List bs, int co) {
    int n = length(bs);
    if (n == 0) return 0;
    for (int i = 1; i <= n; i++) setSlot(co + i, stackDepth + i);
    emitInstrInt(OP_ALLOCATE, n);
    stackDepth += n;
    int i = 1;
    for (List xs = bs; xs != NIL; xs = snd(xs), i++) {
        build(fst(xs), co + n);
        emitUpdate(offsetSlot[co + i]);
    }
    return n;
}

// The guards as nested _IF graphs ending in _FAIL, the innermost built first.
static void buildGuards(List gs, int co) {
    std::size_t base = spine.size();
    for (; gs != NIL; gs = snd(gs)) spine.push_back(fst(gs));
    pushCell(nameFail);
    for (std::size_t i = spine.size(); i > base; i--) {
        Cell guard = spine[i - 1];
        build(snd(guard), co);
        build(fst(guard), co);
        pushCell(nameIf);
        emitMakeApplication(3);
    }
    spine.resize(base);
}

// Code that pushes the graph of e, evaluating nothing.
static void build(Cell e, int co) {
    checkNativeStack();
    switch (whatIs(e)) {
    case TAG_STRING: emitInstrText(OP_STRING, static_cast<Text>(snd(e))); stackDepth++; return;
    case TAG_INT: pushInt(OP_INT, intOf(e)); return;
    case TAG_FLOAT: emitInstrFloat(OP_FLOAT, floatOf(e)); stackDepth++; return;
    case TAG_BIG_POSITIVE:
    case TAG_BIG_NEGATIVE:
    case SPEC_BIG_ZERO: buildInteger(e); return;
    case WHAT_CHAR: pushInt(OP_CHAR, charOf(e)); return;
    case WHAT_NAME: buildName(e); return;
    case WHAT_TUPLE: pushCell(e); return;
    case WHAT_OFFSET: pushInt(OP_LOAD, slotOf(e)); return;
    case WHAT_APPLICATION: application(e, co, LABEL_NO_FAILURE, false); return;
    case TAG_LET: {
        int n = buildBindings(fst(snd(e)), co);
        build(snd(snd(e)), co + n);
        if (n > 0) emitSlide(n);
        return;
    }
    case TAG_IF: {
        Cell c = snd(e);   // (condition, (then, else))
        build(snd(snd(c)), co);
        build(fst(snd(c)), co);
        build(fst(c), co);
        pushCell(nameIf);
        emitMakeApplication(3);
        return;
    }
    case TAG_FATBAR:
        build(snd(snd(e)), co);
        build(fst(snd(e)), co);
        pushCell(nameFatbar);
        emitMakeApplication(2);
        return;
    case TAG_GUARDED: buildGuards(snd(e), co); return;
    default: internal("build");
    }
}

// ------------------------------------------------ conditionals and choices

// if c then t else e: the condition evaluated and tested against True, the branches joined
// at k (or at a label placed after them when k falls through).
static void makeCond(Cell c, Cell t, Cell e, int co, Label f, Label k) {
    Label l1 = newLabel(LABEL_FALL_THROUGH);
    Label l2 = newLabel(k);
    make(c, co, f, LABEL_FALL_THROUGH);
    emitEval();
    int d = stackDepth;
    emitTest(nameTrue, l1);
    make(t, co, f, l2);
    stackDepth = d;
    placeLabel(l1);
    make(e, co, f, k == LABEL_FALL_THROUGH ? LABEL_FALL_THROUGH : l2);
    if (k == LABEL_FALL_THROUGH) placeLabel(l2);
}

// Tries first; a match failure inside it cuts the stack back and goes on with second.
static void makeChoice(Cell e, int co, Label f, Label k) {
    Label l1 = newLabel(LABEL_FALL_THROUGH);
    Label k2 = newLabel(k);
    int d = stackDepth;
    make(fst(snd(e)), co, l1, k2);
    placeLabel(l1);
    stackDepth = d;
    emitInstrInt(OP_SET_STACK, d);
    make(snd(snd(e)), co, f, k2);
    if (k == LABEL_FALL_THROUGH) placeLabel(k2);
}

// One guard: its test (none for True), then its expression; a failing test goes to next.
static void makeGuard(Cell guard, int co, Label f, Label next, Label k) {
    if (fst(guard) != nameTrue) {
        make(fst(guard), co, LABEL_NO_FAILURE, LABEL_FALL_THROUGH);
        emitEval();
        emitTest(nameTrue, next);
    }
    make(snd(guard), co, f, k);
}

// Makes each element of a non-empty list in turn with step(element, next, join): a failure
// in one goes on to the next, the last one's to f; all of them continue at k.
template <typename Step>
static void makeInTurn(List xs, Label f, Label k, Step step) {
    Label l = newLabel(k);
    for (; snd(xs) != NIL; xs = snd(xs)) {
        Label next = newLabel(LABEL_FALL_THROUGH);
        int d = stackDepth;
        step(fst(xs), next, l);
        placeLabel(next);
        stackDepth = d;
    }
    step(fst(xs), f, k);
    if (k == LABEL_FALL_THROUGH) placeLabel(l);
}

// Guarded right-hand sides in order; when every guard fails control goes to f.
static void makeGuards(List gs, int co, Label f, Label k) {
    if (gs == NIL) internal("make");
    makeInTurn(gs, f, k, [co, f](Cell g, Label next, Label join) { makeGuard(g, co, f, next, join); });
}

// ------------------------------------------------ cases

// One alternative: the test against its discriminator (none for a sole constructor or a
// tuple), the fields the evaluation left bound as offsets, then the body.
static void makeAlternative(Cell alt, int co, Label f, Label next, Label k) {
    Cell discr = fst(alt);
    int n = discrArity(discr);
    emitTest(discr, next);
    bindFields(co, n);
    make(snd(alt), co + n, f, k);
}

// The scrutinee evaluated once, then each alternative's test in order; a failing test in the
// last alternative goes to the case's failure label.
static void makeCase(Cell e, int co, Label f, Label k) {
    Cell scrutinee = fst(snd(e));
    List alts = snd(snd(e));
    if (alts == NIL) internal("make");
    make(scrutinee, co, LABEL_NO_FAILURE, LABEL_FALL_THROUGH);
    emitEval();
    makeInTurn(alts, f, k, [co, f](Cell a, Label next, Label join) { makeAlternative(a, co, f, next, join); });
}

// A test of the scrutinee against a numeric literal or an n+k pattern, by the pattern-match
// primitives applied to the dictionary.
static void makeNumericCase(Cell e, int co, Label f, Label k) {
    Cell scrutinee = fst(snd(e));
    Cell discr = fst(snd(snd(e)));
    Cell body = snd(snd(snd(e)));
    if (whatIs(discr) != WHAT_APPLICATION) internal("make");
    make(scrutinee, co, LABEL_NO_FAILURE, LABEL_FALL_THROUGH);
    Cell h = fst(discr);
    if (isTagged(h, TAG_ADDPAT)) {
        // primPmNpk dictionary k scrutinee: Just (scrutinee - k) when it is at least k.
        pushInt(OP_INT, static_cast<int>(snd(h)));
        make(snd(discr), co, LABEL_NO_FAILURE, LABEL_FALL_THROUGH);
        pushCell(namePmNpk);
        emitMakeApplication(3);
        emitEval();
        emitTest(nameJust, f);
        bindFields(co, 1);
        make(body, co + 1, f, k);
        stackDepth--;
        return;
    }
    if (whatIs(h) != WHAT_APPLICATION) internal("make");
    Cell from = fst(h);
    Name primitive = from == nameFromInt       ? namePmInt
                     : from == nameFromInteger ? namePmInteger
                     : from == nameFromDouble  ? namePmFlt
                                               : NIL;
    if (primitive == NIL) internal("make");
    build(snd(discr), co);   // the literal
    make(snd(h), co, LABEL_NO_FAILURE, LABEL_FALL_THROUGH);
    pushCell(primitive);
    emitMakeApplication(3);
    emitEval();
    emitTest(nameTrue, f);
    make(body, co, f, k);
}

// The record broken by _recBrk evidence scrutinee into the field's value (offset co + 2) and
// the rest of the record (co + 1); no test, since the type says the field is there.
static void makeRecordCase(Cell e, int co, Label f, Label k) {
    Cell scrutinee = fst(snd(e));
    Cell discr = fst(snd(snd(e)));
    Cell body = snd(snd(snd(e)));
    if (whatIs(discr) != WHAT_APPLICATION) internal("make");
    build(scrutinee, co);
    build(snd(discr), co);
    pushCell(nameRecBrk);
    emitMakeApplication(2);
    emitEval();
    bindFields(co, 2);
    make(body, co + 2, f, k);
}

// ------------------------------------------------ making values

// Whether the case forms can end here: their matched fields stay on the stack, which only a
// root update or a return leaves behind.
[[maybe_unused]] static bool endsSequence(Label k) { return k == LABEL_UPDATE_ROOT || k == LABEL_RETURN; }

// Code for the value of e in an evaluating context: a match failure goes to f, the result
// to the continuation k.
static void make(Cell e, int co, Label f, Label k) {
    checkNativeStack();
    switch (whatIs(e)) {
    case TAG_LET: {
        int n = buildBindings(fst(snd(e)), co);
        if (endsSequence(k)) {
            make(snd(snd(e)), co + n, f, k);
            return;
        }
        make(snd(snd(e)), co + n, f, LABEL_FALL_THROUGH);
        if (n > 0) emitSlide(n);
        break;
    }
    case TAG_IF: {
        Cell c = snd(e);
        makeCond(fst(c), fst(snd(c)), snd(snd(c)), co, f, k);
        return;
    }
    case TAG_CASE:
        assert(endsSequence(k));
        makeCase(e, co, f, k);
        return;
    case TAG_NUMERIC_CASE:
        assert(endsSequence(k));
        makeNumericCase(e, co, f, k);
        return;
    case TAG_RECORD_CASE:
        assert(endsSequence(k));
        makeRecordCase(e, co, f, k);
        return;
    case TAG_FATBAR: makeChoice(e, co, f, k); return;
    case TAG_GUARDED: makeGuards(snd(e), co, f, k); return;
    case WHAT_APPLICATION: {
        // x && y and x || y are conditionals; a section of them is an ordinary application.
        Cell h = getHead(e);
        if (argCount == 2 && (h == nameAnd || h == nameOr)) {
            Cell x = snd(fst(e)), y = snd(e);
            if (h == nameAnd) makeCond(x, y, nameFalse, co, f, k);
            else makeCond(x, nameTrue, y, co, f, k);
            return;
        }
        application(e, co, f, true);
        break;
    }
    case TAG_STRING:
    case TAG_INT:
    case TAG_FLOAT:
    case TAG_BIG_POSITIVE:
    case TAG_BIG_NEGATIVE:
    case SPEC_BIG_ZERO:
    case WHAT_CHAR:
    case WHAT_NAME:
    case WHAT_TUPLE:
    case WHAT_OFFSET: build(e, co); break;
    default: internal("make");
    }
    emitContinuation(k);
}

// ------------------------------------------------ entry

int codeGen(Name n, int arity, Cell e) {
    genName = n;
    genArity = arity;
    startSequence();
    if (n != NIL) {
        for (int i = 1; i <= arity; i++) {
            stackDepth++;
            setSlot(i, stackDepth);
        }
        make(e, arity, LABEL_SHARED_FAIL, arity > 0 ? LABEL_UPDATE_ROOT : LABEL_RETURN);
    } else {
        build(e, 0);
        emitInstr0(OP_RETURN);
    }
    fixAddrs();
    genName = NIL;
    return codeStart;
}

// ------------------------------------------------ constructors

// A constructor with strict fields is used through a wrapper of its arity that evaluates
// those fields before it builds the value; any other constructor stands for itself.
void implementCfun(Name c, List strictFields) {
    int arity = name(c).arity;
    if (arity == 0 || strictFields == NIL) {
        name(c).defn = c;
        return;
    }
    Name w = newName(inventText());
    name(c).defn = pair(strictFields, w);
    name(w).arity = arity;
    name(w).line = name(c).line;
    genName = NIL;
    startSequence();
    stackDepth = arity;
    // The arguments lie on the stack first argument on top, as the applications take them.
    pushCell(c);
    for (int i = 1; i <= arity; i++) {
        if (strictFields != NIL && intOf(fst(strictFields)) == i) {
            emitInstr0(OP_STRICT_APPLICATION);
            stackDepth--;
            strictFields = snd(strictFields);
        } else {
            emitMakeApplication(1);
        }
    }
    emitRootUpdate();
    fixAddrs();
    name(w).code = codeStart;
}

// ------------------------------------------------ records

// A dictionary constant whose value is the record primitive applied to the label's text.
static Name recordRowDictionary(Text l, Name primitive) {
    Name w = newName(inventText());
    name(w).arity = 0;
    name(w).number = NUMBER_DICTIONARY;
    genName = NIL;
    startSequence();
    emitInstrText(OP_STRING, l);
    stackDepth++;
    pushCell(primitive);
    emitMakeApplication(1);
    emitInstr0(OP_RETURN);
    fixAddrs();
    name(w).code = codeStart;
    nameInsFld = findName(findText("insertField"));
    return w;
}

Name implementRecShw(Text l) {
    Name w = recordRowDictionary(l, nameRecShw);
    nameShowRecRow = findName(findText("showRecRow"));
    return w;
}

Name implementRecEq(Text l) {
    Name w = recordRowDictionary(l, nameRecEq);
    nameEqRecRow = findName(findText("eqRecRow"));
    return w;
}
