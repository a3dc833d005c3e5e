// The primitives of immutable arrays, of the I/O monad's references and of lazy state threads with their variables and arrays.
//
// While evaluating, only the control stack and the marked roots keep cells: a routine holds
// what it builds in working slots of the stack, and keeps in C++ locals only cells that are
// never indirections and that a slot reaches (an evaluated array, the cells of a chain),
// since a collection frees an indirection once it has pointed its referrers past it.
// Every routine checks the kind of what it takes apart, so that a primitive declared with a
// wrong type fails its frame instead of reading outside the heap.
#include "runtime/arrays.h"

#include <cstdint>
#include <vector>

#include "runtime/machine.h"
#include "runtime/primitives.h"
#include "toplevel/errors.h"
#include "typecheck/wellKnown.h"

namespace {

using Count = std::int64_t;   // element counts and offsets

// ---------------------------------------------------------------- arguments

// Evaluates argument k, which must be an array; answers the array cell.
Cell arrayArg(int b, int k) {
    eval(primArg(b, k));
    if (whnfArgs != 0 || !isTagged(whnfHead, TAG_ARRAY) || !isPair(snd(whnfHead))) evalFails(b);
    return whnfHead;
}

// Whether what was evaluated last is a reference.
bool whnfIsVariable() { return whnfArgs == 0 && isTagged(whnfHead, TAG_MUTABLE_VAR); }

// Evaluates argument k, which must be a reference; answers its cell.
Cell variableArg(int b, int k) {
    eval(primArg(b, k));
    if (!whnfIsVariable()) evalFails(b);
    return whnfHead;
}

// Evaluates the Int on top of the stack.
Count intOnTop(int b) {
    eval(top());
    if (whnfArgs != 0 || !isInt(whnfHead)) evalFails(b);
    return whnfInt;
}

// f (argument fArg) applied to the cell in slot x: an offset for the builders.
Count offsetBy(int b, int fArg, int x) {
    push(ap(primArg(b, fArg), stackAt(x)));
    return intOnTop(b);
}

// index (argument indexArg) applied to the array's bounds and to i (argument iArg).
Count indexOffset(int b, int indexArg, Cell array, int iArg) {
    push(ap(primArg(b, indexArg), fst(snd(array))));
    Cell applied = ap(top(), primArg(b, iArg));
    top() = applied;
    return intOnTop(b);
}

// Evaluates the bounds (argument boundsArg) and f of each; the number of elements is
// f upper - f lower + 1, or none when that is negative.
Count countFromBounds(int b, int boundsArg, int fArg) {
    const int height = sp;
    eval(primArg(b, boundsArg));
    if (whnfHead != mkTuple(2) || whnfArgs != 2) evalFails(b);
    const int low = sp, high = sp - 1;
    Count first = offsetBy(b, fArg, low);
    Count last = offsetBy(b, fArg, high);
    sp = height;
    return last - first + 1 < 0 ? 0 : last - first + 1;
}

// ---------------------------------------------------------------- chains

Cell firstElement(Cell array) { return snd(snd(array)); }

Count elementCount(Cell array) {
    Count n = 0;
    for (Cell c = firstElement(array); isPair(c); c = snd(c)) n++;
    return n;
}

// The chain cell of the element at offset k, or NIL when the array has none there.
Cell elementCell(Cell array, Count k) {
    if (k < 0) return NIL;
    Cell c = firstElement(array);
    for (; isPair(c) && k > 0; k--) c = snd(c);
    return isPair(c) ? c : NIL;
}

// Pushes a working slot holding n element cells, each holding argument fillArg, or 0 (empty)
// when fillArg is 0; the caller puts the bounds cell in front.
int pushSlots(int b, Count n, int fillArg) {
    push(NIL);
    for (Count k = 0; k < n; k++) {
        Cell c = pair(fillArg > 0 ? primArg(b, fillArg) : NIL, top());
        top() = c;
    }
    return sp;
}

// Puts the bounds cell in front of the element cells in slot chain.
void addBounds(int chain, Cell bounds) {
    Cell head = pair(bounds, stackAt(chain));
    stackAt(chain) = head;
}

// Pushes a working slot holding a copy of the array's chain, sharing its bounds and elements.
int pushCopy(Cell array) {
    push(NIL);
    Cell from = snd(array);
    Cell head = pair(fst(from), NIL);
    top() = head;
    Cell last = head;
    for (from = snd(from); isPair(from); from = snd(from)) {
        Cell c = pair(fst(from), NIL);
        snd(last) = c;
        last = c;
    }
    return sp;
}

// The root becomes the array of the chain in slot chain.
void rootArray(int b, int chain) {
    Cell root = stackAt(b);
    fst(root) = TAG_ARRAY;
    snd(root) = stackAt(chain);
}

// A new array cell of the chain in slot chain, which then holds it.
void wrapArray(int chain) {
    Cell array = pair(TAG_ARRAY, stackAt(chain));
    stackAt(chain) = array;
}

// The root shows _out_of_bounds applied to the bounds and the index, and fails.
[[noreturn]] void outOfBounds(int b, int chain, int index) {
    Cell f = ap(nameOutBounds, fst(stackAt(chain)));
    updateRootApplication(b, f, stackAt(index));
    evalFails(b);
}

// Puts each (index, value) of the association list (argument listArg) into its element of
// the chain in slot chain, at the offset f (argument fArg) gives. With g (argument gArg, 0
// for none) an element e becomes g e value; without, an empty element takes the value and
// one already given takes _undefined_array_element. The list moves to a slot of its own,
// which always holds what is still to do, so that the part consumed can be collected.
void fillFrom(int b, int listArg, int chain, int fArg, int gArg) {
    std::vector<Cell> elements;   // the chain's cells by offset; the chain keeps them
    for (Cell c = snd(stackAt(chain)); isPair(c); c = snd(c)) elements.push_back(c);
    const Count n = static_cast<Count>(elements.size());
    push(primArg(b, listArg));
    primArg(b, listArg) = NIL;
    const int list = sp;
    for (;;) {
        sp = list;
        eval(stackAt(list));
        if (whnfHead == nameNil && whnfArgs == 0) break;
        if (whnfHead != nameCons || whnfArgs != 2) evalFails(b);
        stackAt(list) = stackAt(sp - 1);   // the tail; the association stays on top
        eval(stackAt(sp));
        if (whnfHead != mkTuple(2) || whnfArgs != 2) evalFails(b);
        const int index = sp, value = sp - 1;
        Count k = offsetBy(b, fArg, index);
        if (k < 0 || k >= n) outOfBounds(b, chain, index);
        Cell element = elements[static_cast<std::size_t>(k)];
        if (gArg == 0) {
            fst(element) = fst(element) == NIL ? stackAt(value) : nameEltUndef;
        } else {
            push(ap(primArg(b, gArg), fst(element)));
            Cell combined = ap(top(), stackAt(value));
            fst(element) = combined;
        }
    }
    sp = list - 1;
}

// ---------------------------------------------------------------- state threads

// The root becomes the pair (x, s), s the state in argument stateArg; x needs no root of
// its own until this allocation.
void withState(int b, Cell x, int stateArg) {
    Cell half = ap(mkTuple(2), x);
    updateRootApplication(b, half, primArg(b, stateArg));
}

Cell truth(bool x) { return x ? nameTrue : nameFalse; }

}  // namespace

