// Tests of the collector: roots of every kind, indirections, handles, its errors and deep graphs.
#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/gc.h"
#include "runtime/modules.h"
#include "runtime/storage.h"
#include "runtime/tables.h"
#include "runtime/text.h"
#include "tests/unit/testSupport.h"
#include "toplevel/errors.h"
#include "toplevel/machdep.h"
#include "toplevel/options.h"

extern Cell nameBlackHole;

namespace {

bool isFree(Cell c) { return fst(c) == TAG_FREE; }

class Collector : public ::testing::Test {
protected:
    void SetUp() override {
        ensureInstalled();
        sp = -1;
        consGC = 1;
        savedGcMessages = gcMessages;
        gcMessages = 0;
    }
    void TearDown() override {
        sp = -1;
        pendingFst = pendingSnd = NIL;
        consGC = 1;
        gcMarkStackLimit = 0;
        gcMessages = savedGcMessages;
    }

    // A collection that keeps only what the tables, the control stack and the other
    // explicit roots reach: the native stack is not scanned.
    static void collectExactly() {
        int saved = consGC;
        consGC = 0;
        garbageCollect();
        consGC = saved;
    }

    // Pushes c while a graph is built, so that every part is rooted across allocations.
    static Cell keep(Cell c) {
        push(c);
        return c;
    }

    // A graph with every kind of node the marker distinguishes: an application whose
    // function part is a pair, a list along second components, a traced tag and a boxed
    // integer whose raw data happens to equal the number of a garbage cell.
    struct Graph {
        Cell root;
        std::vector<Cell> live;      // every pair the root reaches
        std::vector<Cell> garbage;   // pairs nothing reaches
    };
    static Graph buildGraph() {
        int base = sp;
        Graph g;
        Cell junk = keep(pair(mkChar('z'), NIL));
        Cell junk2 = keep(pair(junk, NIL));
        Cell l3 = keep(cons(mkChar('c'), NIL));
        Cell l2 = keep(cons(mkChar('b'), l3));
        Cell l1 = keep(cons(mkChar('a'), l2));
        Cell boxed = keep(pair(TAG_INT, junk));
        Cell fun = keep(pair(static_cast<Cell>(MIN_NAME), l1));
        Cell app = keep(pair(fun, boxed));
        Cell root = keep(pair(TAG_LIST, app));
        sp = base;
        g.root = root;
        g.live = {l1, l2, l3, boxed, fun, app, root};
        g.garbage = {junk, junk2};
        return g;
    }

    static void expectKept(const Graph& g, const char* kind) {
        for (Cell c : g.live) EXPECT_FALSE(isFree(c)) << kind << ": live cell " << c << " was freed";
        EXPECT_EQ(fst(g.root), TAG_LIST) << kind;
        EXPECT_EQ(snd(fst(snd(g.root))), g.live[0]) << kind << ": the list hangs off the application";
    }
    static void expectFreed(const Graph& g, const char* kind) {
        for (Cell c : g.garbage) EXPECT_TRUE(isFree(c)) << kind << ": garbage cell " << c << " was kept";
    }

