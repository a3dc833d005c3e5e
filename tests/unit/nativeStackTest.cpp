// Tests of the native-stack depth guard: recursive walks over deep trees on a small stack.
#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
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

// How a walk on the small stack ended.
struct SmallStackRun {
    void (*walk)(Cell) = nullptr;
    Cell tree = NIL;
    bool setLimit = false;          // the thread found its stack's extent
    bool recovered = false;         // the walk ended in an ordinary error
    bool otherException = false;    // anything else was thrown
    int heightAtError = -1;         // the control stack's height when the error came
};

// Runs walk(tree) on a thread with a 256 KB native stack whose depth guard is set for that
// thread; the main thread's limit is restored afterwards. A walk that recursed without the
// guard would run off the end of that stack within a few thousand levels.
SmallStackRun walkOnSmallStack(void (*walk)(Cell), Cell tree) {
    SmallStackRun run;
    run.walk = walk;
    run.tree = tree;
    char* mainLimit = nativeStackLimit;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 256 * 1024);
    auto body = [](void* p) -> void* {
        auto* r = static_cast<SmallStackRun*>(p);
        r->setLimit = setNativeStackLimit();
        try {
            r->walk(r->tree);
        } catch (const RecoveryJump&) {
            r->recovered = true;
            r->heightAtError = sp;
        } catch (...) {
            r->otherException = true;
        }
        return nullptr;
    };
    pthread_t thread;
    int created = pthread_create(&thread, &attr, body, &run);
    EXPECT_EQ(created, 0);
    if (created == 0) pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    nativeStackLimit = mainLimit;
    return run;
}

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

TEST_F(DeepWalks, TooDeepATreeIsAnErrorNotACrash) {
    struct Case {
        const char* walk;
        Nesting nesting;
        void (*run)(Cell);
        bool onlyNativeGuard;   // the walk keeps nothing on the control stack per level
    };
    const Case cases[] = {
        {"copy of the last expression", Nesting::First, [](Cell e) { saveExprCopy(e); }, false},
        {"restore of the last expression", Nesting::First, [](Cell e) { restoreExprCopy(e); }, false},
        {"occurrence in a type", Nesting::Second, [](Cell e) { cellOccursIn(e, MIN_NAME); }, true},
        {"type printer", Nesting::Second, [](Cell t) { printType(stdout, t); }, true},
        {"predicate printer", Nesting::First, [](Cell p) { printPred(stdout, p); }, true},
        {"kind printer", Nesting::First, [](Cell k) { printKind(stdout, k); }, true},
    };
    // Each tree is rooted on the control stack alone, so that the previous one comes free
    // although native words of this frame still name it.
    ConsGCScope noScan(0);
    garbageCollect();
    // As deep as the heap allows, leaving room for what the copies allocate before the error.
    int depth = std::min(100000, (cellsRecovered - 2 * model::minRecovered) / 2);
    for (const Case& c : cases) {
        sp = -1;
        Cell tree = deepTree(c.nesting, depth);
        consoleText();
        SmallStackRun run = walkOnSmallStack(c.run, tree);
        ASSERT_TRUE(run.setLimit) << "the platform does not tell a thread's stack extent";
        EXPECT_FALSE(run.otherException) << c.walk;
        EXPECT_TRUE(run.recovered) << c.walk << " at depth " << depth;
        std::string shown = consoleText();
        EXPECT_NE(shown.find("ERROR: Control stack overflow"), std::string::npos) << c.walk;
        if (c.onlyNativeGuard) EXPECT_LT(run.heightAtError, model::stackSize - 1) << c.walk;
    }
    sp = -1;
}

// A shallow tree is walked in full on the same small stack: the guard leaves room to work.
TEST_F(DeepWalks, AShallowTreeIsWalkedOnASmallStack) {
    Cell tree = deepTree(Nesting::First, 200);
    SmallStackRun run = walkOnSmallStack([](Cell e) { push(saveExprCopy(e)); }, tree);
    EXPECT_FALSE(run.recovered);
    EXPECT_FALSE(run.otherException);
    ASSERT_EQ(sp, 1);
    Cell copy = top();
    int levels = 0;
    for (; isPair(copy); copy = fst(copy)) levels++;
    EXPECT_EQ(levels, 200);
    EXPECT_EQ(copy, mkChar('c'));
    sp = -1;
}

}  // namespace
