// The heap of pairs, the control stack, list and spine utilities, and storage's control routine.
#include "runtime/storage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "platform/memory.h"
#include "runtime/gc.h"
#include "runtime/modules.h"
#include "runtime/tables.h"
#include "runtime/text.h"
#include "toplevel/errors.h"

// ---------------------------------------------------------------- the heap

int heapSize = model::defaultHeapSize;
Cell* heapFst = nullptr;
Cell* heapSnd = nullptr;
Cell* heapTopFst = nullptr;
Cell* heapTopSnd = nullptr;
Cell freeList = 0;
unsigned long numCells = 0;
Cell pendingFst = NIL;
Cell pendingSnd = NIL;
int consGC = 1;

bool heapExists() { return heapFst != nullptr; }

// Collects, then takes a new pair from the free list.
Cell pairAfterCollection(Cell a, Cell b) {
    // The collector keeps and updates the components while it runs.
    pendingFst = a;
    pendingSnd = b;
    allocationCollect();
    a = pendingFst;
    b = pendingSnd;
    pendingFst = pendingSnd = NIL;
    assert(freeList < 0);
    Cell c = freeList;
    freeList = heapTopSnd[c];
    heapTopFst[c] = a;
    heapTopSnd[c] = b;
    numCells++;
    return c;
}

void overwrite(Cell dst, Cell src) {
    if (!isPair(dst) || !isPair(src)) internal("overwrite");
    fst(dst) = fst(src);
    snd(dst) = snd(src);
}

// ---------------------------------------------------------------- control stack

Cell* cellStack = nullptr;
int sp = -1;

void stackOverflow() { errorReport(0, "Control stack overflow"); }

// ---------------------------------------------------------------- lists

int length(Cell xs) {
    int n = 0;
    for (; xs != NIL; xs = snd(xs)) n++;
    return n;
}

Cell appendOnto(Cell a, Cell b) {
    if (a == NIL) return b;
    Cell c = a;
    while (snd(c) != NIL) c = snd(c);
    snd(c) = b;
    return a;
}

Cell dupList(Cell xs) {
    // The partial copy lives in native locals: the list utilities serve the phases that
    // run with the native-stack scan on, and the caller keeps xs itself alive.
    Cell result = NIL, last = NIL;
    for (; xs != NIL; xs = snd(xs)) appendLink(result, last, fst(xs));
    return result;
}

void appendLink(Cell& first, Cell& last, Cell x) {
    Cell link = cons(x, NIL);
    if (first == NIL) first = link; else snd(last) = link;
    last = link;
}

Cell revOnto(Cell a, Cell b) {
    while (a != NIL) {
        Cell next = snd(a);
        snd(a) = b;
        b = a;
        a = next;
    }
    return b;
}

Cell varIsMember(Text t, Cell vars) {
    for (; vars != NIL; vars = snd(vars))
        if (snd(fst(vars)) == t) return fst(vars);
    return NIL;
}

Cell intIsMember(Int n, Cell xs) {
    for (; xs != NIL; xs = snd(xs))
        if (intOf(fst(xs)) == n) return fst(xs);
    return NIL;
}

Cell cellIsMember(Cell x, Cell xs) {
    for (; xs != NIL; xs = snd(xs))
        if (fst(xs) == x) return x;
    return NIL;
}

Cell copy(int n, Cell x) {
    Cell xs = NIL;
    while (n-- > 0) xs = cons(x, xs);
    return xs;
}

Cell diffList(Cell a, Cell b) {
    Cell result = NIL, last = NIL;
    for (Cell next; a != NIL; a = next) {
        next = snd(a);
        if (cellIsMember(fst(a), b) != NIL) continue;
        snd(a) = NIL;
        if (last == NIL) result = a; else snd(last) = a;
        last = a;
    }
    return result;
}

Cell take(int n, Cell xs) {
    if (n <= 0) return NIL;
    Cell c = xs;
    while (c != NIL && --n > 0) c = snd(c);
    if (c != NIL) snd(c) = NIL;
    return xs;
}

Cell removeCell(Cell x, Cell xs) {
    if (xs == NIL) return NIL;
    if (fst(xs) == x) return snd(xs);
    for (Cell prev = xs; snd(prev) != NIL; prev = snd(prev)) {
        if (fst(snd(prev)) == x) {
            snd(prev) = snd(snd(prev));
            break;
        }
    }
    return xs;
}

// ---------------------------------------------------------------- application spines

int argCount = 0;

static bool isApplication(Cell c) { return isPair(c) && !isTag(fst(c)); }

Cell getHead(Cell e) {
    for (argCount = 0; isApplication(e); argCount++) e = fst(e);
    return e;
}

Cell getArgs(Cell e) {
    Cell args = NIL;
    for (; isApplication(e); e = fst(e)) args = cons(snd(e), args);
    return args;
}

int numArgs(Cell e) {
    int n = 0;
    for (; isApplication(e); e = fst(e)) n++;
    return n;
}

Cell nthArg(int n, Cell e) {
    for (n = numArgs(e) - n - 1; n > 0; n--) e = fst(e);
    return snd(e);
}

