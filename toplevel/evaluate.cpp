// The expression typed at the prompt and the information commands (evaluation is not built yet).
#include "toplevel/evaluate.h"

#include "console/console.h"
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

void evalCommand() { notAvailable("evaluating expressions"); }
void typeCommand() { notAvailable(":type"); }
void namesCommand() { notAvailable(":names"); }
void infoCommand() { notAvailable(":info"); }
