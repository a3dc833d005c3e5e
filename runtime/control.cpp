// The primitives of control (choice, failure, conditional, selection, strictness, tracing) and of enumeration types.
//
// Every routine checks the kind of what it evaluated before it uses it: a primitive declared
// with a wrong type hands it any value, and the answer to that is a failure of the frame,
// never a read of fields or tables that are not there.
#include "runtime/control.h"

#include "console/console.h"
#include "runtime/codeStore.h"
#include "runtime/machine.h"
#include "runtime/primitives.h"
#include "typecheck/wellKnown.h"

// ---------------------------------------------------------------- choice and failure

// Evaluates first under a catch: its value, or second after a match failure; any other
// failure is passed on with the root showing the failing graph.
void primFatbar(int b) {
    Cell first = primArg(b, 2);
    Cell failed = evalWithNoError(first);
    if (failed == NIL) {
        updateRoot(b, first);
    } else if (failed == nameFail) {
        updateRoot(b, primArg(b, 1));
    } else {
        updateRoot(b, failed);
        evalFails(b);
    }
}

void primFail(int b) { evalFails(b); }

// ---------------------------------------------------------------- conditional and selection

void primIf(int b) {
    eval(primArg(b, 3));
    updateRoot(b, whnfHead == nameTrue ? primArg(b, 2) : primArg(b, 1));
}

// _SEL c e i: field i (from 1) of e, which must be built with constructor c and have that field.
void primSel(int b) {
    Cell i = primArg(b, 1);
    if (!isInt(i)) {
        eval(i);
        if (!isInt(whnfHead)) evalFails(b);
        i = whnfHead;
    }
    Int field = intOf(i);
    eval(primArg(b, 2));
    if (whnfHead != primArg(b, 3) || field < 1 || field > whnfArgs) evalFails(b);
    updateRoot(b, stackAt(sp - (field - 1)));
}

// ---------------------------------------------------------------- strictness

void primStrict(int b) {
    eval(primArg(b, 1));
    updateRootApplication(b, primArg(b, 2), primArg(b, 1));
}

void primSeq(int b) {
    eval(primArg(b, 2));
    updateRoot(b, primArg(b, 1));
}

// trace s x: writes the characters of s to the console, then stands for x unevaluated. The
// slot of s holds the part of the string still to write, so each tail stays rooted.
void primTrace(int b) {
    consoleFlush(stdout);
    int rest = b + 2;
    for (;;) {
        sp = rest;
        eval(stackAt(rest));
        if (whnfHead != nameCons || whnfArgs != 2) break;
        int tail = sp - 1;
        eval(stackAt(sp));
        if (!isChar(whnfHead)) evalFails(b);
        WinPutchar(hWndText, charOf(whnfHead));
        stackAt(rest) = stackAt(tail);
    }
    updateRoot(b, primArg(b, 1));
}

// ---------------------------------------------------------------- enumerations

namespace {

// A constructor: a name numbered as one.
bool isConstructor(Cell c) { return isName(c) && isConstructorNumber(name(c).number); }

// A constructor whose neighbours can be looked up: a sole constructor, or one whose type
// has its table of constructors in the code store.
bool hasConstructorTable(Cell c) {
    if (!isConstructor(c)) return false;
    if (name(c).number == NUMBER_SOLE_CONSTRUCTOR) return true;
    int at = name(c).code;
    return codeStore != nullptr && at > 0 && at + 1 < codeMark && codeStore[at] == OP_TABLE &&
           name(c).number - NUMBER_SOLE_CONSTRUCTOR <= codeStore[at + 1];
}

// The position of a constructor in its type: 0 for a sole constructor.
int indexOf(Name c) {
    int number = name(c).number;
    return number == NUMBER_SOLE_CONSTRUCTOR ? 0 : number - NUMBER_SOLE_CONSTRUCTOR - 1;
}

// Evaluates the value in slot k of the frame at b, which must be a constructor (one with a
// table when neighbours are wanted); the frame fails otherwise.
Name constructorArg(int b, int k, bool withTable) {
    eval(primArg(b, k));
    Cell c = whnfHead;
    if (withTable ? !hasConstructorTable(c) : !isConstructor(c)) evalFails(b);
    return c;
}

// Evaluates the pair (l, h) in slot k and then both components; answers their constructors.
void boundsArg(int b, int k, Name& low, Name& high) {
    eval(primArg(b, k));
    if (whnfHead != mkTuple(2) || whnfArgs != 2) evalFails(b);
    int first = sp;
    eval(stackAt(first));
    low = whnfHead;
    eval(stackAt(first - 1));
    high = whnfHead;
    if (!isConstructor(low) || !isConstructor(high)) evalFails(b);
}

// The root becomes x : tail (tail already rooted, or a cell that needs no root).
void rootCons(int b, Name x, Cell tail) {
    Cell head = ap(nameCons, x);
    updateRootApplication(b, head, tail);
}

}  // namespace

