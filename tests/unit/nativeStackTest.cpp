// Tests of the native-stack depth guard: recursive walks over deep trees on a small stack.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>

#include "runtime/gc.h"
#include "runtime/modules.h"
#include "runtime/nativeStack.h"
#include "runtime/printer.h"
#include "runtime/tables.h"
#include "tests/unit/tablesSupport.h"
#include "toplevel/errors.h"

namespace {

using DeepWalks = TablesTest;

enum class Nesting { First, Second };

// A tree `depth` levels deep, nested in first components (((c a) a) a) or in second
// components (a (a (a c))), left on top of the control stack.
Cell deepTree(Nesting nesting, int depth) {
    BulkAllocation bulk;
    push(mkChar('c'));
    for (int i = 0; i < depth; i++)
        top() = nesting == Nesting::First ? pair(top(), mkChar('a')) : pair(mkChar('a'), top());
    return top();
}

// A walk on the small stack and how it ended.
struct SmallStackRun {
    void (*walk)(Cell) = nullptr;
    Nesting nesting = Nesting::First;
    int depth = 0;
    bool setLimit = false;          // the thread found its stack's extent
    bool recovered = false;         // the walk ended in an ordinary error
    bool otherException = false;    // anything else was thrown
    int heightAtError = -1;         // the control stack's height when the error came
};

// The thread's body: sets the guard for its own stack, builds the tree and walks it. Only
// this thread's stack, gone when it ends, ever holds the tree's cells natively: a stale word
// on the main thread's stack would keep a heap-sized tree alive for the tests after this one.
void runWalk(SmallStackRun* r) {
    r->setLimit = setNativeStackLimit();
    try {
        r->walk(deepTree(r->nesting, r->depth));
    } catch (const RecoveryJump&) {
        r->recovered = true;
        r->heightAtError = sp;
    } catch (...) {
        r->otherException = true;
    }
}

constexpr std::size_t smallStack = 128 * 1024;

// Runs walk on a tree of that nesting and depth on a thread with a 128 KB native stack whose
// depth guard is set for that thread; the main thread's limit is restored afterwards. A walk
// that recursed without the guard would run off the end of that stack within a few thousand
// levels.
SmallStackRun walkOnSmallStack(void (*walk)(Cell), Nesting nesting, int depth) {
    SmallStackRun run;
    run.walk = walk;
    run.nesting = nesting;
    run.depth = depth;
    char* mainLimit = nativeStackLimit;
    EXPECT_TRUE(runOnThread(smallStack, [](void* p) { runWalk(static_cast<SmallStackRun*>(p)); }, &run));
    nativeStackLimit = mainLimit;
    return run;
}

TEST_F(DeepWalks, TooDeepATreeIsAnErrorNotACrash) {
    struct Case {
        const char* walk;
        Nesting nesting;
        void (*run)(Cell);
        bool copies;   // the walk allocates its copy and keeps its progress on the control stack
    };
    const Case cases[] = {
        {"copy of the last expression", Nesting::First, [](Cell e) { saveExprCopy(e); }, true},
        {"restore of the last expression", Nesting::First, [](Cell e) { restoreExprCopy(e); }, true},
        {"occurrence in a type", Nesting::Second, [](Cell e) { cellOccursIn(e, MIN_NAME); }, false},
        {"type printer", Nesting::Second, [](Cell t) { printType(stdout, t); }, false},
        {"predicate printer", Nesting::First, [](Cell p) { printPred(stdout, p); }, false},
        {"kind printer", Nesting::First, [](Cell k) { printKind(stdout, k); }, false},
    };
    ConsGCScope noScan(0);   // each tree is rooted on the control stack alone
    garbageCollect();
    const int free = cellsRecovered - model::minRecovered;
    for (const Case& c : cases) {
        // As deep as the heap allows, leaving room for what a copy allocates before the error.
        int depth = std::min(100000, c.copies ? free / 2 : free);
        sp = -1;
        consoleText();
        SmallStackRun run = walkOnSmallStack(c.run, c.nesting, depth);
        ASSERT_TRUE(run.setLimit) << "the platform does not tell a thread's stack extent";
        EXPECT_FALSE(run.otherException) << c.walk;
        std::string shown = consoleText();
        // The small model's heap cannot hold a tree deep enough for every compiler's frames
        // (recursion unrolled into one frame per several levels): there a walk may also
        // finish, as long as it does not crash.
        if (KOLU_SMALL_MODEL && !run.recovered) continue;
        EXPECT_TRUE(run.recovered) << c.walk << " at depth " << depth;
        EXPECT_NE(shown.find("ERROR: Control stack overflow"), std::string::npos) << c.walk;
        if (!c.copies) EXPECT_LT(run.heightAtError, model::stackSize - 1) << c.walk;
    }
    sp = -1;
    garbageCollect();   // the tests after this one find the heap free, not full of the last tree
}

// A shallow tree is walked in full on the same small stack: the guard leaves room to work.
TEST_F(DeepWalks, AShallowTreeIsWalkedOnASmallStack) {
    SmallStackRun run = walkOnSmallStack([](Cell e) { push(saveExprCopy(e)); }, Nesting::First, 200);
    EXPECT_FALSE(run.recovered);
    EXPECT_FALSE(run.otherException);
    ASSERT_EQ(sp, 1);   // the tree, then its copy
    Cell copy = top();
    int levels = 0;
    for (; isPair(copy); copy = fst(copy)) levels++;
    EXPECT_EQ(levels, 200);
    EXPECT_EQ(copy, mkChar('c'));
    sp = -1;
}

}  // namespace