    int savedGcMessages = 0;
};

// ------------------------------------------------------------------ roots

TEST_F(Collector, KeepsWhatEachKindOfRootReachesAndFreesTheRest) {
    struct Case {
        const char* kind;
        void (*install)(Cell);
        void (*remove)();
    };
    static Name testName = 0;
    const Case cases[] = {
        {"control stack", [](Cell c) { push(c); }, [] { sp = -1; }},
        {"saved last expression", [](Cell c) { savedExpr = c; }, [] { savedExpr = NIL; }},
        {"a name's definition",
         [](Cell c) {
             testName = newName(findText("gcTestRootName"));
             name(testName).defn = c;
         },
         [] { name(testName).defn = NIL; }},
        {"pending first component", [](Cell c) { pendingFst = c; }, [] { pendingFst = NIL; }},
        {"pending second component", [](Cell c) { pendingSnd = c; }, [] { pendingSnd = NIL; }},
#if KOLU_SMALL_MODEL
        {"half-built float", [](Cell c) { bfTemp = c; }, [] { bfTemp = NIL; }},
#endif
    };
    int mark = startNewModule();
    for (const Case& c : cases) {
        Graph g = buildGraph();
        c.install(g.root);
        collectExactly();
        expectKept(g, c.kind);
        expectFreed(g, c.kind);
        c.remove();
        collectExactly();
        EXPECT_TRUE(isFree(g.root)) << c.kind << ": kept after the root went";
    }
    dropModulesFrom(mark);
}

// Overwrites the dead stack below the caller, so that no stale copy of a cell is left for
// the scan to find by accident.
__attribute__((noinline)) void scrubStack() {
    volatile char junk[16384];
    for (std::size_t i = 0; i < sizeof junk; i++) junk[i] = 0;
}

TEST_F(Collector, NativeStackWordsAreRootsOnlyWhileTheScanIsOn) {
    Graph g = buildGraph();
    volatile Cell held = g.root;
    consGC = 1;
    garbageCollect();
    expectKept(g, "native local, scan on");

    collectExactly();
    for (Cell c : g.live) EXPECT_TRUE(isFree(c)) << "native local, scan off: " << c << " kept";
    (void)held;
}

// The forms other than the cell itself in which optimised code may hold a cell: a pointer
// into either heap array, or the cell's byte offset from the heap tops (kept in a register
// while heapTopFst is reloaded at each access, then spilled by a callee).
struct DerivedForm {
    const char* name;
    std::intptr_t (*of)(Cell);
};
const DerivedForm derivedForms[] = {
    {"pointer into the first-component array", [](Cell c) { return reinterpret_cast<std::intptr_t>(&heapTopFst[c]); }},
    {"pointer into the second-component array", [](Cell c) { return reinterpret_cast<std::intptr_t>(&heapTopSnd[c]); }},
    {"byte offset from the heap tops",
     [](Cell c) { return static_cast<std::intptr_t>(c) * static_cast<std::intptr_t>(sizeof(Cell)); }},
};

// The graph's root is kept only in the given form.
__attribute__((noinline)) std::intptr_t newGraphHeldAs(const DerivedForm& form, std::vector<Cell>& live) {
    int base = sp;
    Cell l2 = pair(mkChar('y'), NIL);
    push(l2);
    Cell l1 = pair(mkChar('x'), l2);
    sp = base;
    live = {l1, l2};
    return form.of(l1);
}

TEST_F(Collector, ACellHeldInADerivedFormIsKept) {
    // First without the derived word: where the build leaves stale copies of the cells on the
    // stack anyway (the sanitizers' frames do), the check below could not show anything.
    std::vector<Cell> live;
    bool staleCopies = false;
    for (const DerivedForm& form : derivedForms) {
        for (bool keepWord : {false, true}) {
            volatile std::intptr_t held = newGraphHeldAs(form, live);
            if (!keepWord) held = 0;
            scrubStack();
            consGC = 1;
            garbageCollect();
            if (keepWord) {
                for (Cell c : live) EXPECT_FALSE(isFree(c)) << form.name << ": " << c << " freed";
                EXPECT_EQ(fst(live[0]), mkChar('x')) << form.name;
            } else {
                for (Cell c : live) staleCopies = staleCopies || !isFree(c);
            }
            (void)held;
        }
    }
    if (staleCopies) GTEST_SKIP() << "this build keeps stale copies of the cells on the native stack";
}

TEST_F(Collector, AnAllocationWithAnEmptyFreeListKeepsItsComponents) {
    Cell a = keep(pair(mkChar('a'), NIL));
    Cell b = keep(pair(mkChar('b'), NIL));
    sp = -1;   // now only the allocation itself holds them
    consGC = 0;
    freeList = NIL;   // the sweep rebuilds the whole free list
    Cell c = pair(a, b);
    consGC = 1;
    EXPECT_EQ(fst(c), a);
    EXPECT_EQ(snd(c), b);
    EXPECT_FALSE(isFree(a));
    EXPECT_FALSE(isFree(b));
    EXPECT_EQ(fst(a), mkChar('a'));
    EXPECT_EQ(pendingFst, NIL);
    EXPECT_EQ(pendingSnd, NIL);
}

// ------------------------------------------------------------------ indirections

TEST_F(Collector, IndirectionChainsAreCollapsedInEveryReference) {
    enum Field { ROOT, FIRST, SECOND };
    struct Case {
        const char* kind;
        Cell root;                 // held on the control stack
        std::vector<Cell> chain;   // the indirections, freed afterwards
        Cell expected;             // what the field holds after the collection
        Field field;
    };
    // Built without collections in between, which would collapse the chains before the test.
    collectExactly();
    BulkAllocation bulk;
    auto target = [] { return keep(pair(mkChar('t'), NIL)); };
    auto indirection = [](Cell to) { return keep(pair(TAG_INDIRECT, to)); };
    std::vector<Case> cases;
    {
        Cell x = target();
        Cell i2 = indirection(x);
        Cell i1 = indirection(i2);
        cases.push_back({"root to a chain of two", i1, {i1, i2}, x, ROOT});
    }
    {
        Cell i1 = indirection(mkChar('q'));
        cases.push_back({"root to a constant", i1, {i1}, mkChar('q'), ROOT});
    }
    {
        Cell i1 = indirection(NIL);
        Cell i2 = indirection(i1);
        snd(i1) = i2;
        Cell i0 = indirection(i1);
        cases.push_back({"root into a circle", i0, {i0, i1, i2}, nameBlackHole, ROOT});
    }
    {
        Cell x = target();
        Cell i1 = indirection(x);
        Cell app = keep(pair(i1, mkChar('a')));
        cases.push_back({"function part of an application", app, {i1}, x, FIRST});
    }
    {
        Cell x = target();
        Cell i1 = indirection(x);
        Cell list = keep(cons(mkChar('h'), i1));
        cases.push_back({"tail of a list", list, {i1}, x, SECOND});
    }
    sp = -1;
    for (const Case& c : cases) push(c.root);
    collectExactly();
    for (std::size_t i = 0; i < cases.size(); i++) {
        const Case& c = cases[i];
        Cell root = stackAt(static_cast<int>(i));
        Cell actual = c.field == ROOT ? root : c.field == FIRST ? fst(root) : snd(root);
        EXPECT_EQ(actual, c.expected) << c.kind;
        for (Cell ind : c.chain) EXPECT_TRUE(isFree(ind)) << c.kind << ": indirection " << ind << " kept";
        if (isPair(c.expected)) EXPECT_FALSE(isFree(c.expected)) << c.kind << ": target freed";
    }
}

TEST_F(Collector, AnIndirectionHeldByANativeWordStaysAliveAndPointsAtTheTarget) {
    collectExactly();
    Cell x, i2;
    volatile Cell held;
    {
        BulkAllocation bulk;   // no collection may collapse the chain before the test's
        x = keep(pair(mkChar('t'), NIL));
        i2 = keep(pair(TAG_INDIRECT, x));
        held = keep(pair(TAG_INDIRECT, i2));
    }
    sp = -1;
    consGC = 1;
    garbageCollect();
    Cell i1 = held;
    EXPECT_FALSE(isFree(i1));
    EXPECT_EQ(fst(i1), TAG_INDIRECT);
    EXPECT_EQ(snd(i1), x) << "the chain behind it is collapsed";
    EXPECT_FALSE(isFree(x));
}

// ------------------------------------------------------------------ handles

class Handles : public Collector {
protected:
    std::filesystem::path dir;
    void SetUp() override {
        Collector::SetUp();
        collectExactly();   // handles that earlier tests dropped are closed now
        dir = uniqueTempDir("kolu-gc");
    }
    void TearDown() override {
        sp = -1;
        collectExactly();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
        Collector::TearDown();
    }
    std::string file(const std::string& leaf) { return (dir / leaf).string(); }
    static std::string contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
};

TEST_F(Handles, AnUnreachableHandleIsClosedWithItsOutputWrittenAndAReachableOneStaysOpen) {
    Cell dropped = openHandle(file("dropped.txt").c_str(), HANDLE_WRITE);
    ASSERT_NE(dropped, NIL);
    int droppedSlot = snd(dropped);
    std::fputs("dropped", handles[droppedSlot].hfp);

    Cell kept = keep(openHandle(file("kept.txt").c_str(), HANDLE_WRITE));
    ASSERT_NE(kept, NIL);
    int keptSlot = snd(kept);
    std::fputs("kept", handles[keptSlot].hfp);

    collectExactly();
    EXPECT_EQ(handles[droppedSlot].hcell, 0);
    EXPECT_EQ(handles[droppedSlot].hfp, nullptr);
    EXPECT_EQ(contents(file("dropped.txt")), "dropped");
    EXPECT_EQ(handles[keptSlot].hcell, kept);
    EXPECT_NE(handles[keptSlot].hfp, nullptr);
    for (int slot = HSTDIN; slot <= HSTDERR; slot++) EXPECT_NE(handles[slot].hcell, 0) << slot;

    sp = -1;
    collectExactly();
    EXPECT_EQ(handles[keptSlot].hcell, 0);
    EXPECT_EQ(contents(file("kept.txt")), "kept");
}

TEST_F(Handles, OpeningWithEverySlotInUseCollectsFirstAndOtherwiseFails) {
    consGC = 0;   // only the control stack holds the handles
    int opened = 0;
    for (int slot = 0; slot < NUM_HANDLES; slot++)
        if (handles[slot].hcell == 0) {
            ASSERT_NE(keep(openHandle(file("f" + std::to_string(slot)).c_str(), HANDLE_WRITE)), NIL);
            opened++;
        }
    EXPECT_EQ(opened, NUM_HANDLES - 3);

    std::string extra = file("extra");
    std::string text = errorFrom([&] { openHandle(extra.c_str(), HANDLE_WRITE); });
    EXPECT_NE(text.find("Too many handles open; cannot open \"" + extra + "\""), std::string::npos) << text;

    drop();   // one becomes unreachable: the next open collects and takes its slot
    Cell h = openHandle(extra.c_str(), HANDLE_WRITE);
    EXPECT_NE(h, NIL);
}

TEST_F(Handles, AFileThatCannotBeOpenedOrAModeWithoutAccessGivesNil) {
    int freeSlots = 0;
    for (int slot = 0; slot < NUM_HANDLES; slot++) freeSlots += handles[slot].hcell == 0;
    EXPECT_EQ(openHandle(file("missing/nothing.txt").c_str(), HANDLE_READ), NIL);
    EXPECT_EQ(openHandle(file("m.txt").c_str(), HANDLE_CLOSED), NIL);
    int after = 0;
    for (int slot = 0; slot < NUM_HANDLES; slot++) after += handles[slot].hcell == 0;
    EXPECT_EQ(after, freeSlots);
}

TEST_F(Handles, ResetGivesTheStandardHandlesTheirModes) {
    handles[HSTDIN].hmode = HANDLE_CLOSED;
    handles[HSTDOUT].hmode = HANDLE_SEMI_CLOSED;
    gcStorage(CTRL_RESET);
    EXPECT_EQ(handles[HSTDIN].hmode, HANDLE_READ);
    EXPECT_EQ(handles[HSTDOUT].hmode, HANDLE_APPEND);
    EXPECT_EQ(handles[HSTDERR].hmode, HANDLE_APPEND);
}

// ------------------------------------------------------------------ counts, messages, errors

TEST_F(Collector, CountsAndMessagesOfACollection) {
    unsigned before = numberGcs;
    gcMessages = 1;
    consoleText();
    collectExactly();
    std::string text = consoleText();
    EXPECT_EQ(text, "{{Gc:" + std::to_string(cellsRecovered) + "}}");
    EXPECT_EQ(numberGcs, before + 1);
    int freeCells = 0;
    for (Cell c = freeList; c != NIL; c = snd(c)) {
        ASSERT_TRUE(isFree(c));
        freeCells++;
    }
    EXPECT_EQ(freeCells, cellsRecovered);
    Cell lowest = NIL;   // the free list starts at the lowest-numbered free cell
    for (int j = heapSize; j >= 1 && lowest == NIL; j--)
        if (isFree(static_cast<Cell>(-j))) lowest = static_cast<Cell>(-j);
    EXPECT_EQ(freeList, lowest);

    gcMessages = 0;
    collectExactly();
    EXPECT_EQ(consoleText(), "");
    if (gcAtEveryAllocation) {
        before = numberGcs;
        pair(NIL, NIL);   // the forced collection of this build prints and counts nothing
        EXPECT_EQ(numberGcs, before);
    }
}

// The sweep over a heap of every mixture: the cells of whole words of mark bits live, whole
// words of garbage, words with every third cell live, and the heap's last, partial word. The
// free list holds exactly the unmarked cells, lowest-numbered first and then upward.
TEST_F(Collector, TheSweepFreesExactlyTheUnmarkedCellsInOrder) {
    collectExactly();   // the lowest-numbered free cells, the partial word's among them, come next
    {
        BulkAllocation bulk;
        push(NIL);
        for (int block = 0; block < 40; block++) {
            for (int i = 0; i < 100; i++) top() = pair(mkChar('l'), top());   // live run
            for (int i = 0; i < 100; i++) pair(NIL, NIL);                     // garbage run
            for (int i = 0; i < 99; i++) {                                    // every third live
                if (i % 3 == 0) top() = pair(mkChar('t'), top());
                else pair(NIL, NIL);
            }
        }
    }
    collectExactly();
    int listed = 0;
    Cell previous = NIL;
    for (Cell c = freeList; c != NIL; c = snd(c)) {
        ASSERT_TRUE(isFree(c) && !isMarked(c)) << c;
        ASSERT_TRUE(previous == NIL || c > previous) << "out of order at " << c;
        previous = c;
        listed++;
    }
    EXPECT_EQ(listed, cellsRecovered);
    int unmarked = 0;
    for (int j = 1; j <= heapSize; j++) unmarked += !isMarked(static_cast<Cell>(-j));
    EXPECT_EQ(unmarked, cellsRecovered);
    Cell lowest = NIL;
    for (int j = heapSize; j >= 1 && lowest == NIL; j--)
        if (!isMarked(static_cast<Cell>(-j))) lowest = static_cast<Cell>(-j);
    EXPECT_EQ(freeList, lowest);
    sp = -1;
}

TEST_F(Collector, FewerThanAThousandRecoveredCellsIsAnError) {
    struct Case { int leftFree; bool fails; };
    const Case cases[] = {{0, true}, {model::minRecovered - 1, true}, {model::minRecovered, false}};
    for (const Case& c : cases) {
        collectExactly();
        int available = cellsRecovered;
        ASSERT_GT(available, c.leftFree);
        {
            BulkAllocation bulk;
            push(NIL);
            for (int i = 0; i < available - c.leftFree; i++) top() = cons(NIL, top());
        }
        consGC = 0;
        if (c.fails) {
            std::string text = errorFrom([] { garbageCollect(); });
            EXPECT_NE(text.find("Garbage collection fails to reclaim sufficient space"), std::string::npos) << text;
        } else {
            garbageCollect();
            EXPECT_EQ(cellsRecovered, c.leftFree);
        }
        int freeCells = 0;
        for (Cell f = freeList; f != NIL; f = snd(f)) {
            ASSERT_TRUE(isFree(f));
            freeCells++;
        }
        EXPECT_EQ(freeCells, c.leftFree) << "the free list stays valid";
        sp = -1;
        collectExactly();
        EXPECT_EQ(cellsRecovered, available) << c.leftFree;
    }
}

// An allocation whose collection fails leaves its components pending; the reset before the
// next command must clear them, or they would stay roots for the rest of the session. The
// figures that :gc and the statistics report stay those of the last collection that worked.
TEST_F(Collector, AFailedAllocationLeavesNothingPendingAfterTheReset) {
    Cell a = keep(pair(mkChar('a'), NIL));
    Cell b = keep(pair(mkChar('b'), NIL));
    collectExactly();
    int available = cellsRecovered;
    unsigned collections = numberGcs;
    {
        BulkAllocation bulk;
        push(NIL);
        for (int i = 0; i < available; i++) top() = cons(NIL, top());
    }
    ASSERT_EQ(freeList, NIL);
    stackAt(0) = stackAt(1) = NIL;   // now only the allocation below holds a and b
    consGC = 0;
    std::string text = errorFrom([&] { pair(a, b); });
    EXPECT_NE(text.find("Garbage collection fails to reclaim sufficient space"), std::string::npos) << text;
    EXPECT_EQ(cellsRecovered, available);
    EXPECT_EQ(numberGcs, collections);

    storage(CTRL_RESET);   // what the command loop does before the next command
    EXPECT_EQ(pendingFst, NIL);
    EXPECT_EQ(pendingSnd, NIL);
    collectExactly();
    EXPECT_TRUE(isFree(a));
    EXPECT_TRUE(isFree(b));
    EXPECT_EQ(cellsRecovered, available + 2);
    EXPECT_EQ(numberGcs, collections + 1);
}

// ------------------------------------------------------------------ deep graphs

// A chain `depth` links long. Along first components each level is an application of the
// level below to an Int (a lazily built left fold), every third link through an indirection;
// along second components it is a list; zigzag alternates the two.
enum class Shape { First, Second, Zigzag };

Cell buildChain(Shape shape, int depth, int& indirections) {
    BulkAllocation bulk;
    indirections = 0;
    push(mkChar('0'));
    for (int k = 1; k <= depth; k++) {
        Cell below = top();
        if (shape == Shape::First && k % 3 == 0) {
            below = pair(TAG_INDIRECT, below);
            indirections++;
        }
        bool alongFirst = shape == Shape::First || (shape == Shape::Zigzag && k % 2 == 0);
        top() = alongFirst ? pair(below, mkChar('a')) : pair(mkChar('a'), below);
    }
    return top();
}

// Walks the chain without recursion; counts the links and the indirections left in it.
int walkChain(Cell c, int& indirectionsLeft, int& freedLinks) {
    int links = 0;
    indirectionsLeft = freedLinks = 0;
    while (isPair(c)) {
        if (isFree(c)) {
            freedLinks++;
            return links;
        }
        if (fst(c) == TAG_INDIRECT) {
            indirectionsLeft++;
            c = snd(c);
            continue;
        }
        links++;
        c = isPair(fst(c)) ? fst(c) : snd(c);
    }
    return links;
}

struct ThreadResult {
    bool failed = false;
};

// Runs one collection on a thread with a small native stack: a marker that recursed once per
// level would overflow it within a few thousand levels.
void collectOnSmallStack() {
    ThreadResult result;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 256 * 1024);
    pthread_t thread;
    auto body = [](void* p) -> void* {
        try {
            garbageCollect();
        } catch (...) {
            static_cast<ThreadResult*>(p)->failed = true;
        }
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, body, &result), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    EXPECT_FALSE(result.failed);
}

