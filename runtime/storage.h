// Cells, the heap of pairs, the control stack, list and spine utilities, and storage's control routine.
#pragma once

#include <cassert>
#include <cstddef>

#include "runtime/config.h"

// ---------------------------------------------------------------- control codes

enum ControlCode { CTRL_RESET = 1, CTRL_MARK = 2, CTRL_INSTALL = 3, CTRL_EXIT = 4, CTRL_BREAK = 5 };

// ---------------------------------------------------------------- cell ranges

constexpr Cell NIL = 0;

constexpr int MIN_TAG = model::minTag, MAX_TAG = model::maxTag, MAX_BOX_TAG = model::maxBoxTag;
constexpr int MIN_SPECIAL = model::minSpecial, MAX_SPECIAL = model::maxSpecial;
constexpr int MIN_TUPLE = model::minTuple, MAX_TUPLE = model::maxTuple;
constexpr int MIN_EXT = model::minExt, MAX_EXT = model::maxExt;
constexpr int MIN_OFFSET = model::minOffset, MAX_OFFSET = model::maxOffset;
constexpr int MIN_TYCON = model::minTycon, MAX_TYCON = model::maxTycon;
constexpr int MIN_NAME = model::minName, MAX_NAME = model::maxName;
constexpr int MIN_INSTANCE = model::minInstance, MAX_INSTANCE = model::maxInstance;
constexpr int MIN_CLASS = model::minClass, MAX_CLASS = model::maxClass;
constexpr int MIN_CHAR = model::minChar, MAX_CHAR = model::maxChar;
constexpr int MIN_SMALL_INT = model::minSmallInt;
constexpr int SMALL_INT_ZERO = model::smallIntZero;

// ---------------------------------------------------------------- tags

enum Tag {
    TAG_INDIRECT = 1,
    TAG_INDIRECT_VISITED = 2,
    TAG_FREE = 3,
    TAG_VARID = 4,
    TAG_VAROP = 5,
    TAG_DICT_VAR = 6,
    TAG_CONID = 7,
    TAG_CONOP = 8,
    TAG_STRING = 9,
    TAG_INT = 10,
    TAG_ADDPAT = 11,
    TAG_HANDLE = 12,
    TAG_FLOAT = model::floatTag,   // 15, or 36 where floats are split over two cells
    TAG_SAVED_EXT = 16,
    TAG_LET = 20,
    TAG_IF = 21,
    TAG_LAMBDA = 22,
    TAG_LIST = 23,
    TAG_DO = 24,
    TAG_STRICT = 25,
    TAG_COMPREHENSION = 26,
    TAG_AS_PATTERN = 27,
    TAG_TYPE_ANNOTATION = 28,
    TAG_CASE = 29,
    TAG_NUMERIC_CASE = 30,
    TAG_FATBAR = 31,
    TAG_LAZY_PATTERN = 32,
    TAG_DERIVE = 35,
    TAG_BIG_POSITIVE = 37,
    TAG_BIG_NEGATIVE = 38,
    TAG_GUARD_QUALIFIER = 39,
    TAG_LET_QUALIFIER = 40,
    TAG_GENERATOR = 41,
    TAG_DO_EXPRESSION = 42,
    TAG_GUARDED = 43,
    TAG_ARRAY = 45,
    TAG_MUTABLE_VAR = 46,
    TAG_FORALL = 50,
    TAG_QUALIFIED_TYPE = 51,
    TAG_RANK2 = 52,
    TAG_EXISTENTIAL = 53,
    TAG_DECLARED_SCHEME = 54,
    TAG_BOUNDTYVARS = 55,
    TAG_LABELLED_FIELDS = 60,
    TAG_FIELD_CONSTRUCTION = 61,
    TAG_FIELD_UPDATE = 62,
    TAG_RECORD = 63,
    TAG_RECORD_CASE = 64,
    TAG_LABEL_SELECTOR = 65,
    TAG_OPERATOR_CHAIN = 70,
    TAG_NEGATE = 71,
    TAG_IMPLICIT_TYPE = 80,
};

// ---------------------------------------------------------------- special constants

