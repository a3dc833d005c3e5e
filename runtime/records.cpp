// The primitives of extensible records: extension, breaking apart, selection, and the show and equality of record rows.
//
// Every routine checks what it takes apart before it walks it: a primitive declared with a
// wrong type hands it any value, and the answer to that is a failure of the frame, never a
// read past a record's fields. The arguments' slots hold the new cells as they are made, so
// each is reachable from the stack while the next is allocated; field values are read out of
// their lists at the moment they are used, since a collection may collapse an indirection
// that a copy held in a local would still point at.
#include "runtime/records.h"

#include <cstdint>

#include "runtime/codeGen.h"
#include "runtime/machine.h"
#include "runtime/primitives.h"
#include "typecheck/wellKnown.h"

// ---------------------------------------------------------------- taking records apart

namespace {

// Evaluates the label position in slot k of the frame at b: an Int from 0 up, else the frame fails.
std::int64_t positionArg(int b, int k) {
    eval(primArg(b, k));
    if (!isInt(whnfHead) || whnfInt < 0) evalFails(b);
    return whnfInt;
}

// Evaluates the record in slot k of the frame at b and leaves the record cell in that slot.
// It must have a field at position n, or when extending at least n fields; answers the link
// that holds field n (NIL when extending past the last field).
Cell recordArg(int b, int k, std::int64_t n, bool extending) {
    eval(primArg(b, k));
    Cell r = whnfHead;
    if (whnfArgs != 0 || !isTagged(r, TAG_RECORD)) evalFails(b);
    primArg(b, k) = r;
    Cell link = snd(r);
    for (std::int64_t i = 0; i < n; i++) {
        if (!isPair(link)) evalFails(b);
        link = snd(link);
    }
    if (extending ? link != NIL && !isPair(link) : !isPair(link)) evalFails(b);
    return link;
}

// Copies the first n field values of the list from into new links hung under holder's
// second component, one after another, so the chain stays reachable through holder (which
// must be rooted) while it grows. Answers the last new link, or holder when n is 0; its
// second component is left for the caller to set.
Cell copyFields(Cell holder, Cell from, std::int64_t n) {
    Cell last = holder;
    for (std::int64_t i = 0; i < n; i++, from = snd(from)) {
        Cell link = pair(fst(from), NIL);
        snd(last) = link;
        last = link;
    }
    return last;
}

// Breaks the record in slot k at position n: the record without field n goes into slot
// into, and the answer is the link of field n, reachable from the record still in slot k.
Cell breakRecord(int b, int k, std::int64_t n, int into) {
    Cell at = recordArg(b, k, n, false);
    Cell rest = pair(TAG_RECORD, NIL);
    primArg(b, into) = rest;
    Cell last = copyFields(rest, snd(primArg(b, k)), n);
    snd(last) = snd(at);
    return at;
}

// The applications f x, kept in slot k in place of f.
void applyInSlot(int b, int k, Cell x) {
    Cell a = ap(primArg(b, k), x);
    primArg(b, k) = a;
}

// The name f in slot k applied to the value there (f x in place of x).
void applyToSlot(int b, int k, Name f) {
    Cell a = ap(f, primArg(b, k));
    primArg(b, k) = a;
}

}  // namespace

// ---------------------------------------------------------------- extension, break, selection

// The root itself becomes the new record, so it is the holder of the copied fields.
void primRecExt(int b) {
    std::int64_t n = positionArg(b, 3);
    Cell at = recordArg(b, 1, n, true);
    Cell root = stackAt(b);
    fst(root) = TAG_RECORD;
    snd(root) = NIL;
    Cell last = copyFields(root, snd(primArg(b, 1)), n);
    Cell field = pair(primArg(b, 2), at);
    snd(last) = field;
}

// The pair (field n, the rest): the field's value on top once the pair is evaluated.
void primRecBrk(int b) {
    std::int64_t n = positionArg(b, 2);
    Cell at = breakRecord(b, 1, n, 2);
    Cell withField = ap(mkTuple(2), fst(at));
    updateRootApplication(b, withField, primArg(b, 2));
}

void primRecSel(int b) {
    std::int64_t n = positionArg(b, 2);
    Cell at = recordArg(b, 1, n, false);
    updateRoot(b, fst(at));
}

// ---------------------------------------------------------------- show and equality

// _recShw l ds n dr r: insertField l (showsPrec ds 0 v) (showRecRow dr r'), (v, r') the
// break of r at n. Slots: l b+5, ds b+4, n b+3, dr b+2, r b+1. Without the prelude's
// functions the frame fails, as an undefined value does.
void primRecShw(int b) {
    if (nameInsFld == NIL || nameShowRecRow == NIL || nameShowsPrec == NIL) evalFails(b);
    std::int64_t n = positionArg(b, 3);
    Cell at = breakRecord(b, 1, n, 3);
    applyToSlot(b, 4, nameShowsPrec);
    applyInSlot(b, 4, mkInt(0));
    applyInSlot(b, 4, fst(at));
    applyToSlot(b, 2, nameShowRecRow);
    applyInSlot(b, 2, primArg(b, 3));
    applyToSlot(b, 5, nameInsFld);
    applyInSlot(b, 5, primArg(b, 4));
    updateRootApplication(b, primArg(b, 5), primArg(b, 2));
}

// _recEq l de n dr p q: insertField l ((==) de x y) (eqRecRow dr p' q'), (x, p') and
// (y, q') the breaks of p and q at n. Slots: l b+6, de b+5, n b+4, dr b+3, p b+2, q b+1.
void primRecEq(int b) {
    if (nameInsFld == NIL || nameEqRecRow == NIL || nameEq == NIL) evalFails(b);
    std::int64_t n = positionArg(b, 4);
    Cell x = breakRecord(b, 2, n, 4);
    applyToSlot(b, 5, nameEq);
    applyInSlot(b, 5, fst(x));
    Cell y = breakRecord(b, 1, n, 2);
    applyInSlot(b, 5, fst(y));
    applyToSlot(b, 3, nameEqRecRow);
    applyInSlot(b, 3, primArg(b, 4));
    applyInSlot(b, 3, primArg(b, 2));
    applyToSlot(b, 6, nameInsFld);
    applyInSlot(b, 6, primArg(b, 5));
    updateRootApplication(b, primArg(b, 6), primArg(b, 3));
}
