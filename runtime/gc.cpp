// The mark-and-sweep collector: mark bits, the iterative mark phase, the sweep and the handle slots.
#include "runtime/gc.h"

#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "runtime/primitives.h"
#include "toplevel/errors.h"
#include "toplevel/machdep.h"

int cellsRecovered = 0;
unsigned numberGcs = 0;
std::size_t gcMarkStackLimit = 0;

// ------------------------------------------------ mark bits

using MarkWord = std::conditional_t<model::markBitsPerWord == 16, std::uint16_t, std::uint32_t>;
static_assert(sizeof(MarkWord) * 8 == model::markBitsPerWord);
constexpr unsigned markBits = model::markBitsPerWord;

static MarkWord* marks = nullptr;   // marksSize words; bit (-c-1) % markBits of word (-c-1) / markBits
static int marksSize = 0;
static bool gcReady = false;        // the mark bits and the standard handles exist
static bool collecting = false;     // a collection is running (the collector never nests)

static inline bool isHeapCell(Cell c) { return c < 0 && c >= -heapSize; }

static inline unsigned cellIndex(Cell c) { return static_cast<unsigned>(-static_cast<int>(c) - 1); }

// Sets the mark bit of heap cell c and says whether it was set already.
static inline bool testAndMark(Cell c) {
    unsigned i = cellIndex(c);
    MarkWord bit = static_cast<MarkWord>(MarkWord(1) << (i % markBits));
    MarkWord& word = marks[i / markBits];
    if (word & bit) return true;
    word = static_cast<MarkWord>(word | bit);
    return false;
}

bool isMarked(Cell c) {
    if (!isHeapCell(c) || marks == nullptr) return false;
    unsigned i = cellIndex(c);
    return (marks[i / markBits] >> (i % markBits)) & 1u;
}

// ------------------------------------------------ indirections

// Makes every indirection of the chain that starts at c point straight at the value the
// chain stands for, and returns that value (nameBlackHole when the chain runs in a circle).
// The walk links the visited cells backwards through their second components.
static Cell collapseIndirections(Cell c) {
    Cell back = NIL;
    Cell value;
    for (Cell x = c;;) {
        Cell next = heapTopSnd[x];
        heapTopFst[x] = TAG_INDIRECT_VISITED;
        heapTopSnd[x] = back;
        back = x;
        if (isHeapCell(next) && heapTopFst[next] == TAG_INDIRECT) {
            x = next;
            continue;
        }
        bool circle = isHeapCell(next) && heapTopFst[next] == TAG_INDIRECT_VISITED;
        value = circle ? nameBlackHole : next;
        break;
    }
    while (back != NIL) {
        Cell previous = heapTopSnd[back];
        heapTopFst[back] = TAG_INDIRECT;
        heapTopSnd[back] = value;
        back = previous;
    }
    return value;
}

// The value that c stands for once indirections are skipped (c itself when it is none).
static inline Cell skipIndirections(Cell c) {
    while (isHeapCell(c) && heapTopFst[c] == TAG_INDIRECT) c = collapseIndirections(c);
    return c;
}

// ------------------------------------------------ the mark stack

// Cells whose second components still wait to be marked while the collector marks their
// first components. It holds no roots across allocations and only grows; when it cannot
// grow, the cell that needed the room is left marked but untraced and markOverflow is set,
// so that finishMarking rescans every marked cell afterwards.
static Cell* markStack = nullptr;
static std::size_t markStackSize = 0;
static std::size_t markStackTop = 0;
static bool markOverflow = false;

static bool growMarkStack() {
    std::size_t want = markStackSize == 0 ? 1024 : markStackSize * 2;
    if (want > static_cast<std::size_t>(heapSize)) want = static_cast<std::size_t>(heapSize);
    if (gcMarkStackLimit != 0 && want > gcMarkStackLimit) want = gcMarkStackLimit;
    if (want <= markStackSize) return false;
    Cell* grown = static_cast<Cell*>(std::realloc(markStack, want * sizeof(Cell)));
    if (grown == nullptr) return false;
    markStack = grown;
    markStackSize = want;
    return true;
}

static inline bool pushPending(Cell n) {
    if (markStackTop == markStackSize && !growMarkStack()) {
        markOverflow = true;
        return false;
    }
    markStack[markStackTop++] = n;
    return true;
}

// ------------------------------------------------ marking

// Marks everything that the marked cell n reaches: each first component that is a heap pair
// is marked in full before the second components (n waits on the mark stack meanwhile), and
// the chain of second components is followed in a loop. Indirections met on the way are
// collapsed and the references to them replaced. With chainOnly, n's first component is
// not looked at (n is an indirection kept alive by a native-stack word).
static void traceFrom(Cell n, bool chainOnly) {
    const std::size_t base = markStackTop;
    bool firstToDo = !chainOnly;
    for (;;) {
        bool chainToDo = true;
        if (firstToDo) {
            Cell f = heapTopFst[n];
            if (isHeapCell(f)) {
                Cell g = skipIndirections(f);
                heapTopFst[n] = g;
                if (isHeapCell(g) && !testAndMark(g) && pushPending(n)) {
                    n = g;   // mark g's graph first; n's second chain resumes afterwards
                    continue;
                }
            } else if (f > 0 && f <= MAX_BOX_TAG) {
                chainToDo = false;   // the second component is raw data
            }
        }
        if (chainToDo) {
            Cell s = heapTopSnd[n];
            if (isHeapCell(s) && heapTopFst[s] == TAG_INDIRECT) {
                s = skipIndirections(s);
                heapTopSnd[n] = s;
            }
            if (isHeapCell(s) && !testAndMark(s)) {
                n = s;
                firstToDo = true;
                continue;
            }
        }
        if (markStackTop == base) return;
        n = markStack[--markStackTop];
        firstToDo = false;
    }
}

