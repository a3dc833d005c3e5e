// The evaluator: eval and unwind, the code interpreter, string expansion, the failure catch and the machine's control routine.
#include "runtime/machine.h"

#include <cassert>
#include <cstdint>
#include <cstring>

#include "console/console.h"
#include "runtime/codeStore.h"
#include "runtime/gc.h"
#include "runtime/nativeStack.h"
#include "runtime/primitives.h"
#include "runtime/text.h"
#include "runtime/valuePrinter.h"
#include "toplevel/broadcast.h"
#include "toplevel/errors.h"
#include "toplevel/machdep.h"
#include "toplevel/options.h"
#include "typecheck/compile.h"
#include "typecheck/wellKnown.h"

Cell whnfHead = NIL;
int whnfArgs = 0;
Int whnfInt = 0;
float whnfFloat = 0.0f;
std::uint64_t numReductions = 0;
Cell failedGraph = NIL;

// ---------------------------------------------------------------- the message pump
// The evaluator pumps at every indirection and every name it meets. The console's own poll
// is cheap but still a call; an inline countdown makes most steps a decrement. A Stop is
// recorded by the console and run by the next pump, so it answers within pumpInterval steps.

constexpr int pumpInterval = 256;
static int pumpCountdown = pumpInterval;

[[gnu::noinline]] static void pumpNow() {
    pumpCountdown = pumpInterval;
    WinKbhit(hWndText);
}

static inline void pump() {
    if (--pumpCountdown <= 0) pumpNow();
}

// ---------------------------------------------------------------- the catch
// A failure under evalWithNoError unwinds to it as an EvalFailure; nothing else catches one.
// evalCatch says whether such a catch is active.

namespace {
struct EvalFailure {};
}  // namespace

static bool evalCatch = false;

// Sets a new catch for its lifetime and restores the previous one on every way out: a
// failure, a normal end, an error or Stop on their way to the command loop.
class CatchScope {
public:
    CatchScope() : saved_(evalCatch) { evalCatch = true; }
    ~CatchScope() { evalCatch = saved_; }
    CatchScope(const CatchScope&) = delete;
    CatchScope& operator=(const CatchScope&) = delete;

private:
    bool saved_;
};

// ---------------------------------------------------------------- string expansion

// Turns the string literal s into (:) c rest, rest a string literal for the remaining text,
// or into an indirection to [] at the end of the text. The lexer stores a backslash as two
// and a NUL as a backslash and '0'; a backslash just before the terminator yields NUL and
// ends the string there, so expansion never reads past the terminator.
static void expandString(Cell s) {
    Text t = static_cast<Text>(snd(s));
    assert(t >= 0 && t < TEXT_SIZE);
    unsigned char c = static_cast<unsigned char>(textTable[t]);
    if (c == '\0') {
        fst(s) = TAG_INDIRECT;
        snd(s) = nameNil;
        return;
    }
    if (c == '\\') {
        unsigned char next = static_cast<unsigned char>(textTable[t + 1]);
        if (next != '\0') t++;   // a terminator stays, as the rest: the empty string
        c = next == '\\' ? '\\' : '\0';
    }
    push(s);   // s may be held by nothing else while the rest is allocated
    Cell rest = pair(TAG_STRING, static_cast<Cell>(t + 1));
    s = pop();
    fst(s) = consChar(c);
    snd(s) = rest;
}

// ---------------------------------------------------------------- eval and unwind

// Follows an indirection chain from c, pumping at each step.
static inline Cell skipIndirections(Cell c) {
    while (isPair(c) && fst(c) == TAG_INDIRECT) {
        pump();
        c = snd(c);
    }
    return c;
}

// The frame's reduction: the A application nodes nearest the head lie in the top A slots;
// one slot more is pushed, and each slot from the top down takes the argument of the node
// one slot lower, so that the outermost node (the redex root) stays at the base and the
// arguments follow it, the last first.
static inline int makeFrame(int arity) {
    push(NIL);
    int b = sp - arity;
    for (int i = sp; i > b; i--) cellStack[i] = snd(cellStack[i - 1]);
    return b;
}

