// The code store: its words and high-water mark, the assembler with its peephole rules and
// label fix-up, and the constructor tables kept in the store.
#include "runtime/codeStore.h"

#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "runtime/tables.h"
#include "toplevel/errors.h"

CodeWord* codeStore = nullptr;
int codeMark = 0;
int sharedFail = 0;

int codeStart = 0;
int lastInstr = -1;
int stackDepth = 0;
int offsetSlot[numOffsetSlots];
int labelAddr[numLabels];
int nextLabel = 1;

// While a sequence is open: sequences never nest, and one left by an error is closed at reset.
static bool inSequence = false;
// Labels given out and placed in the open sequence, for the fix-up's checks.
static int placedCount[numLabels];
// Set when a label is placed at the current address: the next instruction starts a new
// peephole window, so nothing after a join merges with what precedes it.
static bool windowClosed = false;

// ---------------------------------------------------------------- the store

// Reserves n words; the mark advances before the test and stays advanced when it fails,
// until a module mark restores it.
int getMem(int n) {
    int start = codeMark;
    codeMark += n;
    if (codeMark >= model::codeSize) errorReport(0, "Program code storage space exhausted");
    return start;
}

void nextInstr(int a) {
    assert(a >= 0 && a <= codeMark);
    codeMark = a;
}

// ---------------------------------------------------------------- appending

// Reserves an instruction of size words and makes it the last one.
static int newInstr(int op, int size) {
    int at = getMem(size);
    codeStore[at] = static_cast<CodeWord>(op);
    lastInstr = at;
    windowClosed = false;
    return at;
}

void emitInstr0(int op) { newInstr(op, 1); }

void emitInstrInt(int op, int n) {
    int at = newInstr(op, 2);
    codeStore[at + 1] = static_cast<CodeWord>(n);
}

// A float is stored as its 32 bits: one word, or low then high half in the 16-bit store.
void emitInstrFloat(int op, float x) {
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
#if KOLU_SMALL_MODEL
    int at = newInstr(op, 3);
    codeStore[at + 1] = static_cast<CodeWord>(static_cast<std::uint16_t>(bits & 0xFFFFu));
    codeStore[at + 2] = static_cast<CodeWord>(static_cast<std::uint16_t>(bits >> 16));
#else
    int at = newInstr(op, 2);
    codeStore[at + 1] = static_cast<CodeWord>(bits);
#endif
}

void emitInstrCell(int op, Cell c) {
    // The store is not a root of the collector: a heap cell here would be lost.
    assert(op != OP_CELL || !isPair(c));
    int at = newInstr(op, 2);
    codeStore[at + 1] = c;
}

void emitInstrText(int op, Text t) {
    int at = newInstr(op, 2);
    codeStore[at + 1] = static_cast<CodeWord>(t);
}

void emitInstrLabel(int op, Label l) {
    int at = newInstr(op, 2);
    codeStore[at + 1] = static_cast<CodeWord>(l);
    if (l < 0) internal("bad Label");
}

void emitInstrCellLabel(int op, Cell c, Label l) {
    assert(!isPair(c));
    int at = newInstr(op, 3);
    codeStore[at + 1] = c;
    codeStore[at + 2] = static_cast<CodeWord>(l);
    if (l < 0) internal("bad Label");
}

// ---------------------------------------------------------------- sequences and labels

void beginCode() {
    assert(!inSequence);
    inSequence = true;
    labelAddr[0] = sharedFail;
    nextLabel = 1;
    codeStart = getMem(0);
    lastInstr = codeStart - 1;
    stackDepth = 0;
    offsetSlot[0] = 0;
    windowClosed = false;
    std::memset(placedCount, 0, sizeof placedCount);
}

Label newLabel(Label l) {
    if (l != LABEL_FALL_THROUGH) return l;
    if (nextLabel >= numLabels) errorReport(0, "Compiled code too complex");
    return nextLabel++;
}