// Marks c (a heap pair) and what it reaches; returns the cell to store in place of c.
static Cell markOneCell(Cell c) {
    c = skipIndirections(c);
    if (!isHeapCell(c) || testAndMark(c)) return c;
    traceFrom(c, false);
    return c;
}

Cell markExpr(Cell c) {
    assert(collecting);
    return isHeapCell(c) ? markOneCell(c) : c;
}

void markWithoutMove(Cell c) {
    assert(collecting);
    if (!isHeapCell(c)) return;
    // A word of the native stack may look like a free cell; marking it would follow the free
    // list and keep the whole rest of it out of the next free list.
    if (heapTopFst[c] == TAG_FREE) return;
    if (heapTopFst[c] == TAG_INDIRECT) {
        // The word that holds c cannot be updated, so c itself must stay a valid indirection.
        if (!testAndMark(c)) traceFrom(c, true);
    } else {
        markOneCell(c);
    }
}

// After the roots: while the mark stack overflowed, trace every marked cell again, so that
// cells left untraced get their graphs marked. Each pass marks at least one new cell or is
// the last, so this ends.
static void finishMarking() {
    while (markOverflow) {
        markOverflow = false;
        for (int i = 0; i < heapSize; i++) {   // counted from 0: no index passes heapSize
            Cell c = static_cast<Cell>(-1 - i);
            if (!isMarked(c)) continue;
            traceFrom(c, heapTopFst[c] == TAG_INDIRECT);
        }
    }
}

// ------------------------------------------------ the sweep

// Links cell -1 - i, unmarked, in front of the free list so far.
static inline void freeCell(unsigned i, Cell& free) {
    Cell c = static_cast<Cell>(-1 - static_cast<int>(i));
    heapTopFst[c] = TAG_FREE;
    heapTopSnd[c] = free;
    free = c;
}

// Puts every unmarked cell on the free list, from cell -1 on, so that the list runs from the
// lowest-numbered free cell upward; returns how many there were. A word of mark bits is
// looked at as a whole: a full one is skipped, an empty one frees its cells in one straight
// run (each links to its neighbour, which the compiler turns into vector stores), and only a
// mixed one is taken bit by bit.
static int sweep(Cell& free) {
    const unsigned cells = static_cast<unsigned>(heapSize);
    const unsigned wholeWords = cells / markBits;
    constexpr MarkWord full = static_cast<MarkWord>(~MarkWord(0));
    int recovered = 0;
    for (unsigned w = 0; w < wholeWords; w++) {
        MarkWord m = marks[w];
        if (m == full) continue;
        unsigned first = w * markBits;
        if (m == 0) {
            // Cells -1 - first down to -1 - (first + markBits - 1) lie at ascending addresses
            // from the last one up; each but the first in sweep order links to the one above.
            Cell* fsts = heapTopFst - static_cast<int>(first + markBits);
            Cell* snds = heapTopSnd - static_cast<int>(first + markBits);
            Cell above = static_cast<Cell>(-static_cast<int>(first + markBits) + 1);
            for (unsigned k = 0; k < markBits; k++) {
                fsts[k] = TAG_FREE;
                snds[k] = static_cast<Cell>(above + static_cast<Cell>(k));
            }
            snds[markBits - 1] = free;
            free = static_cast<Cell>(-static_cast<int>(first + markBits));
            recovered += static_cast<int>(markBits);
            continue;
        }
        for (unsigned clear = static_cast<MarkWord>(~m); clear != 0; clear &= clear - 1) {
            freeCell(first + static_cast<unsigned>(__builtin_ctz(clear)), free);
            recovered++;
        }
    }
    for (unsigned i = wholeWords * markBits; i < cells; i++) {
        if ((marks[i / markBits] >> (i % markBits)) & 1u) continue;
        freeCell(i, free);
        recovered++;
    }
    return recovered;
}

// ------------------------------------------------ collection

// Keeps the words of a buffer alive as seen by the optimiser until this point, so that the
// registers saved into it are still there when the native stack is scanned.
static inline void keepAlive(void* p) { asm volatile("" : : "r"(p) : "memory"); }