void eval(Cell e) {
    checkNativeStack();
    const int base = sp;
    for (;;) {
        if (isPair(e)) {
            Cell f = fst(e);
            if (f <= 0 || f > MAX_TAG) {   // an application
                push(e);
                e = f;
                continue;
            }
            switch (f) {
            case TAG_INDIRECT:
                pump();
                e = snd(e);
                continue;
            case TAG_STRING:
                expandString(e);
                continue;
            case TAG_INT:
                whnfInt = static_cast<Int>(snd(e));
                break;
            case TAG_FLOAT:
                whnfFloat = floatOf(e);
                break;
            default:
                break;
            }
            break;
        }
        if (isSmallInt(e)) {
            whnfInt = intOf(e);
            break;
        }
        if (!isName(e)) break;

        pump();
        Name n = e;
        if (isConstructorNumber(name(n).number)) break;
        int arity = name(n).arity;
        if (sp - base < arity) break;   // a partial application
        if (arity == 0) {
            if (name(n).defn == NIL) {
                int height = sp;
                push(n);
                if (name(n).primitive != nullptr) name(n).primitive(sp);
                else runCode(name(n).code, sp);
                numReductions++;
                name(n).defn = top();
                sp = height;
            }
            e = name(n).defn;
            if (sp > base) fst(cellStack[sp]) = e;
            continue;
        }
        int b = makeFrame(arity);
        if (name(n).primitive != nullptr) name(n).primitive(b);
        else runCode(name(n).code, b);
        numReductions++;
        sp = b - 1;
        e = cellStack[b];
    }

    // The spine is rebuilt without indirections, and the arguments replace the nodes.
    whnfHead = e;
    whnfArgs = sp - base;
    Cell previous = e;
    for (int i = sp; i > base; i--) {
        Cell node = cellStack[i];
        fst(node) = previous;
        cellStack[i] = snd(node);
        previous = node;
    }
}

void unwind(Cell e) {
    whnfArgs = 0;
    for (;;) {
        if (isPair(e)) {
            Cell f = fst(e);
            if (f <= 0 || f > MAX_TAG) {
                push(snd(e));
                whnfArgs++;
                e = f;
                continue;
            }
            if (f == TAG_INDIRECT) {
                pump();
                e = snd(e);
                continue;
            }
            if (f == TAG_STRING) {
                expandString(e);
                continue;
            }
            if (f == TAG_INT) whnfInt = static_cast<Int>(snd(e));
            else if (f == TAG_FLOAT) whnfFloat = floatOf(e);
        } else if (isSmallInt(e)) {
            whnfInt = intOf(e);
        }
        break;
    }
    whnfHead = e;
}

// ---------------------------------------------------------------- the code interpreter

// The float operand of the instruction at pc, as emitInstrFloat stored it.
static inline float floatOperand(int pc) {
#if KOLU_SMALL_MODEL
    return floatFromParts(codeStore[pc + 1], codeStore[pc + 2]);
#else
    std::uint32_t bits = static_cast<std::uint32_t>(codeStore[pc + 1]);
    float x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
#endif
}

