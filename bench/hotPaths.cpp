// Times the interpreter's hot paths: allocation with collections, console output, reading a script, compiling the prelude.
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
#include "runtime/nativeStack.h"
#include "runtime/storage.h"
#include "toplevel/errors.h"
#include "typecheck/compile.h"
#include "typecheck/typeCheck.h"

namespace {

// Runs body and prints how long each of its count steps took.
template <typename F>
void timeIt(const char* what, long count, F&& body) {
    auto start = std::chrono::steady_clock::now();
    body();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-40s %10.1f ns per step  (%ld steps, %.3f s)\n", what, seconds * 1e9 / count, count, seconds);
}

// Allocates chains of pairs that become garbage at once, so the collector runs again and again.
void allocation() {
    const long count = 20000000;
    timeIt("pair allocation, collections included", count, [&] {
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
    std::printf("%-40s %10u\n", "  collections", numberGcs);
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

// Reads, checks and type-checks the shipped prelude as start-up does, then times its compilation.
void compilingThePrelude() {
    const char* path = KOLU_SOURCE_DIR "/lib/Prelude.hs";
    std::ifstream in(path, std::ios::ate);
    long size = static_cast<long>(in.tellg());
    if (size <= 0) {
        std::printf("cannot read %s\n", path);
        return;
    }
    try {
        ConsGCScope scanning(1);
        parseScript(path, size);
        checkDefns();
        typeCheckDefns();
        long items = length(valDefns) + length(genDefns) + length(selDefns);
        timeIt("compiling the prelude, per definition", items, [&] { compileDefns(); });
        std::printf("%-40s %10d words\n", "  code", codeMark);
    } catch (const RecoveryJump&) {
        std::printf("the prelude did not compile\n");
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
    consoleOutput();
    everybody(CTRL_RESET);
    reading();
    everybody(CTRL_RESET);
    compilingThePrelude();
    return 0;
}
