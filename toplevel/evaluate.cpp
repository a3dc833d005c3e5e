// The expression typed at the prompt and the information commands (evaluation is not built yet).
#include "toplevel/evaluate.h"

#include "console/console.h"
#include "frontend/parseEntry.h"
#include "runtime/modules.h"
#include "toplevel/notYetBuilt.h"
#include "toplevel/scripts.h"

// ---------------------------------------------------------------- evaluation output

static bool outputOpen = false;   // an evaluation has printed part of a line

void endOutputLine() {
    if (!outputOpen) return;
    outputOpen = false;
    TextWinPrintf("\n");
}

void forgetOutputLine() { outputOpen = false; }

// ---------------------------------------------------------------- commands

// The line is parsed now, so syntax errors are reported; evaluating it comes later. What the
// line adds to the tables (its texts above all) lies above a mark of its own, which the drop
// before the next command removes again.
void evalCommand() {
    currentScript = nullptr;   // errors of the line name no file
    startNewModule();
    parseExp();
    notAvailable("evaluating expressions");
}
void typeCommand() { notAvailable(":type"); }
void namesCommand() { notAvailable(":names"); }
void infoCommand() { notAvailable(":info"); }
