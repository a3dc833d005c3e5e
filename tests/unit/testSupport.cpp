// Shared set-up of the unit tests: one installed interpreter per test program.
#include "tests/unit/testSupport.h"

#include <cstdio>

#include "console/textwin.h"
#include "console/view.h"
#include "runtime/storage.h"
#include "toplevel/errors.h"

namespace {

std::string shown;                       // what the test console has shown so far
TextWindowRecord* testConsole = nullptr;

}  // namespace

#ifdef __SANITIZE_ADDRESS__
// The collector scans the native stack for cells; locals moved off it would be missed.
extern "C" const char* __asan_default_options() { return "detect_stack_use_after_return=0"; }
#endif

void ensureInstalled() {
    if (testConsole == nullptr) {
        // A stream view whose output is collected, so tests can read what was printed.
        testConsole = consoleCreate(25, 80, ViewKind::stream, nullptr, nullptr);
        testConsole->capture = &shown;
    }
    hWndText = testConsole;
    static bool installed = false;
    if (installed) return;
    installed = true;
    // Large enough for the collector's stress test of a 100000-element chain where the
    // model allows it.
    heapSize = KOLU_SMALL_MODEL ? model::maxHeapSize : 150000;
    everybody(CTRL_INSTALL);
    everybody(CTRL_RESET);
}

std::string consoleText() {
    if (testConsole == nullptr) return std::string();
    streamFlush(testConsole, true);
    std::string text;
    text.swap(shown);
    return text;
}