// ---------------------------------------------------------------- building arrays

// A new array: its elements from the associations, undefined where none or two were given.
void primArray(int b) {
    Count n = countFromBounds(b, 2, 1);
    int chain = pushSlots(b, n, 0);
    addBounds(chain, primArg(b, 2));
    fillFrom(b, 3, chain, 1, 0);
    for (Cell c = snd(stackAt(chain)); isPair(c); c = snd(c))
        if (fst(c) == NIL) fst(c) = nameEltUndef;
    rootArray(b, chain);
}

// A copy whose listed elements are replaced; the others are shared with the old array.
void primUpdate(int b) {
    Cell old = arrayArg(b, 2);
    int chain = pushSlots(b, elementCount(old), 0);
    addBounds(chain, fst(snd(old)));
    fillFrom(b, 3, chain, 1, 0);
    Cell o = firstElement(old);
    for (Cell c = snd(stackAt(chain)); isPair(c) && isPair(o); c = snd(c), o = snd(o))
        if (fst(c) == NIL) fst(c) = fst(o);
    rootArray(b, chain);
}

// A copy of the array with g applied to each listed element and its value, in list order.
void primAccum(int b) {
    Cell old = arrayArg(b, 3);
    int chain = pushCopy(old);
    fillFrom(b, 4, chain, 1, 2);
    rootArray(b, chain);
}

// A new array whose elements start as the initial value and accumulate the listed values.
void primAccumArray(int b) {
    Count n = countFromBounds(b, 4, 1);
    int chain = pushSlots(b, n, 3);
    addBounds(chain, primArg(b, 4));
    fillFrom(b, 5, chain, 1, 2);
    rootArray(b, chain);
}

// A copy whose elements are g applied to the old ones, left unevaluated.
void primAmap(int b) {
    Cell old = arrayArg(b, 1);
    int chain = pushCopy(old);
    for (Cell c = snd(stackAt(chain)); isPair(c); c = snd(c)) {
        Cell applied = ap(primArg(b, 2), fst(c));
        fst(c) = applied;
    }
    rootArray(b, chain);
}

// ---------------------------------------------------------------- reading arrays

// The element at the offset the index function gives; one outside the array fails.
void primSubscript(int b) {
    Cell array = arrayArg(b, 2);
    Cell element = elementCell(array, indexOffset(b, 3, array, 1));
    if (element == NIL) evalFails(b);
    updateRoot(b, fst(element));
}

