// Machine-dependent services: terminal modes, breaks, the shell escape and the control routine.
#include "toplevel/machdep.h"

#include <cstdio>

#include "console/console.h"
#include "toplevel/errors.h"

void* CStackBase = nullptr;

// ---------------------------------------------------------------- terminal

static bool terminalEcho = true;   // terminal reads of running programs are edited lines
static bool breaksEnabled = false;

int getTerminalWidth() { return 80; }

void normalTerminal() { terminalEcho = true; }
void noechoTerminal() { terminalEcho = false; }

bool breakOn(bool on) {
    bool previous = breaksEnabled;
    breaksEnabled = on;
    return previous;
}

// ---------------------------------------------------------------- shell escape

void shellEsc(const char*) {
    WinTextcolor(hWndText, 4);
    TextWinFprintf(stderr, "\nSorry, this version of Kolu does not support shell escapes.");
    WinTextcolor(hWndText, 0);
    errFail();
}

// ---------------------------------------------------------------- control

void machdep(int what) {
    switch (what) {
        case CTRL_RESET:
        case CTRL_BREAK:
        case CTRL_EXIT:
            normalTerminal();
            break;
        default:
            break;
    }
}