enum Special {
    SPEC_NONE = 101,
    SPEC_STAR = 102,
    SPEC_ROW = 103,
    SPEC_WILDCARD = 104,
    SPEC_SKOLEM = 105,
    SPEC_BIG_ZERO = 108,
    WHAT_NAME = 110,
    WHAT_TYCON = 111,
    WHAT_CLASS = 112,
    WHAT_INSTANCE = 114,
    WHAT_TUPLE = 115,
    WHAT_OFFSET = 116,
    WHAT_APPLICATION = 117,
    WHAT_CHAR = 118,
    WHAT_EXT = 119,
    SPEC_TYPE_SIGNATURE = 120,
    SPEC_DEFN_PENDING = 121,
    TYCON_DATATYPE = 130,
    TYCON_NEWTYPE = 131,
    TYCON_SYNONYM = 132,
    TYCON_SYNONYM_RESTRICTED = 133,
    SPEC_USES_NOT_TRACKED = 135,
};

// ---------------------------------------------------------------- the heap

extern int heapSize;          // cells in the heap; fixed once the heap exists
extern Cell* heapFst;         // first components, heapSize words
extern Cell* heapSnd;         // second components
extern Cell* heapTopFst;      // heapFst + heapSize: indexed by a negative cell
extern Cell* heapTopSnd;
extern Cell freeList;         // first free cell, 0 when none
extern unsigned long numCells;   // allocations since the last zeroing
extern Cell pendingFst, pendingSnd;   // components of a pair whose allocation is collecting
extern int consGC;            // scan the native stack when collecting

inline bool isPair(Cell c) { return c < 0; }
inline Cell& fst(Cell c) { assert(c < 0 && -c <= heapSize); return heapTopFst[c]; }
inline Cell& snd(Cell c) { assert(c < 0 && -c <= heapSize); return heapTopSnd[c]; }
inline bool isTag(Cell c) { return c >= MIN_TAG && c <= MAX_TAG; }
inline bool isTagged(Cell c, int tag) { return isPair(c) && fst(c) == tag; }

// The every-allocation build (KOLU_GC_EVERY_ALLOC) collects at each allocation, so that a
// cell which nothing roots is freed at once and its reuse shows up in the tests.
// Tests may switch it off around bulk allocation that would otherwise take quadratic time.
#ifdef KOLU_GC_EVERY_ALLOC
inline bool gcAtEveryAllocation = true;
#else
inline constexpr bool gcAtEveryAllocation = false;
#endif

// True when pair() must collect before it takes a cell. pair() then keeps its components in
// pendingFst/pendingSnd, calls allocationCollect() (runtime/gc.h), takes them back and clears both.
inline bool collectionDue() { return freeList == 0 || gcAtEveryAllocation; }

// The allocation that collects first (kept out of line: it is rare).
Cell pairAfterCollection(Cell a, Cell b);

// A new pair from the free list; the fast path is inline, the collection is not.
inline Cell pair(Cell a, Cell b) {
    if (collectionDue()) return pairAfterCollection(a, b);
    Cell c = freeList;
    freeList = heapTopSnd[c];
    heapTopFst[c] = a;
    heapTopSnd[c] = b;
    numCells++;
    return c;
}
void overwrite(Cell dst, Cell src);

inline Cell ap(Cell f, Cell x) { return pair(f, x); }
inline Cell cons(Cell x, Cell xs) { return pair(x, xs); }

// The classification of any cell by its range (and a pair by its first component).
inline int whatIs(Cell c) {
    if (c < 0) {
        Cell f = heapTopFst[c];
        return (f >= MIN_TAG && f <= MAX_TAG) ? static_cast<int>(f) : static_cast<int>(WHAT_APPLICATION);
    }
    if (c <= MAX_SPECIAL) return c;   // NIL, tags and specials stand for themselves
    if (c <= MAX_TUPLE) return WHAT_TUPLE;
    if (c <= MAX_EXT) return WHAT_EXT;
    if (c <= MAX_OFFSET) return WHAT_OFFSET;
    if (c <= MAX_TYCON) return WHAT_TYCON;
    if (c <= MAX_NAME) return WHAT_NAME;
    if (c <= MAX_INSTANCE) return WHAT_INSTANCE;
    if (c <= MAX_CLASS) return WHAT_CLASS;
    if (c <= MAX_CHAR) return WHAT_CHAR;
    return TAG_INT;
}