// One collection; returns the number of cells freed. With reporting, the collector's hooks
// show it (cursor and toggle g).
static int collect(bool reporting) {
    assert(!collecting && gcReady);
    bool breaks = breakOn(false);

    // Callers may hold cells in callee-saved registers: spill them into this frame, which
    // lies between the scan's start and CStackBase.
    std::jmp_buf registers;
    setjmp(registers);
    __builtin_unwind_init();

    if (reporting) gcStarted();
    std::memset(marks, 0, static_cast<std::size_t>(marksSize) * sizeof(MarkWord));
    collecting = true;
    markStackTop = 0;
    markOverflow = false;
    try {
        everybody(CTRL_MARK);
    } catch (...) {
        // A module's mark step reported an internal error: the heap is untouched but for
        // collapsed indirections, and the next collection starts afresh.
        collecting = false;
        breakOn(breaks);
        throw;
    }
    finishMarking();
    keepAlive(&registers);

    for (int slot = 0; slot < NUM_HANDLES; slot++)
        if (handles[slot].hcell != 0 && !isMarked(handles[slot].hcell)) freeHandle(slot);

    if (reporting) gcScanning();
    Cell free = NIL;
    int recovered = sweep(free);
    freeList = free;
    collecting = false;
    if (reporting) gcRecovered(recovered);
    breakOn(breaks);
    return recovered;
}

void garbageCollect() {
    int recovered = collect(true);
    if (recovered < model::minRecovered)
        errorReport(0, "Garbage collection fails to reclaim sufficient space");
    numberGcs++;
    cellsRecovered = recovered;
}

void allocationCollect() {
    if (freeList == 0) {
        garbageCollect();
    } else if (gcReady && !collecting) {
        collect(false);
    }
}

// ------------------------------------------------ handles

HandleRecord* handles = nullptr;

static void standardHandleModes() {
    handles[HSTDIN].hmode = HANDLE_READ;
    handles[HSTDOUT].hmode = HANDLE_APPEND;
    handles[HSTDERR].hmode = HANDLE_APPEND;
}

void freeHandle(int slot) {
    assert(slot >= 0 && slot < NUM_HANDLES && handles[slot].hcell != 0);
    HandleRecord& h = handles[slot];
    if (slot > HSTDERR && h.hmode != HANDLE_CLOSED && h.hfp != nullptr) {
        std::fclose(h.hfp);
        h.hfp = nullptr;
    }
    if (isHeapCell(h.hcell)) heapTopFst[h.hcell] = heapTopSnd[h.hcell] = 0;
    h.hcell = 0;
    if (slot > HSTDERR) h.hmode = HANDLE_CLOSED;
}

static int freeHandleSlot() {
    for (int slot = 0; slot < NUM_HANDLES; slot++)
        if (handles[slot].hcell == 0) return slot;
    return -1;
}

Cell openHandle(const char* path, int mode) {
    int slot = freeHandleSlot();
    if (slot < 0) {
        garbageCollect();
        slot = freeHandleSlot();
        if (slot < 0) errorReport(0, "Too many handles open; cannot open \"%s\"", path);
    }
#ifdef _WIN32
    const char* streamMode = (mode & HANDLE_APPEND) ? "at" : (mode & HANDLE_WRITE) ? "wt" : (mode & HANDLE_READ) ? "rt" : nullptr;
#else
    const char* streamMode = (mode & HANDLE_APPEND) ? "a" : (mode & HANDLE_WRITE) ? "w" : (mode & HANDLE_READ) ? "r" : nullptr;
#endif
    if (streamMode == nullptr) return NIL;
    // The cell is made before the file is opened: an allocation that fails then leaves no
    // open stream behind in a slot that still looks free.
    Cell cell = pair(TAG_HANDLE, static_cast<Cell>(slot));
    FILE* stream = std::fopen(path, streamMode);
    if (stream == nullptr) return NIL;
    handles[slot].hfp = stream;
    handles[slot].hmode = mode;
    handles[slot].hcell = cell;
    return cell;
}

// ------------------------------------------------ control

void gcStorage(int what) {
    switch (what) {
        case CTRL_INSTALL: {
            marksSize = heapSize / static_cast<int>(markBits) + 1;
            marks = static_cast<MarkWord*>(std::calloc(static_cast<std::size_t>(marksSize), sizeof(MarkWord)));
            if (marks == nullptr) errorReport(0, "Unable to allocate gc markspace");
            handles = static_cast<HandleRecord*>(allocTable(NUM_HANDLES, sizeof(HandleRecord)));
            for (int slot = 0; slot < NUM_HANDLES; slot++) handles[slot] = HandleRecord{0, nullptr, HANDLE_CLOSED};
            FILE* streams[] = {stdin, stdout, stderr};
            for (int slot = HSTDIN; slot <= HSTDERR; slot++) {
                handles[slot].hcell = pair(TAG_HANDLE, static_cast<Cell>(slot));
                handles[slot].hfp = streams[slot];
            }
            standardHandleModes();
            numberGcs = 0;
            cellsRecovered = 0;
            gcReady = true;
            break;
        }
        case CTRL_RESET:
            if (handles != nullptr) standardHandleModes();
            break;
        case CTRL_MARK:
            for (int slot = HSTDIN; slot <= HSTDERR; slot++) handles[slot].hcell = markExpr(handles[slot].hcell);
            if (consGC) gcCStack();
            break;
        default:
            break;
    }
}
