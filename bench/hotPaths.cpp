// Times the interpreter's hot paths: allocation with collections, the evaluator's pump, console output, reading a script, loading the prelude.
//
// Run: cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKOLU_BENCH=ON &&
//      ninja -C build/bench hotPaths && build/bench/bench/hotPaths
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "console/console.h"
#include "console/textwin.h"
#include "frontend/analysis.h"
#include "frontend/parseEntry.h"
#include "runtime/codeStore.h"
#include "runtime/gc.h"
#include "runtime/machine.h"
#include "runtime/nativeStack.h"
#include "runtime/storage.h"
#include "toplevel/errors.h"
#include "typecheck/compile.h"
#include "typecheck/typeCheck.h"

namespace {

// Runs body and prints how long each of its count steps took; returns the seconds.
template <typename F>
double timeIt(const char* what, long count, F&& body) {
    auto start = std::chrono::steady_clock::now();
    body();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-40s %10.1f ns per step  (%ld steps, %.3f s)\n", what, seconds * 1e9 / count, count, seconds);
    return seconds;
}

// Runs body once and prints how long it took; returns the seconds.
template <typename F>
double timePhase(const char* what, F&& body) {
    auto start = std::chrono::steady_clock::now();
    body();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-40s %10.2f ms\n", what, seconds * 1e3);
    return seconds;
}

// Allocates chains of pairs that become garbage at once, so the collector runs again and again;
// then the collector's share of that time, from as many collections of a heap as empty timed
// alone, and the inline allocation path alone, between collections that are not timed.
void allocation() {
    const long count = 20000000;
    unsigned collectionsBefore = numberGcs;
    double total = timeIt("pair allocation, collections included", count, [&] {
        consGC = 0;
        Cell kept = NIL;
        for (long i = 0; i < count; i++) {
            kept = pair(mkInt(1), (i & 1023) == 0 ? NIL : kept);   // at most 1024 cells live
            if ((i & 1023) == 0) {
                sp = -1;
                push(kept);   // the live chain is a root
            }
        }
        sp = -1;
        consGC = 1;
    });
    unsigned collections = numberGcs - collectionsBefore;
    std::printf("%-40s %10u\n", "  collections", collections);

    consGC = 0;
    sp = -1;
    double collecting = timeIt("  collection of the empty heap, per cell", static_cast<long>(collections) * heapSize, [&] {
        for (unsigned i = 0; i < collections; i++) garbageCollect();
    });
    std::printf("%-40s %10.1f %%\n", "  collector's share of the allocation", 100.0 * collecting / total);

    const long perRound = heapSize - 2 * model::minRecovered;
    const int rounds = 200;
    double allocating = 0;
    for (int r = 0; r < rounds; r++) {
        garbageCollect();
        auto start = std::chrono::steady_clock::now();
        Cell last = NIL;
        for (long i = 0; i < perRound; i++) last = pair(mkInt(1), last);
        allocating += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    std::printf("%-40s %10.1f ns per step  (%ld steps, %.3f s)\n", "  inline pair path, no collection",
                allocating * 1e9 / (perRound * rounds), perRound * rounds, allocating);
    consGC = 1;
}

// The evaluator's step through an indirection, which is where it pumps the console; a chain of
// them is followed again and again.
void pumping() {
    const int chain = 1000;
    const long passes = 20000;
    consGC = 0;
    sp = -1;
    push(mkInt(1));
    for (int i = 0; i < chain; i++) top() = pair(TAG_INDIRECT, top());
    timeIt("evaluator's pumping step (indirection)", chain * passes, [&] {
        for (long p = 0; p < passes; p++) eval(cellStack[0]);
    });
    sp = -1;
    consGC = 1;
}

// Writes characters through the console model and the stream view into /dev/null.
void consoleOutput() {
    FILE* sink = std::fopen("/dev/null", "w");
    if (sink == nullptr) return;
    TextWindowRecord* console = consoleCreate(25, 80, ViewKind::stream, nullptr, sink);
    ConsoleWnd saved = hWndText;
    hWndText = console;
    const long count = 20000000;
    timeIt("console output, per character", count, [&] {
        for (long i = 0; i < count; i++) WinPutchar(console, (i % 61) == 60 ? '\n' : 'a' + i % 26);
        consoleFlush(stdout);
    });
    hWndText = saved;
    consoleDestroy(console);
    std::fclose(sink);
}

// Parses a generated script of many small definitions.
void reading() {
    const char* path = "/tmp/kolu-bench-script.hs";
    const int definitions = 1000;   // their trees fit the default heap
    {
        std::ofstream out(path);
        out << "module Bench where\n";
        for (int i = 0; i < definitions; i++)
            out << "f" << i << " x y = case x of { [] -> y + " << i << "; (z:zs) -> f" << i << " zs (y * z) }\n";
    }
    std::ifstream in(path, std::ios::ate);
    long size = static_cast<long>(in.tellg());
    timeIt("reading a script, per definition", definitions, [&] {
        try {
            parseScript(path, size);
        } catch (const RecoveryJump&) {
            std::printf("the benchmark script did not parse\n");
        }
    });
    std::remove(path);
}

// Loads the shipped prelude as start-up does and times each phase: reading (parsing), the static
// checks, type checking and compilation.
void loadingThePrelude() {
    const char* path = KOLU_SOURCE_DIR "/lib/Prelude.hs";
    std::ifstream in(path, std::ios::ate);
    long size = static_cast<long>(in.tellg());
    if (size <= 0) {
        std::printf("cannot read %s\n", path);
        return;
    }
    try {
        ConsGCScope scanning(1);
        unsigned collectionsBefore = numberGcs;
        double total = 0;
        total += timePhase("prelude: reading", [&] { parseScript(path, size); });
        total += timePhase("prelude: static checks", [&] { checkDefns(); });
        total += timePhase("prelude: type checking", [&] { typeCheckDefns(); });
        total += timePhase("prelude: compiling", [&] { compileDefns(); });
        std::printf("%-40s %10.1f ms  (%u collections, %d words of code)\n", "prelude: all phases",
                    total * 1e3, numberGcs - collectionsBefore, codeMark);
    } catch (const RecoveryJump&) {
        std::printf("the prelude did not load\n");
    }
}

}  // namespace

int main() {
    FILE* quiet = std::fopen("/dev/null", "w");
    TextWindowRecord* console = consoleCreate(25, 80, ViewKind::stream, nullptr, quiet);
    hWndText = console;
    heapSize = model::defaultHeapSize;
    everybody(CTRL_INSTALL);
    everybody(CTRL_RESET);
    allocation();
    everybody(CTRL_RESET);
    pumping();
    everybody(CTRL_RESET);
    consoleOutput();
    everybody(CTRL_RESET);
    reading();
    everybody(CTRL_RESET);
    loadingThePrelude();
    return 0;
}