void runCode(int address, int b) {
    const CodeWord* code = codeStore;
    int pc = address;
    for (;;) {
        switch (code[pc]) {
        case OP_LOAD:
            push(cellStack[b + code[pc + 1]]);
            pc += 2;
            break;
        case OP_CELL:
            push(code[pc + 1]);
            pc += 2;
            break;
        case OP_CHAR:
            push(mkChar(code[pc + 1]));
            pc += 2;
            break;
        case OP_INT: {
            Cell n = mkInt(static_cast<Int>(code[pc + 1]));
            push(n);
            pc += 2;
            break;
        }
        case OP_FLOAT: {
            Cell x = mkFloat(floatOperand(pc));
            push(x);
            pc += KOLU_SMALL_MODEL ? 3 : 2;
            break;
        }
        case OP_STRING: {
            Cell s = pair(TAG_STRING, code[pc + 1]);
            push(s);
            pc += 2;
            break;
        }
        case OP_MAKE_APPLICATION:
            for (int n = code[pc + 1]; n > 0; n--) {
                Cell a = pair(cellStack[sp], cellStack[sp - 1]);
                cellStack[--sp] = a;
            }
            pc += 2;
            break;
        case OP_UPDATE: {
            Cell v = pop();
            Cell c = cellStack[b + code[pc + 1]];
            fst(c) = TAG_INDIRECT;
            snd(c) = v;
            pc += 2;
            break;
        }
        case OP_UPDATE_WITH_APPLICATION: {
            Cell f = pop();
            Cell a = pop();
            Cell c = cellStack[b + code[pc + 1]];
            fst(c) = f;
            snd(c) = a;
            pc += 2;
            break;
        }
        case OP_EVAL:
            eval(pop());
            pc += 1;
            break;
        case OP_RETURN:
            return;
        case OP_TEST:
            pc = whnfHead == code[pc + 1] ? pc + 3 : code[pc + 2];
            break;
        case OP_GOTO:
            pc = code[pc + 1];
            break;
        case OP_SET_STACK:
            sp = b + code[pc + 1];
            pc += 2;
            break;
        case OP_ROOT: {
            Cell c = skipIndirections(cellStack[b]);
            for (int n = code[pc + 1]; n > 0; n--) c = skipIndirections(fst(c));
            push(c);
            pc += 2;
            break;
        }
        case OP_SLIDE: {
            Cell t = cellStack[sp];
            sp -= code[pc + 1];
            cellStack[sp] = t;
            pc += 2;
            break;
        }
        case OP_STRICT_APPLICATION: {
            eval(cellStack[sp - 1]);
            sp -= whnfArgs;
            Cell a = pair(cellStack[sp], cellStack[sp - 1]);
            cellStack[--sp] = a;
            pc += 1;
            break;
        }
        case OP_LOAD_AND_EVAL:
            eval(cellStack[b + code[pc + 1]]);
            pc += 2;
            break;
        case OP_UPDATE_ROOT_WITH_APPLICATION: {
            Cell root = cellStack[b];
            fst(root) = cellStack[sp];
            snd(root) = cellStack[sp - 1];
            return;
        }
        case OP_UPDATE_ROOT: {
            Cell root = cellStack[b];
            fst(root) = TAG_INDIRECT;
            snd(root) = cellStack[sp];
            return;
        }
        case OP_TABLE:
        case OP_FAIL:
            evalFails(b);
        case OP_ALLOCATE: {
            int n = code[pc + 1];
            if (sp >= model::stackSize - n) stackOverflow();
            for (; n > 0; n--) {
                Cell c = pair(NIL, NIL);
                cellStack[++sp] = c;
            }
            pc += 2;
            break;
        }
        default:
            internal("illegal instruction");
        }
    }
}

void graphForExp() { runCode(inputCode, sp); }

// ---------------------------------------------------------------- failures

Cell evalWithNoError(Cell e) {
    CatchScope scope;
    try {
        eval(e);
    } catch (const EvalFailure&) {
        return failedGraph;
    }
    return NIL;
}

void evalFails(int b) {
    Cell g = cellStack[b];
    while (isPair(g) && fst(g) == TAG_INDIRECT) g = snd(g);
    failedGraph = g;
    if (failOnError) abandon("Program", failedGraph);
    if (evalCatch) throw EvalFailure{};
    internal("uncaught eval error");
}

// ---------------------------------------------------------------- control

// Install allocates the code store (with the shared failure instruction); a reset closes a
// sequence an error left open and forgets the state of an evaluation it abandoned; the mark
// keeps the last failure's graph and head, which callers still read after the evaluation.
void machine(int what) {
    switch (what) {
    case CTRL_INSTALL:
        codeStorage(CTRL_INSTALL);
        break;
    case CTRL_RESET:
        codeStorage(CTRL_RESET);
        evalCatch = false;
        whnfHead = NIL;
        whnfArgs = 0;
        failedGraph = NIL;
        pumpCountdown = pumpInterval;
        break;
    case CTRL_MARK:
        failedGraph = markExpr(failedGraph);
        whnfHead = markExpr(whnfHead);
        break;
    default:
        break;
    }
}
