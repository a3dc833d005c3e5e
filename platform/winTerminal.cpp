// The terminal view's stand-in on Windows: no terminal, so the console is always a stream view.

#include "console/view.h"

#include <csignal>

bool termOpen(int&, int&, int&) { return false; }
void termClose(TextWindowRecord*) {}
void termAbandon() {}
void termCell(TextWindowRecord*, int, int, unsigned char, unsigned char) {}
void termScrolled(TextWindowRecord*) {}
void termCleared(TextWindowRecord*) {}
void termClearedToEol(TextWindowRecord*, int, int, unsigned char) {}
void termFlush(TextWindowRecord*) {}
void termHandOver(TextWindowRecord*) {}
void termTakeBack(TextWindowRecord*) {}
void termPump(TextWindowRecord*, bool) {}

// Ctrl+C in a console: the runtime calls this on a thread of its own, so it only records the
// request; the handler has to be set again for the next one.
static void onInterrupt(int) {
    std::signal(SIGINT, onInterrupt);
    consoleRequestStop();
}

void platformInstallSignals(bool) { std::signal(SIGINT, onInterrupt); }