inline bool isVar(Cell c) {
    return isPair(c) && (fst(c) == TAG_VARID || fst(c) == TAG_VAROP || fst(c) == TAG_DICT_VAR);
}
inline bool isCon(Cell c) { return isPair(c) && (fst(c) == TAG_CONID || fst(c) == TAG_CONOP); }
inline bool isName(Cell c) { return c >= MIN_NAME && c <= MAX_NAME; }
inline bool isTycon(Cell c) { return c >= MIN_TYCON && c <= MAX_TYCON; }
inline bool isClass(Cell c) { return c >= MIN_CLASS && c <= MAX_CLASS; }
inline bool isInst(Cell c) { return c >= MIN_INSTANCE && c <= MAX_INSTANCE; }
inline bool isTuple(Cell c) { return c >= MIN_TUPLE && c <= MAX_TUPLE; }
inline bool isExt(Cell c) { return c >= MIN_EXT && c <= MAX_EXT; }
inline bool isOffset(Cell c) { return c >= MIN_OFFSET && c <= MAX_OFFSET; }
inline bool isChar(Cell c) { return c >= MIN_CHAR && c <= MAX_CHAR; }
inline bool isSmallInt(Cell c) { return c >= MIN_SMALL_INT; }
inline bool isInt(Cell c) { return isSmallInt(c) || isTagged(c, TAG_INT); }
inline bool isBignum(Cell c) {
    return c == SPEC_BIG_ZERO || isTagged(c, TAG_BIG_POSITIVE) || isTagged(c, TAG_BIG_NEGATIVE);
}

inline Cell mkChar(int c) { return static_cast<Cell>(MIN_CHAR + (c & 0xFF)); }
inline int charOf(Cell c) { return c - MIN_CHAR; }
inline Cell mkTuple(int n) { return static_cast<Cell>(MIN_TUPLE + n); }
inline int tupleOf(Cell c) { return c - MIN_TUPLE; }
inline Cell mkOffset(int k) { return static_cast<Cell>(MIN_OFFSET + k); }
inline int offsetOf(Cell c) { return c - MIN_OFFSET; }

// Int cells: small integers are immediate, every other Int is a boxed pair (TAG_INT, n).
inline Int intOf(Cell c) {
    if (c < 0) return static_cast<Int>(snd(c));
    return static_cast<Int>(static_cast<UInt>(c) - static_cast<UInt>(SMALL_INT_ZERO));
}
inline Cell mkInt(Int n) {
    // The sum wraps explicitly; only a result in the small-integer range is immediate.
    Cell c = static_cast<Cell>(static_cast<UInt>(n) + static_cast<UInt>(SMALL_INT_ZERO));
    return c >= MIN_SMALL_INT ? c : pair(TAG_INT, static_cast<Cell>(n));
}

// ---------------------------------------------------------------- control stack

extern Cell* cellStack;   // model::stackSize cells, every one a collector root
extern int sp;            // index of the top element, -1 when empty

[[noreturn]] void stackOverflow();

inline void push(Cell c) {
    if (sp >= model::stackSize - 1) stackOverflow();
    cellStack[++sp] = c;
}
inline Cell pop() { assert(sp >= 0); return cellStack[sp--]; }
inline Cell& top() { assert(sp >= 0); return cellStack[sp]; }
inline void drop() { assert(sp >= 0); sp--; }
inline Cell& stackAt(int i) { assert(i >= 0 && i <= sp); return cellStack[i]; }

// ---------------------------------------------------------------- lists

int length(Cell xs);
Cell appendOnto(Cell a, Cell b);
Cell dupList(Cell xs);
// Appends x to the list built so far, whose first and last links are first and last (NIL, NIL
// to start): lists built in order without a reverse. The caller keeps the partial list alive.
void appendLink(Cell& first, Cell& last, Cell x);
Cell revOnto(Cell a, Cell b);
Cell varIsMember(Text t, Cell vars);
Cell intIsMember(Int n, Cell xs);
Cell cellIsMember(Cell x, Cell xs);
Cell copy(int n, Cell x);
Cell diffList(Cell a, Cell b);
Cell take(int n, Cell xs);
Cell removeCell(Cell x, Cell xs);

// ---------------------------------------------------------------- application spines

extern int argCount;   // arguments found by the last getHead

Cell getHead(Cell e);
Cell getArgs(Cell e);
int numArgs(Cell e);
Cell nthArg(int n, Cell e);
Cell applyToArgs(Cell f, Cell args);

// ---------------------------------------------------------------- control

// Storage's control routine; the other storage modules own their parts of it (textStorage,
// tableStorage, moduleStorage and gcStorage, each declared in its module's header).
void storage(int what);

void* allocTable(std::size_t count, std::size_t size);
bool heapExists();
// The bytes of a heap of that many cells (both arrays and the mark bits); 0 when this host
// cannot address them.
std::size_t heapBytes(int cells);
bool heapSizeFits(int cells);   // heapBytes(cells) is not 0