void placeLabel(Label l) {
    assert(l > 0 && l < nextLabel && placedCount[l] == 0);
    labelAddr[l] = getMem(0);
    placedCount[l]++;
    windowClosed = true;
}

int instrSize(int addr) {
    switch (codeStore[addr]) {
    case OP_EVAL: case OP_RETURN: case OP_STRICT_APPLICATION:
    case OP_UPDATE_ROOT_WITH_APPLICATION: case OP_UPDATE_ROOT: case OP_FAIL:
        return 1;
    case OP_TEST: return 3;
    case OP_TABLE: return codeStore[addr + 1] + 2;
    case OP_FLOAT: return KOLU_SMALL_MODEL ? 3 : 2;
    default: return 2;
    }
}

#ifndef NDEBUG
// Whether a is the start of an instruction of the sequence just assembled.
static bool isInstrStart(int a) {
    for (int p = codeStart; p <= lastInstr; p += instrSize(p))
        if (p == a) return true;
    return false;
}
#endif

// Whether a label written into an instruction stands for an address: the shared failure, or a
// fresh label of this sequence placed exactly once.
[[maybe_unused]] static bool isPlaced(int l) {
    return l == LABEL_SHARED_FAIL || (l > 0 && l < nextLabel && placedCount[l] == 1);
}

// Replaces the label numbers of TEST and GOTO by the addresses the labels were placed at.
void fixAddrs() {
    assert(inSequence);
    int p = codeStart;
    while (p <= lastInstr) {
        int op = codeStore[p];
        if (op == OP_TEST) {
            assert(isPlaced(codeStore[p + 2]));
            codeStore[p + 2] = static_cast<CodeWord>(labelAddr[codeStore[p + 2]]);
        } else if (op == OP_GOTO) {
            assert(isPlaced(codeStore[p + 1]));
            codeStore[p + 1] = static_cast<CodeWord>(labelAddr[codeStore[p + 1]]);
        } else if (op == OP_TABLE || op < 0 || op > lastOpcode) {
            inSequence = false;
            internal("fixAddrs");
        }
        p += instrSize(p);
    }
#ifndef NDEBUG
    for (int q = codeStart; q <= lastInstr; q += instrSize(q)) {
        int target = codeStore[q] == OP_TEST ? codeStore[q + 2]
                   : codeStore[q] == OP_GOTO ? codeStore[q + 1] : -1;
        // A label placed at the end of the sequence points just past it; that is where the
        // next code starts, which only happens for a trailing join and is allowed.
        assert(target == -1 || target == 0 || isInstrStart(target) || target == lastInstr + instrSize(lastInstr));
    }
#endif
    inSequence = false;
}

// ---------------------------------------------------------------- peephole emitters

// The last instruction's opcode, or -1 when the window is empty (start of a sequence or
// just after a label).
static int lastOp() {
    if (windowClosed || lastInstr < codeStart) return -1;
    return codeStore[lastInstr];
}

void emitEval() {
    if (lastOp() == OP_LOAD) codeStore[lastInstr] = OP_LOAD_AND_EVAL;
    else emitInstr0(OP_EVAL);
    stackDepth -= 1;
}

void emitSlide(int n) {
    if (lastOp() == OP_SLIDE) codeStore[lastInstr + 1] += n;
    else emitInstrInt(OP_SLIDE, n);
    stackDepth -= n;
}

void emitMakeApplication(int n) {
    if (lastOp() == OP_MAKE_APPLICATION) codeStore[lastInstr + 1] += n;
    else emitInstrInt(OP_MAKE_APPLICATION, n);
    stackDepth -= n;
}

// Takes back a trailing application of m arguments, leaving one of m - 1 when m is not 1;
// returns whether there was one.
static bool takeBackApplication() {
    if (lastOp() != OP_MAKE_APPLICATION) return false;
    int m = codeStore[lastInstr + 1];
    nextInstr(lastInstr);
    if (m != 1) emitInstrInt(OP_MAKE_APPLICATION, m - 1);
    return true;
}