TEST_F(Collector, DeepChainsAreMarkedWithoutNativeRecursion) {
    const struct { const char* name; Shape shape; } shapes[] = {
        {"along first components", Shape::First},
        {"along second components", Shape::Second},
        {"zigzag", Shape::Zigzag},
    };
    for (const auto& s : shapes) {
        collectExactly();
        // 100000 links where the heap has room for them (with its indirections), else what fits.
        int depth = std::min(100000, (cellsRecovered - 2 * model::minRecovered) * 3 / 4);
        int indirections = 0;
        Cell root = buildChain(s.shape, depth, indirections);
        consGC = 0;
        collectOnSmallStack();
        int left = 0, freed = 0;
        EXPECT_EQ(walkChain(stackAt(0), left, freed), depth) << s.name;
        EXPECT_EQ(freed, 0) << s.name;
        EXPECT_EQ(left, 0) << s.name << ": indirections collapsed";
        EXPECT_EQ(stackAt(0), root);
        sp = -1;
        collectExactly();
        EXPECT_TRUE(isFree(root)) << s.name;
    }
}

TEST_F(Collector, AFullMarkStackFallsBackToRescanningAndMarksTheSameCells) {
    std::vector<int> recovered;
    for (std::size_t limit : {std::size_t(0), std::size_t(8)}) {
        collectExactly();
        int indirections = 0;
        buildChain(Shape::Zigzag, 3000, indirections);
        buildChain(Shape::First, 3000, indirections);
        gcMarkStackLimit = limit;
        collectExactly();
        gcMarkStackLimit = 0;
        for (int i = 0; i <= sp; i++) {
            int left = 0, freed = 0;
            EXPECT_EQ(walkChain(stackAt(i), left, freed), 3000) << "limit " << limit;
            EXPECT_EQ(freed, 0);
            EXPECT_EQ(left, 0);
        }
        recovered.push_back(cellsRecovered);
        sp = -1;
    }
    EXPECT_EQ(recovered[0], recovered[1]);
}

}  // namespace