void primBounds(int b) {
    Cell array = arrayArg(b, 1);
    updateRoot(b, fst(snd(array)));
}

// The list of the elements, built from its front: slot list holds it, last its last cons.
void primElems(int b) {
    Cell array = arrayArg(b, 1);
    push(nameNil);
    const int list = sp;
    Cell last = NIL;
    for (Cell c = firstElement(array); isPair(c); c = snd(c)) {
        push(ap(nameCons, fst(c)));
        Cell link = ap(top(), nameNil);
        drop();
        if (last == NIL) stackAt(list) = link;
        else snd(last) = link;
        last = link;
    }
    updateRoot(b, stackAt(list));
}

// ---------------------------------------------------------------- references

void primNewRef(int b) {
    Cell variable = pair(TAG_MUTABLE_VAR, primArg(b, 3));
    updateRootApplication(b, primArg(b, 1), variable);
}

void primGetRef(int b) {
    Cell variable = variableArg(b, 3);
    updateRootApplication(b, primArg(b, 1), snd(variable));
}

void primSetRef(int b) {
    Cell variable = variableArg(b, 4);
    snd(variable) = primArg(b, 3);
    updateRootApplication(b, primArg(b, 1), nameUnit);
}

void primEqRef(int b) {
    Cell x = variableArg(b, 2);
    Cell y = variableArg(b, 1);
    updateRoot(b, truth(x == y));
}

// ---------------------------------------------------------------- state threads

void primRunST(int b) {
    Cell started = ap(primArg(b, 1), nameUnit);
    updateRootApplication(b, nameFst, started);
}

void primSTReturn(int b) { updateRootApplication(b, mkTuple(2), primArg(b, 1)); }

// k (fst r) (snd r), the one application r = m s shared by both.
void primSTBind(int b) {
    push(ap(primArg(b, 3), primArg(b, 1)));
    const int r = sp;
    push(ap(nameFst, stackAt(r)));
    Cell next = ap(nameSnd, stackAt(r));
    push(next);
    Cell applied = ap(primArg(b, 2), stackAt(r + 1));
    updateRootApplication(b, applied, stackAt(r + 2));
}

void primSTInter(int b) {
    push(ap(primArg(b, 2), primArg(b, 1)));
    Cell result = ap(nameFst, top());
    withState(b, result, 1);
}

void primSTNew(int b) {
    eval(primArg(b, 1));
    Cell variable = pair(TAG_MUTABLE_VAR, primArg(b, 2));
    withState(b, variable, 1);
}

// The variable holds the value from now on; a cell that is no variable is an internal error.
void primSTAssign(int b) {
    eval(primArg(b, 1));
    eval(primArg(b, 3));
    if (!whnfIsVariable()) internal("type error in assign");
    snd(whnfHead) = primArg(b, 2);
    withState(b, nameUnit, 1);
}

// The variable's value; a cell that is no variable is an internal error.
void primSTDeref(int b) {
    eval(primArg(b, 1));
    eval(primArg(b, 2));
    if (!whnfIsVariable()) internal("type error in deref");
    withState(b, snd(whnfHead), 1);
}

void primSTMutVarEq(int b) {
    Cell x = variableArg(b, 2);
    Cell y = variableArg(b, 1);
    updateRoot(b, truth(x == y));
}

// A new mutable array, every element sharing the initial value, paired with the state.
void primSTNewArr(int b) {
    eval(primArg(b, 1));
    Count n = countFromBounds(b, 3, 4);
    int chain = pushSlots(b, n, 2);
    addBounds(chain, primArg(b, 3));
    wrapArray(chain);
    withState(b, stackAt(chain), 1);
}

// The element at the index's offset, read once the state is evaluated.
void primSTReadArr(int b) {
    eval(primArg(b, 1));
    Cell array = arrayArg(b, 3);
    Cell element = elementCell(array, indexOffset(b, 4, array, 2));
    if (element == NIL) evalFails(b);
    withState(b, fst(element), 1);
}

// The element at the index's offset is overwritten in place, once the state is evaluated.
void primSTWriteArr(int b) {
    eval(primArg(b, 1));
    Cell array = arrayArg(b, 4);
    Cell element = elementCell(array, indexOffset(b, 5, array, 3));
    if (element == NIL) evalFails(b);
    fst(element) = primArg(b, 2);
    withState(b, nameUnit, 1);
}

// An immutable copy of the mutable array as it stands once the state is evaluated.
void primSTFreeze(int b) {
    eval(primArg(b, 1));
    Cell array = arrayArg(b, 2);
    int chain = pushCopy(array);
    wrapArray(chain);
    withState(b, stackAt(chain), 1);
}

void primSTArrEq(int b) {
    Cell x = arrayArg(b, 2);
    Cell y = arrayArg(b, 1);
    updateRoot(b, truth(x == y));
}