void emitUpdate(int k) {
    if (takeBackApplication()) emitInstrInt(OP_UPDATE_WITH_APPLICATION, k);
    else emitInstrInt(OP_UPDATE, k);
    stackDepth -= 1;
}

void emitRootUpdate() {
    if (takeBackApplication()) emitInstr0(OP_UPDATE_ROOT_WITH_APPLICATION);
    else emitInstr0(OP_UPDATE_ROOT);
}

void emitTest(Cell c, Label l) {
    if (isTuple(c)) return;
    if (isName(c) && name(c).number == NUMBER_SOLE_CONSTRUCTOR) return;
    emitInstrCellLabel(OP_TEST, c, l);
}

void emitContinuation(Label k) {
    if (k == LABEL_RETURN) emitInstr0(OP_RETURN);
    else if (k == LABEL_UPDATE_ROOT) emitRootUpdate();
    else if (k == LABEL_FALL_THROUGH) return;
    else emitInstrLabel(OP_GOTO, k);
}

// ---------------------------------------------------------------- constructor tables

void addCfunTable(Tycon t) {
    if (!isTycon(t) || tycon(t).what != TYCON_DATATYPE) return;
    List cs = tycon(t).defn;
    if (cs == NIL || !isPair(cs)) return;
    Cell c1 = fst(cs);
    if (!isName(c1) || !isConstructorNumber(name(c1).number)) return;
    if (snd(cs) == NIL) return;
    Cell c2 = fst(snd(cs));
    if (!isName(c2) || !isConstructorNumber(name(c2).number)) return;
    if (name(c1).code != 0) return;
    int n = length(cs);
    int at = getMem(n + 2);
    codeStore[at] = OP_TABLE;
    codeStore[at + 1] = static_cast<CodeWord>(n);
    int i = 0;
    for (List xs = cs; xs != NIL; xs = snd(xs)) codeStore[at + 2 + i++] = fst(xs);
    for (List xs = cs; xs != NIL; xs = snd(xs))
        if (isName(fst(xs))) name(fst(xs)).code = at;
}

// The table's count and entry i, of the table whose address is a constructor's code field.
static int tableCount(Name c) { return codeStore[name(c).code + 1]; }
static Name tableEntry(Name c, int i) { return codeStore[name(c).code + 2 + i]; }

Name succCfun(Name c) {
    int m = name(c).number;
    if (m == NUMBER_SOLE_CONSTRUCTOR) return NIL;
    return tableCount(c) >= m - 2 ? tableEntry(c, m - 3) : NIL;
}

Name nextCfun(Name c1, Name c2) {
    if (name(c1).number == NUMBER_SOLE_CONSTRUCTOR) return c1;
    int i = 2 * (name(c2).number - 4) - (name(c1).number - 4);
    return i >= 0 && i < tableCount(c1) ? tableEntry(c1, i) : NIL;
}

Name cfunByNum(Name c, int i) {
    if (name(c).number == NUMBER_SOLE_CONSTRUCTOR) return i == 0 ? c : NIL;
    return i >= 0 && i < tableCount(c) ? tableEntry(c, i) : NIL;
}

void externalPrim(Name n, const char* s) {
    errorReport(name(n).line, "Unknown primitive reference \"%s\"", s);
}

// ---------------------------------------------------------------- control

// Install allocates the store and plants the shared failure instruction at address 0; a reset
// closes a sequence that an error left open.
void codeStorage(int what) {
    switch (what) {
    case CTRL_INSTALL:
        if (codeStore == nullptr) {
            codeStore = static_cast<CodeWord*>(std::calloc(model::codeSize, sizeof(CodeWord)));
            if (codeStore == nullptr) fatal("Cannot allocate program memory");
        }
        assert(codeMark == 0);
        sharedFail = getMem(1);
        codeStore[sharedFail] = OP_FAIL;
        break;
    case CTRL_RESET:
        inSequence = false;
        break;
    default:
        break;
    }
}
