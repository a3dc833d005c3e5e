// Shared set-up of the unit tests: one installed interpreter per test program.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>

#include "runtime/gc.h"
#include "runtime/storage.h"
#include "toplevel/errors.h"

// Installs every module once (heap, tables, console in memory) for the whole test program.
// Every test that needs the heap or the tables calls it first; install runs only once.
void ensureInstalled();
// Runs body(arg) on a new thread whose native stack is stackBytes, and waits for it; false
// when the thread could not be started.
bool runOnThread(std::size_t stackBytes, void (*body)(void*), void* arg);
// The heap cells the install gives the test program; 0 takes the size unit tests need.
extern int testHeapCells;

// A new empty folder under the system's temporary folder, named after stem. Its name is unique
// even when several test programs (both data models, say) run at once.
std::filesystem::path uniqueTempDir(const std::string& stem);

// The text the console has shown since the last call (output and error streams alike).
std::string consoleText();

// What a printer (of expressions, types, kinds, ...) writes for x, through the one-line string
// stream; the stream is left empty.
std::string printedWith(void (*print)(FILE*, Cell), Cell x);

// Runs f, which must end in an ordinary error (a jump back to the command loop), and returns
// what the console showed. The control stack is left as high as it was before.
template <typename F>
std::string errorFrom(F&& f) {
    consoleText();
    int height = sp;
    bool recovered = false;
    try {
        f();
    } catch (const RecoveryJump&) {
        recovered = true;
    }
    sp = height;
    EXPECT_TRUE(recovered) << "expected an error";
    return consoleText();
}

// Switches the every-allocation collections off for a bulk allocation (quadratic otherwise).
struct BulkAllocation {
    bool saved = gcAtEveryAllocation;
    BulkAllocation() {
#ifdef KOLU_GC_EVERY_ALLOC
        gcAtEveryAllocation = false;
#endif
    }
    ~BulkAllocation() {
#ifdef KOLU_GC_EVERY_ALLOC
        gcAtEveryAllocation = saved;
#endif
    }
};