void primConCmp(int b) {
    Name x = constructorArg(b, 2, false);
    Name y = constructorArg(b, 1, false);
    int mx = name(x).number, my = name(y).number;
    updateRoot(b, mx < my ? nameLT : mx == my ? nameEQ : nameGT);
}

// _range (l, h) is _FromTo l h.
void primEnRange(int b) {
    eval(primArg(b, 1));
    if (whnfHead != mkTuple(2) || whnfArgs != 2) evalFails(b);
    Cell f = ap(nameEnFrTo, stackAt(sp));
    updateRootApplication(b, f, stackAt(sp - 1));
}

void primEnIndex(int b) {
    Name low, high;
    boundsArg(b, 2, low, high);
    Name i = constructorArg(b, 1, false);
    if (indexOf(i) < indexOf(low) || indexOf(i) > indexOf(high)) evalFails(b);
    updateRoot(b, mkInt(indexOf(i) - indexOf(low)));
}

void primEnInRng(int b) {
    Name low, high;
    boundsArg(b, 2, low, high);
    Name i = constructorArg(b, 1, false);
    updateRoot(b, indexOf(low) <= indexOf(i) && indexOf(i) <= indexOf(high) ? nameTrue : nameFalse);
}

void primEnToEn(int b) {
    Name w = constructorArg(b, 2, true);
    eval(primArg(b, 1));
    if (!isInt(whnfHead)) evalFails(b);
    Name c = cfunByNum(w, whnfInt);
    if (c == NIL) evalFails(b);
    updateRoot(b, c);
}

void primEnFrEn(int b) {
    Name x = constructorArg(b, 1, false);
    updateRoot(b, mkInt(indexOf(x)));
}

// _From x is x : _From (succ x), ending after the last constructor.
void primEnFrom(int b) {
    Name x = constructorArg(b, 1, true);
    Name next = succCfun(x);
    if (next == NIL) {
        rootCons(b, x, nameNil);
        return;
    }
    push(ap(nameEnFrom, next));
    rootCons(b, x, top());
}

// _FromTo x y: the constructors from x up to y, [] when y comes before x.
void primEnFrTo(int b) {
    Name x = constructorArg(b, 2, true);
    Name y = constructorArg(b, 1, false);
    Name next = succCfun(x);
    if (x == y || (name(x).number < name(y).number && next == NIL)) {
        rootCons(b, x, nameNil);
    } else if (name(x).number < name(y).number) {
        push(ap(nameEnFrTo, next));
        top() = ap(top(), y);
        rootCons(b, x, top());
    } else {
        updateRoot(b, nameNil);
    }
}

// _FromThen x y: the progression x, y, ... as far as the type's constructors go.
void primEnFrTh(int b) {
    Name x = constructorArg(b, 2, true);
    Name y = constructorArg(b, 1, false);
    Name z = nextCfun(x, y);
    if (z == NIL) {
        push(ap(nameCons, y));
        top() = ap(top(), nameNil);
    } else {
        push(ap(nameEnFrTh, y));
        top() = ap(top(), z);
    }
    rootCons(b, x, top());
}
