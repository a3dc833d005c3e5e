// The mark-and-sweep collector, its mark bits, and the table of file handle slots.
#pragma once

#include <cstddef>
#include <cstdio>

#include "runtime/storage.h"

// ---------------------------------------------------------------- collection policy

// gcAtEveryAllocation and collectionDue(), which decide when an allocation collects, sit with
// pair()'s inline fast path in runtime/storage.h.

// The collection an allocation triggers: garbageCollect() when the free list is empty;
// otherwise (every-allocation build only) a forced collection that prints nothing, counts
// nothing and never reports a shortage, since the allocation can go ahead anyway.
void allocationCollect();

// ---------------------------------------------------------------- the collector

extern int cellsRecovered;    // cells freed by the last successful collection
extern unsigned numberGcs;    // collections since install or the start of the evaluation

// One collection; returns only when at least model::minRecovered cells came free, otherwise
// "Garbage collection fails to reclaim sufficient space" (the free list stays valid).
void garbageCollect();

// Marks c and all it reaches; returns what to store back in place of c (the target of an
// indirection chain, or c). Values that are not heap pairs come back unchanged.
Cell markExpr(Cell c);

// Marks c and all it reaches without replacing c (roots that cannot be updated: words of the
// native stack). Values that are not heap pairs are ignored; an indirection itself stays alive.
void markWithoutMove(Cell c);

// Whether pair c was marked by the collection that is running or ran last (tests, the scan).
bool isMarked(Cell c);

// Storage's share of the collector: CTRL_INSTALL allocates the mark bits and the handle
// slots and makes the standard handles; CTRL_RESET sets the standard handles' modes;
// CTRL_MARK marks the standard handles and, while consGC is set, the native stack.
void gcStorage(int what);

// The mark phase uses a growable stack of its own instead of native recursion. A nonzero
// limit caps its entries (tests force the fallback that rescans the marked cells with it).
extern std::size_t gcMarkStackLimit;

// ---------------------------------------------------------------- file handles

enum HandleMode {
    HANDLE_CLOSED = 0,
    HANDLE_SEMI_CLOSED = 1,
    HANDLE_READ = 2,
    HANDLE_WRITE = 4,
    HANDLE_APPEND = 8,
};

struct HandleRecord {
    Cell hcell;   // pair(TAG_HANDLE, slot), or 0 when the slot is free
    FILE* hfp;    // the open stream, or null
    int hmode;    // HANDLE_CLOSED or HandleMode bits
};

constexpr int NUM_HANDLES = model::numHandles;
constexpr int HSTDIN = 0, HSTDOUT = 1, HSTDERR = 2;

extern HandleRecord* handles;   // NUM_HANDLES slots, 0..2 the standard streams

// Opens path into a free slot and returns the handle cell; NIL when the mode has no access
// bit or the file cannot be opened. With every slot in use it collects once, then reports
// "Too many handles open; cannot open \"%s\"".
Cell openHandle(const char* path, int mode);

// Closes and frees a slot whose cell is garbage (the collector's step; slots 0..2 keep
// their streams).
void freeHandle(int slot);
