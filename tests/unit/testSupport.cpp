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
    heapSize = model::defaultHeapSize;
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
