// Guards of the native stack: the depth check of recursive walks, and the setting of consGC.
#pragma once

#include "runtime/storage.h"

// ---------------------------------------------------------------- depth guard
// Recursive walks over user-shaped data (trees, types, graphs) call checkNativeStack() on
// entry. Below nativeStackLimit the walk gives up with the ordinary error "Control stack
// overflow" instead of running off the end of the thread's stack. The limit is null (no
// check) until setNativeStackLimit() runs on the thread that does the walking.

extern char* nativeStackLimit;

// Sets nativeStackLimit for the calling thread: its stack's real lower bound plus a margin
// that leaves room to report the error. Returns false when the bound cannot be found.
bool setNativeStackLimit();

// The error report of a walk that went too deep (kept out of line: it is never hot).
[[noreturn]] void nativeStackOverflow();

inline void checkNativeStack() {
    char here;
    if (&here < nativeStackLimit) nativeStackOverflow();
}

// ---------------------------------------------------------------- consGC
// Sets consGC for the lifetime of the object and restores the previous value, also when an
// error leaves the scope: parsing and checking set it, an evaluation clears it, the
// big-integer division sets it for its own duration.

class ConsGCScope {
public:
    explicit ConsGCScope(int value) : saved_(consGC) { consGC = value; }
    ~ConsGCScope() { consGC = saved_; }
    ConsGCScope(const ConsGCScope&) = delete;
    ConsGCScope& operator=(const ConsGCScope&) = delete;

private:
    int saved_;
};
