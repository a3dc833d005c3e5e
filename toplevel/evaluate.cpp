// The expression typed at the prompt and the information commands (evaluation is not built yet).
#include "toplevel/evaluate.h"

#include "console/console.h"
#include "frontend/parseEntry.h"
#include "toplevel/notYetBuilt.h"

// ---------------------------------------------------------------- evaluation output

static bool outputOpen = false;   // an evaluation has printed part of a line

void endOutputLine() {
    if (!outputOpen) return;
    outputOpen = false;
    TextWinPrintf("\n");
}

void forgetOutputLine() { outputOpen = false; }

// ---------------------------------------------------------------- commands

// The line is parsed now, so syntax errors are reported; evaluating it comes later.
void evalCommand() {
    parseExp();
    notAvailable("evaluating expressions");
}
void typeCommand() { notAvailable(":type"); }
void namesCommand() { notAvailable(":names"); }
void infoCommand() { notAvailable(":info"); }
