// What a windowed front end asks of the command loop: actions recorded by window commands, the
// readiness of the recovery point, and the hooks for cursors, the main window and the editor's target.
#pragma once

#include <string>
#include <vector>

// ---------------------------------------------------------------- recorded actions
// A window command that loads scripts runs inside the message pump, where neither the
// evaluator's nor the loader's state may be disturbed: it records what it wants and jumps back
// to the command loop, which does the work after its reset and drop, as for a typed command.

enum class WindowAction : unsigned char {
    none,
    reload,          // reload the scripts from script 1
    reloadAndRun,    // the same, then type "main" once the reload has succeeded
    appendAndLoad,   // append the text to the scripts (searching the path), load from script 1
    replaceAndLoad,  // the same after forgetting the project and the scripts after the prelude
};

void recordWindowAction(WindowAction action, const char* text = nullptr);
// A new script list from the script manager: the names from position first on replace the
// list's entries from there (those before it are unchanged). The next recorded action applies
// it before it runs, where no load holds the old names.
void recordScriptList(const std::vector<std::string>& names, int first);
WindowAction pendingWindowAction();
// Runs the recorded action, if any, and clears it first (so a failing load is not repeated).
// typeLine is given the text to type after a successful reload and run ("main").
void runWindowAction(void (*typeLine)(const char* text));

// ---------------------------------------------------------------- the loop's state

// Set while the command loop's recovery point is in place (from its first pass on): before
// then a jump has nowhere to go, and commands that would jump, and Stop, do nothing.
extern bool recoveryPointReady;
// Whether the prelude has been loaded: until then any jump ends the session ("Unable to load
// prelude"), so commands that jump or start work do nothing.
bool preludeReady();

// ---------------------------------------------------------------- hooks of the front end
// Null where there is no window (the native and console builds).

struct FrontEndHooks {
    void (*garbageCursor)(bool on) = nullptr;        // shown while the heap is collected
    void (*arrowCursor)() = nullptr;                 // shown at every reset and break
    void (*destroyMainWindow)() = nullptr;           // at exit
    void (*editTargetChanged)(const char* file) = nullptr;   // the status bar's "Edit:" text
};
extern FrontEndHooks frontEndHooks;
