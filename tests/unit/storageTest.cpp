// Tests of cells, their classification, Int cells, the control stack and the list and spine utilities.
#include <gtest/gtest.h>

#include <type_traits>

#include "runtime/gc.h"
#include "runtime/storage.h"
#include "tests/unit/testSupport.h"
#include "toplevel/errors.h"

namespace {

// These tests pin down how a cell, a plain integer, encodes its kind: fixed number ranges stand
// for the immediate kinds, and negative numbers name heap pairs. On that base they check the boxed
// and immediate forms of integers, then the spine and list utilities, several of which rework the
// cells they are given. The rest covers the control stack, overwriting, the reset and the heap
// size arithmetic. The tests share the interpreter's globals, so the fixture empties the stack
// around each one. Results such as argCount are side effects and have to be read before the next
// call that sets them.
class Storage : public ::testing::Test {
protected:
    // An sp of -1 means an empty stack: after n pushes sp is n - 1. Setting it before and after
    // each test keeps a stack that one test filled out of the next.
    void SetUp() override {
        ensureInstalled();
        sp = -1;
    }
    void TearDown() override { sp = -1; }

    // A list of small integers, built back to front.
    static Cell intList(std::initializer_list<int> xs) {
        Cell list = NIL;
        for (auto it = std::rbegin(xs); it != std::rend(xs); ++it) list = cons(mkInt(*it), list);
        return list;
    }
    // Needs a list that ends in NIL and holds only Int cells. NIL itself gives an empty vector.
    static std::vector<int> ints(Cell list) {
        std::vector<int> out;
        for (; list != NIL; list = snd(list)) out.push_back(intOf(fst(list)));
        return out;
    }
};

TEST_F(Storage, WhatIsClassifiesEveryRangeAtItsBounds) {
    struct Case { int cell; int what; };
    // Tags and specials classify as themselves, so their rows repeat the cell; cells of the other
    // ranges collapse to one code per range. Testing both ends catches an off-by-one between
    // neighbours, such as MAX_EXT at 400 and MIN_OFFSET at 401.
    const Case cases[] = {
        {0, 0},
        {MIN_TAG, MIN_TAG},
        {MAX_TAG, MAX_TAG},
        {MIN_SPECIAL, MIN_SPECIAL},
        {MAX_SPECIAL, MAX_SPECIAL},
        {MIN_TUPLE, WHAT_TUPLE},
        {MAX_TUPLE, WHAT_TUPLE},
        {MIN_EXT, WHAT_EXT},
        {MAX_EXT, WHAT_EXT},
        {MIN_OFFSET, WHAT_OFFSET},
        {MAX_OFFSET, WHAT_OFFSET},
        {MIN_TYCON, WHAT_TYCON},
        {MAX_TYCON, WHAT_TYCON},
        {MIN_NAME, WHAT_NAME},
        {MAX_NAME, WHAT_NAME},
        {MIN_INSTANCE, WHAT_INSTANCE},
        {MAX_INSTANCE, WHAT_INSTANCE},
        {MIN_CLASS, WHAT_CLASS},
        {MAX_CLASS, WHAT_CLASS},
        {MIN_CHAR, WHAT_CHAR},
        {MAX_CHAR, WHAT_CHAR},
        {MIN_SMALL_INT, TAG_INT},
        {model::maxCell, TAG_INT},
    };
    for (const Case& c : cases) EXPECT_EQ(whatIs(static_cast<Cell>(c.cell)), c.what) << c.cell;
}

TEST_F(Storage, RangesOfTheFullModelAreTheDocumentedOnes) {
    EXPECT_EQ(MAX_EXT, 400);
    EXPECT_EQ(MIN_OFFSET, 401);
    EXPECT_EQ(MIN_TYCON, 1425);
    EXPECT_EQ(mkTuple(2), 203);
    // Offsets run from 0 to 1023, so the last one is 401 + 1023 = 1424, directly below MIN_TYCON
    // at 1425.
    EXPECT_EQ(mkOffset(1023), MAX_OFFSET);
    EXPECT_EQ(mkChar(255), MAX_CHAR);
    // An ordinary if, so both branches are compiled in either model. The ranges are packed without
    // gaps, so enlarging one shifts those above it: in the small model 256 characters from 3215
    // put the first small integer at 3215 + 256 = 3471.
    if (KOLU_SMALL_MODEL) {
        EXPECT_EQ(SMALL_INT_ZERO, 18118);
        EXPECT_EQ(MIN_NAME, 1485);
        EXPECT_EQ(MAX_TYCON, 1484);
        EXPECT_EQ(MAX_NAME, 2984);
        EXPECT_EQ(MAX_INSTANCE, 3184);
        EXPECT_EQ(MAX_CLASS, 3214);
        EXPECT_EQ(MIN_CHAR, 3215);
        EXPECT_EQ(MIN_SMALL_INT, 3471);
    } else {
        EXPECT_EQ(SMALL_INT_ZERO, 1073750963);
        EXPECT_EQ(MIN_NAME, 1585);
        EXPECT_EQ(MAX_TYCON, 1584);
        EXPECT_EQ(MAX_NAME, 17584);
        EXPECT_EQ(MAX_INSTANCE, 17984);
        EXPECT_EQ(MAX_CLASS, 18024);
        EXPECT_EQ(MAX_CHAR, 18280);
        EXPECT_EQ(MIN_SMALL_INT, 18281);
    }
}

TEST_F(Storage, PairsAreApplicationsUnlessTaggedAndTagsAreTheirOwnKind) {
    // What makes a pair an application is that its first component is not a tag; even 0 will do as
    // the function part.
    Cell app = ap(0, mkInt(1));
    EXPECT_EQ(whatIs(app), WHAT_APPLICATION);
    Cell named = ap(MIN_NAME, mkInt(1));
    EXPECT_EQ(whatIs(named), WHAT_APPLICATION);
    EXPECT_EQ(getHead(named), MIN_NAME);
    // Reads the count that getHead left behind on the line before, so no other call that sets
    // argCount may come between them.
    EXPECT_EQ(argCount, 1);
    EXPECT_EQ(numArgs(app), 1);
    // Under a tag the second component is a raw number, here 7, and not a cell to be followed.
    Cell var = pair(TAG_VARID, 7);
    EXPECT_EQ(whatIs(var), TAG_VARID);
    EXPECT_TRUE(isVar(var));
    EXPECT_FALSE(isCon(var));
    EXPECT_FALSE(isVar(TAG_VARID));   // a bare tag is no node
    EXPECT_EQ(whatIs(pair(MAX_TAG, 0)), MAX_TAG);
    Cell special = pair(MIN_SPECIAL, mkInt(1));   // only tags make tagged nodes
    EXPECT_EQ(whatIs(special), WHAT_APPLICATION);
    EXPECT_EQ(numArgs(special), 1);
}

TEST_F(Storage, IntCellsAreImmediateExactlyInsideTheSmallRange) {
    const int zero = SMALL_INT_ZERO;
    // An immediate integer n is stored as zero + n, so the bounds follow from the ends of the cell
    // range. In the small model that gives 32767 - 18118 = 14649 at the top and 3471 - 18118 =
    // -14647 at the bottom.
    const int largestSmall = model::maxCell - zero;
    const int smallestSmall = MIN_SMALL_INT - zero;
    struct Case { long long n; bool immediate; };
    const Case cases[] = {
        {0, true},
        {largestSmall, true},
        {static_cast<long long>(largestSmall) + 1, false},
        {smallestSmall, true},
        {static_cast<long long>(smallestSmall) - 1, false},
        {model::maxInt, false},
        {model::minInt, false},
    };
    for (const Case& c : cases) {
        Int n = static_cast<Int>(c.n);
        Cell cell = mkInt(n);
        EXPECT_EQ(isSmallInt(cell), c.immediate) << c.n;
        // An integer outside the small range becomes a heap pair, so exactly one of the two forms
        // holds. isInt and intOf hide the difference from callers.
        EXPECT_EQ(isPair(cell), !c.immediate) << c.n;
        EXPECT_TRUE(isInt(cell)) << c.n;
        EXPECT_EQ(intOf(cell), n) << c.n;
    }
#if KOLU_SMALL_MODEL
    EXPECT_EQ(mkInt(14649), 32767);
    EXPECT_EQ(mkInt(-14647), 3471);
    EXPECT_TRUE(isPair(mkInt(14650)));
    EXPECT_TRUE(isPair(mkInt(-14648)));
#else
    // Traced by hand: 1073750963 + 1073732684 = 2147483647, the largest cell. The next integer up
    // no longer fits and is boxed, and likewise one below -1073732682 at the lower end.
    EXPECT_EQ(mkInt(1073732684), 2147483647);
    EXPECT_EQ(mkInt(-1073732682), 18281);
    EXPECT_TRUE(isPair(mkInt(1073732685)));
    EXPECT_TRUE(isPair(mkInt(-1073732683)));
#endif
}

TEST_F(Storage, SpineUtilitiesSeeArgumentsFirstFirst) {
    Cell f = MIN_NAME;
    // The last argument sits in the outermost node, so walking down from e meets 2 before 1.
    // getArgs and nthArg turn that round: argument 0 is the one applied first.
    Cell e = ap(ap(f, mkInt(1)), mkInt(2));
    EXPECT_EQ(getHead(e), f);
    EXPECT_EQ(argCount, 2);
    EXPECT_EQ(ints(getArgs(e)), (std::vector<int>{1, 2}));
    EXPECT_EQ(intOf(nthArg(0, e)), 1);
    EXPECT_EQ(intOf(nthArg(1, e)), 2);
    // A cell that is not an application is its own head, and argCount is set back to 0 rather than
    // keeping the earlier 2.
    EXPECT_EQ(getHead(mkInt(5)), mkInt(5));
    EXPECT_EQ(argCount, 0);

    Cell args = intList({3, 4, 5});
    // Taken before the call, because applyToArgs rewrites the links and args can no longer be
    // walked as a list afterwards.
    Cell lastCell = snd(snd(args));
    Cell rebuilt = applyToArgs(f, args);
    EXPECT_EQ(rebuilt, lastCell);   // the list cells became the application nodes
    // The first list cell held 3 and the rest of the list; it now holds f and 3, the innermost
    // application. The last cell became the outermost one and so is the result.
    EXPECT_EQ(fst(args), f);
    EXPECT_EQ(numArgs(rebuilt), 3);
    EXPECT_EQ(intOf(nthArg(0, rebuilt)), 3);
    EXPECT_EQ(intOf(nthArg(2, rebuilt)), 5);
}

TEST_F(Storage, ListUtilities) {
    EXPECT_EQ(length(NIL), 0);
    EXPECT_EQ(length(intList({1, 2, 3})), 3);
    EXPECT_EQ(ints(appendOnto(intList({1, 2}), intList({3}))), (std::vector<int>{1, 2, 3}));
    Cell b = intList({9});
    // With nothing to append to, the second list itself comes back, so callers must use the result
    // and not rely on the first argument being updated.
    EXPECT_EQ(appendOnto(NIL, b), b);
    EXPECT_EQ(ints(revOnto(intList({1, 2, 3}), intList({4}))), (std::vector<int>{3, 2, 1, 4}));
    Cell original = intList({1, 2});
    Cell dup = dupList(original);
    EXPECT_NE(dup, original);
    EXPECT_EQ(fst(dup), fst(original));   // elements are shared
    EXPECT_EQ(ints(copy(3, mkInt(7))), (std::vector<int>{7, 7, 7}));
    EXPECT_EQ(copy(0, mkInt(7)), NIL);
    // A negative count is treated like zero and gives the empty list.
    EXPECT_EQ(copy(-2, mkInt(7)), NIL);
    // The membership functions return the matching element, not a truth value or the list cell,
    // and NIL when there is none.
    EXPECT_EQ(intOf(intIsMember(2, intList({1, 2, 3}))), 2);
    EXPECT_EQ(intIsMember(5, intList({1, 2, 3})), NIL);
}

TEST_F(Storage, DestructiveUtilitiesReuseTheirCellsAndDupListDoesNot) {
    Cell a = intList({1, 2}), b = intList({3});
    Cell aLast = snd(a);
    EXPECT_EQ(appendOnto(a, b), a);
    EXPECT_EQ(snd(aLast), b);   // b is linked, not copied

    Cell r = intList({1, 2, 3});
    // Both ends are remembered first, since reversing swaps their roles: the old last cell leads
    // the result and the old first cell links to the tail.
    Cell rFirst = r, rLast = snd(snd(r));
    Cell tail = intList({4});
    Cell reversed = revOnto(r, tail);
    EXPECT_EQ(reversed, rLast);
    EXPECT_EQ(snd(rFirst), tail);

    Cell original = intList({1, 2, 3});
    Cell dup = dupList(original);
    EXPECT_EQ(ints(dup), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(ints(original), (std::vector<int>{1, 2, 3}));
    // Walks both lists in step and compares the list cells themselves; equal contents would not
    // show whether a cell had been reused.
    for (Cell p = original, q = dup; p != NIL; p = snd(p), q = snd(q)) EXPECT_NE(p, q);
    EXPECT_EQ(dupList(NIL), NIL);

    // Three separate pairs serve as elements because diffList compares cells, so which ones go is
    // unambiguous.
    Cell x = pair(TAG_VARID, 1), y = pair(TAG_VARID, 2), z = pair(TAG_VARID, 3);
    Cell zs = cons(x, cons(y, cons(z, NIL)));
    Cell yCell = snd(zs);
    Cell diff = diffList(zs, cons(x, NIL));
    EXPECT_EQ(diff, yCell);   // a's cells, order kept
    EXPECT_EQ(fst(snd(diff)), z);
    EXPECT_EQ(diffList(NIL, cons(x, NIL)), NIL);

    Cell cut = intList({1, 2, 3});
    // The second cell is kept so that the cut can be seen in it. A caller that still holds the
    // original list sees it shortened too.
    Cell second = snd(cut);
    EXPECT_EQ(take(2, cut), cut);
    EXPECT_EQ(snd(second), NIL);   // cut in place after the second cell
}

TEST_F(Storage, MembershipFindsTheFirstMatchingElement) {
    // v1 and v2 carry the same number under different variable tags, so both match 5 and the order
    // in the list decides: v1 comes first.
    Cell v1 = pair(TAG_VARID, 5), v2 = pair(TAG_VAROP, 5), other = pair(TAG_VARID, 6);
    Cell vars = cons(other, cons(v1, cons(v2, NIL)));
    EXPECT_EQ(varIsMember(5, vars), v1);
    EXPECT_EQ(varIsMember(7, vars), NIL);
    EXPECT_EQ(varIsMember(5, NIL), NIL);

    // Built by hand, because mkInt(2) would give the immediate form. The list then holds 2 in both
    // forms, and the boxed one is met first.
    Cell boxed = pair(TAG_INT, 2);   // compared by value, boxed or not
    Cell xs = cons(mkInt(1), cons(boxed, cons(mkInt(2), NIL)));
    EXPECT_EQ(intIsMember(2, xs), boxed);
    EXPECT_EQ(cellIsMember(boxed, xs), boxed);
    EXPECT_EQ(cellIsMember(pair(TAG_INT, 2), xs), NIL);   // identity, not value
}

TEST_F(Storage, TakeCutsInPlaceAndKeepsShortLists) {
    EXPECT_EQ(take(0, intList({1, 2, 3})), NIL);
    EXPECT_EQ(ints(take(2, intList({1, 2, 3}))), (std::vector<int>{1, 2}));
    // Asking for more elements than there are leaves the list whole and is no error.
    EXPECT_EQ(ints(take(5, intList({1, 2, 3}))), (std::vector<int>{1, 2, 3}));
}

TEST_F(Storage, RemoveCellAndDiffListCompareByIdentity) {
    Cell x = pair(TAG_VARID, 1), y = pair(TAG_VARID, 2);
    Cell xs = cons(y, cons(x, cons(y, NIL)));
    Cell removed = removeCell(y, xs);   // only the first y goes: the tail when it leads
    EXPECT_EQ(removed, snd(xs));
    EXPECT_EQ(length(removed), 2);
    EXPECT_EQ(fst(removed), x);
    EXPECT_EQ(fst(snd(removed)), y);

    // Starting from x, y, x, y, dropping the first y leaves x, x, y. The leading cell stays, so
    // the result is xs itself.
    xs = cons(x, cons(y, cons(x, cons(y, NIL))));
    removed = removeCell(y, xs);        // further in, the cell is unlinked in place
    EXPECT_EQ(removed, xs);
    EXPECT_EQ(length(removed), 3);
    EXPECT_EQ(fst(snd(removed)), x);
    EXPECT_EQ(fst(snd(snd(removed))), y);
    EXPECT_EQ(removeCell(x, NIL), NIL);
    EXPECT_EQ(length(removeCell(pair(TAG_VARID, 1), xs)), 3);   // an equal copy is not x

    // Unlike removeCell, diffList drops every occurrence: both x elements go although the second
    // list names x once.
    Cell zs = cons(x, cons(y, cons(x, NIL)));
    Cell diff = diffList(zs, cons(x, NIL));
    EXPECT_EQ(length(diff), 1);
    EXPECT_EQ(fst(diff), y);
    EXPECT_EQ(cellIsMember(y, diff), y);
    EXPECT_EQ(cellIsMember(x, diff), NIL);
    EXPECT_EQ(varIsMember(2, cons(x, cons(y, NIL))), y);
}

TEST_F(Storage, EveryStackSlotIsUsableAndOneMoreIsAnError) {
    // Filling runs sp from -1 up to stackSize - 1, the last valid slot. Only the push after that
    // raises the error, which arrives as a RecoveryJump with its message on the console.
    for (int i = 0; i < model::stackSize; i++) push(mkInt(i));
    EXPECT_EQ(sp, model::stackSize - 1);
    EXPECT_THROW(push(mkInt(0)), RecoveryJump);
    EXPECT_NE(consoleText().find("Control stack overflow"), std::string::npos);
    sp = -1;
    push(mkInt(1));   // after the error the stack works again
    EXPECT_EQ(pop(), mkInt(1));
}

TEST_F(Storage, OverwriteCopiesBothComponentsAndRefusesImmediates) {
    Cell a = pair(TAG_VARID, 3), b = pair(TAG_CONID, 4);
    // The cell a keeps its identity and takes over b's tag and value, so whatever already refers
    // to a sees the new contents.
    overwrite(a, b);
    EXPECT_EQ(fst(a), TAG_CONID);
    EXPECT_EQ(snd(a), 4);
    // An immediate integer has no two components to copy, so it is refused with an internal error.
    EXPECT_THROW(overwrite(a, mkInt(1)), RecoveryJump);
    EXPECT_NE(consoleText().find("INTERNAL ERROR: overwrite"), std::string::npos);
}

TEST_F(Storage, TheStandardHandlesAreTheFirstPairsAllocated) {
    // Collections never move a cell, and the standard handles are always roots.
    EXPECT_EQ(handles[0].hcell, -1);
    EXPECT_EQ(handles[1].hcell, -2);
    EXPECT_EQ(handles[2].hcell, -3);
    // Pairs are numbered downwards from -1, so slot n has cell -(n + 1). Each handle pair carries
    // its slot number as a raw value.
    for (int slot = 0; slot < 3; slot++) {
        EXPECT_EQ(fst(handles[slot].hcell), TAG_HANDLE);
        EXPECT_EQ(snd(handles[slot].hcell), slot);
    }
}

TEST_F(Storage, ResetEmptiesTheStackAndTurnsTheNativeScanOn) {
    push(mkInt(1));
    push(mkInt(2));
    // Cleared first, so that the 1 seen below can only come from the reset.
    consGC = 0;
    storage(CTRL_RESET);
    EXPECT_EQ(sp, -1);
    EXPECT_EQ(consGC, 1);
    EXPECT_EQ(pendingFst, NIL);
    EXPECT_EQ(pendingSnd, NIL);
    // The tops point one past the end of their arrays, where an index of -1 reaches the last
    // element; this fits pairs being negative numbers.
    EXPECT_EQ(heapTopFst, heapFst + heapSize);
    EXPECT_EQ(heapTopSnd, heapSnd + heapSize);
}

// Counts of allocations wrap round instead of overflowing.
static_assert(std::is_unsigned_v<decltype(numCells)>);

TEST_F(Storage, OnlyHeapsThisHostCanAddressAreAllocated) {
    // On a 32-bit host the largest heap option would wrap round to a tiny byte count.
    struct Case { int cells; bool fits; };
    // The largest heap fits where size_t is wider than 4 bytes, or in the small model. A count of
    // zero or less is refused outright.
    const Case cases[] = {
        {model::minHeapSize, true},
        {model::maxHeapSize, sizeof(std::size_t) > 4 || KOLU_SMALL_MODEL},
        {0, false},
        {-1, false},
    };
    for (const Case& c : cases) EXPECT_EQ(heapSizeFits(c.cells), c.fits) << c.cells;
}

TEST_F(Storage, AHeapsSizeInBytesCountsBothArraysAndTheMarkBits) {
    // What install compares with the memory the machine can give.
    const std::size_t markWordBytes = model::markBitsPerWord / 8;
    struct Case { int cells; std::size_t bytes; };
    // The mark array has cells / markBitsPerWord + 1 words, so a full multiple still gets one
    // more: with 32 bits to a word, 31 cells need one word and 32 cells need two. With 4-byte
    // cells, 7500 cells take 60000 bytes plus 235 words of 4 bytes, 60940 in all.
    const Case cases[] = {
        {model::minHeapSize, 2 * 7500 * sizeof(Cell) + (7500 / model::markBitsPerWord + 1) * markWordBytes},
        {model::markBitsPerWord - 1, 2 * (model::markBitsPerWord - 1) * sizeof(Cell) + markWordBytes},
        {model::markBitsPerWord, 2 * model::markBitsPerWord * sizeof(Cell) + 2 * markWordBytes},
    };
    for (const Case& c : cases) EXPECT_EQ(heapBytes(c.cells), c.bytes) << c.cells;
    if (sizeof(std::size_t) > 4 && !KOLU_SMALL_MODEL) {
        // The largest option's heap: 2^31 - 1 cells of 4 bytes in each array, 2^26 mark words.
        std::size_t most = static_cast<std::size_t>(model::maxHeapSize);
        // Comes to 17179869176 + 268435456 = 17448304632 bytes, more than a 4-byte size_t can
        // hold, hence the condition around it.
        EXPECT_EQ(heapBytes(model::maxHeapSize), 8 * most + (most / 32 + 1) * 4);
    }
}

}  // namespace