Cell applyToArgs(Cell f, Cell args) {
    // Each list cell becomes the application node of f to its element.
    while (args != NIL) {
        Cell next = snd(args);
        snd(args) = fst(args);
        fst(args) = f;
        f = args;
        args = next;
    }
    return f;
}

// ---------------------------------------------------------------- control

std::size_t heapBytes(int cells) {
    if (cells <= 0) return 0;
    const std::size_t most = static_cast<std::size_t>(std::numeric_limits<std::ptrdiff_t>::max());
    std::size_t n = static_cast<std::size_t>(cells);
    if (n > most / sizeof(Cell)) return 0;   // one array must be indexable by a signed offset
    std::size_t arrays = 2 * n * sizeof(Cell);   // at most twice the signed maximum: no wrap
    std::size_t marks = (n / model::markBitsPerWord + 1) * (model::markBitsPerWord / 8);
    if (arrays > std::numeric_limits<std::size_t>::max() - marks) return 0;
    return arrays + marks;
}

bool heapSizeFits(int cells) { return heapBytes(cells) != 0; }

// The most that the heap may take: what the process can be given now, and never more than
// half of the machine's memory, which the rest of the interpreter and of the machine needs.
// Every cell is written at install, so a heap beyond this would not come free, only slow.
static std::size_t heapAllowance() {
    std::size_t allowance = obtainableMemory();
    std::size_t physical = physicalMemory();
    if (physical != 0 && physical / 2 < allowance) allowance = physical / 2;
    return allowance;
}

void* allocTable(std::size_t count, std::size_t size) {
    void* table = std::calloc(count, size);
    if (table == nullptr) errorReport(0, "Cannot allocate run-time tables");
    return table;
}

// Allocates both heap arrays and chains every cell onto the free list.
static void installHeap() {
    // The byte count is computed in size_t and checked, so a huge heap option fails
    // to allocate instead of wrapping round to a tiny heap; a heap the machine cannot hold
    // fails at once instead of being written cell by cell into swap or the OOM killer.
    std::size_t cells = static_cast<std::size_t>(heapSize);
    std::size_t bytes = heapBytes(heapSize);
    bool tooLarge = bytes == 0 || bytes > heapAllowance();
    heapFst = tooLarge ? nullptr : static_cast<Cell*>(std::calloc(cells, sizeof(Cell)));
    heapSnd = tooLarge ? nullptr : static_cast<Cell*>(std::calloc(cells, sizeof(Cell)));
    if (heapFst == nullptr || heapSnd == nullptr) {
        std::free(heapFst);
        std::free(heapSnd);
        heapFst = heapSnd = nullptr;
        errorReport(0, "Cannot allocate heap storage (%d cells)", heapSize);
    }
    heapTopFst = heapFst + heapSize;
    heapTopSnd = heapSnd + heapSize;
    // Counted below heapSize, so the largest heap the option allows cannot overflow the index.
    for (int i = 1; i < heapSize; i++) {
        heapTopFst[-i] = TAG_FREE;
        heapTopSnd[-i] = static_cast<Cell>(-(i + 1));
    }
    heapTopFst[-heapSize] = TAG_FREE;
    heapTopSnd[-heapSize] = 0;
    freeList = -1;
    consGC = 1;
    pendingFst = pendingSnd = NIL;
}

void storage(int what) {
    switch (what) {
        case CTRL_INSTALL:
            // The standard handles must be the first pairs, so the collector's share comes
            // right after the heap. Every table after the mark bits fails with the same
            // message except the instance table, so that one alone must come last (the
            // entity tables' share allocates it after its other tables).
            installHeap();
            gcStorage(CTRL_INSTALL);   // mark bits, handle slots and the standard handles
            textStorage(CTRL_INSTALL); // text and fixity tables, then the text state
            cellStack = static_cast<Cell*>(allocTable(model::stackSize, sizeof(Cell)));
            sp = -1;
            moduleStorage(CTRL_INSTALL);  // module marks; no module yet
            tableStorage(CTRL_INSTALL);   // entity tables and their marks, then the instances
            break;

        case CTRL_RESET:
            sp = -1;
            heapTopFst = heapFst + heapSize;
            heapTopSnd = heapSnd + heapSize;
            consGC = 1;
            pendingFst = pendingSnd = NIL;
            gcStorage(CTRL_RESET);
            textStorage(CTRL_RESET);
            tableStorage(CTRL_RESET);
            moduleStorage(CTRL_RESET);
            break;

        case CTRL_MARK:
            tableStorage(CTRL_MARK);   // type constructors, names, classes, instances
            for (int i = 0; i <= sp; i++) cellStack[i] = markExpr(cellStack[i]);
            textStorage(CTRL_MARK);
            moduleStorage(CTRL_MARK);  // the saved last expression
            pendingFst = markExpr(pendingFst);
            pendingSnd = markExpr(pendingSnd);
            gcStorage(CTRL_MARK);      // standard handles, then the native stack
            break;

        default:
            break;
    }
}
