// Tests of the renumbering of lifted bodies for their final frame, on hand-built terms, and of the compiler's control routine.
#include <gtest/gtest.h>

#include "runtime/gc.h"
#include "runtime/nativeStack.h"
#include "runtime/storage.h"
#include "tests/unit/tablesSupport.h"
#include "toplevel/broadcast.h"
#include "typecheck/compile.h"
#include "typecheck/pmc.h"
#include "typecheck/wellKnown.h"

namespace {

class Renumber : public TablesTest {
protected:
    void TearDown() override {
        compiler(CTRL_RESET);
        TablesTest::TearDown();
    }

    // The frame of a function of arity n with the given free offsets, its body at count b.
    static void frame(int n, std::initializer_list<int> free, int b) {
        List fs = NIL;
        for (auto it = free.end(); it != free.begin();) fs = cons(mkOffset(*--it), fs);
        preCompFree = fs;
        preCompFreeCount = static_cast<int>(free.size());
        preCompCount = b;
        preCompArity = n;
    }
};

// Own parameters keep their order below the free variables, which come first in a call (the
// first free offset highest); locals move up past the free variables.
TEST_F(Renumber, OffsetsOfParametersFreeVariablesAndLocals) {
    frame(2, {5, 3}, 8);
    const struct {
        int from, to;
    } cases[] = {{7, 1}, {8, 2}, {9, 5}, {12, 8}, {5, 4}, {3, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(offsetOf(renumberOffset(mkOffset(c.from))), c.to) << "offset " << c.from;
}

// A top-level function (count equal to its arity, nothing free) and the prompt expression
// (everything 0) keep their offsets.
TEST_F(Renumber, TopLevelAndPromptFramesChangeNothing) {
    frame(3, {}, 3);
    for (int k = 1; k <= 6; k++) EXPECT_EQ(offsetOf(renumberOffset(mkOffset(k))), k);
    frame(0, {}, 0);
    for (int k = 1; k <= 4; k++) EXPECT_EQ(offsetOf(renumberOffset(mkOffset(k))), k);
}

// An enclosing offset that the free list lacks is an inconsistency, never a guess.
TEST_F(Renumber, EnclosingOffsetMissingFromTheFreeListIsInternal) {
    frame(1, {2}, 5);
    EXPECT_EQ(errorFrom([] { renumberOffset(mkOffset(3)); }), "INTERNAL ERROR: preComp\n");
    Cell body = ap(nameCons, mkOffset(1));
    EXPECT_EQ(errorFrom([&] { preComp(body); }), "INTERNAL ERROR: preComp\n");
}

// Applications are renumbered into new cells: a lifted call's replacement is shared by every
// body that calls it, and each body renumbers it for its own frame.
TEST_F(Renumber, SharedApplicationsAreNotRewritten) {
    ConsGCScope scanning(1);
    Cell replacement = ap(nameCons, mkOffset(2));
    Cell body = ap(replacement, mkOffset(5));
    frame(1, {2}, 5);   // 5 is the parameter, 2 the free variable
    Cell renumbered = preComp(body);
    EXPECT_EQ(fst(replacement), nameCons);
    EXPECT_EQ(snd(replacement), mkOffset(2));
    EXPECT_EQ(snd(body), mkOffset(5));
    ASSERT_TRUE(isPair(renumbered));
    EXPECT_EQ(snd(renumbered), mkOffset(1));
    EXPECT_EQ(snd(fst(renumbered)), mkOffset(2));
}

// A long (:) spine is renumbered element by element without a native frame per link.
TEST_F(Renumber, LongListSpine) {
    ConsGCScope scanning(1);
    BulkAllocation bulk;
    const int length = KOLU_SMALL_MODEL ? 5000 : 10000;   // what the small heap holds twice over
    Cell list = nameNil;
    for (int i = 0; i < length; i++) {
        Cell head = ap(nameCons, mkOffset(3));
        list = ap(head, list);
    }
    push(list);
    frame(1, {1}, 3);   // 3 is the parameter, 1 the free variable
    Cell renumbered = preComp(top());
    int links = 0;
    for (Cell e = renumbered; e != nameNil; e = snd(e), links++) {
        ASSERT_EQ(snd(fst(e)), mkOffset(1));
        ASSERT_EQ(fst(fst(e)), nameCons);
    }
    EXPECT_EQ(links, length);
    drop();
}

// The compiler's control routine keeps the free-variable state and the renumbering frame
// through a collection that does not scan the native stack.
TEST(CompilerControl, MarksItsLists) {
    ensureInstalled();
    {
        ConsGCScope building(1);   // the parts are held in locals until the lists have them
        Cell entry = ap(nameCons, mkOffset(4));
        freeOffsets = cons(mkOffset(2), NIL);
        freeLocalFns = cons(entry, NIL);
        Cell tail = cons(mkOffset(1), NIL);
        preCompFree = cons(mkOffset(3), tail);
    }
    ConsGCScope notScanning(0);
    garbageCollect();
    ASSERT_TRUE(isPair(freeOffsets) && isPair(freeLocalFns) && isPair(preCompFree));
    EXPECT_EQ(fst(freeOffsets), mkOffset(2));
    EXPECT_EQ(fst(fst(freeLocalFns)), nameCons);
    EXPECT_EQ(snd(fst(freeLocalFns)), mkOffset(4));
    EXPECT_EQ(fst(snd(preCompFree)), mkOffset(1));
    compiler(CTRL_RESET);
    EXPECT_EQ(freeOffsets, NIL);
    EXPECT_EQ(freeLocalFns, NIL);
    EXPECT_EQ(preCompFree, NIL);
    EXPECT_EQ(freeOffsetLimit, mkOffset(0));
}

}  // namespace
