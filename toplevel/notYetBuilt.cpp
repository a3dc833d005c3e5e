// Stand-ins for the modules that are not built yet, so that the command loop runs meanwhile.
//
// Each stand-in is deleted when the real routine lands; what is left here is exactly what
// the interpreter cannot do yet.
#include "toplevel/notYetBuilt.h"
#include "runtime/codeGen.h"
#include "typecheck/pmc.h"

#include "console/console.h"
#include "runtime/storage.h"
#include "toplevel/errors.h"

void notAvailable(const char* what) {
    TextWinPrintf("Sorry, %s is not available yet in this version of Kolu.\n", what);
}

// ---------------------------------------------------------------- tables' neighbours (stand-ins)
// Stand-ins used by runtime/tables.cpp, runtime/modules.cpp and runtime/text.cpp until the
// code store defines them.

#include "runtime/tables.h"
#include "runtime/text.h"



// ---------------------------------------------------------------- static analysis (stand-ins)
// Routines of later parts of static analysis and of the type checker that the checks of
// type expressions and declarations call.

#include "frontend/kinds.h"
#include "frontend/typeDecls.h"
#include "frontend/typeExprs.h"
#include "typecheck/subst.h"

// ---------------------------------------------------------------- primitives (stand-ins)
// The routines of the array, reference, state-thread, I/O and record primitives: a script
// that reaches one ends the command with an honest error instead of a wrong value.

void arraysNotYet(int) { errorReport(0, "Sorry, arrays are not available yet in this version of Kolu"); }
void referencesNotYet(int) {
    errorReport(0, "Sorry, references are not available yet in this version of Kolu");
}
void stateThreadsNotYet(int) {
    errorReport(0, "Sorry, state threads are not available yet in this version of Kolu");
}
void ioExecute() { notAvailable("running I/O programs"); }
void ioNotYet(int) { errorReport(0, "Sorry, input and output are not available yet in this version of Kolu"); }
void recordsNotYet(int) {
    errorReport(0, "Sorry, extensible records are not available yet in this version of Kolu");
}

// ---------------------------------------------------------------- Windows front end (stand-ins)
// The settings file, the dialogs, the browsers and the class-hierarchy window.
#ifdef _WIN32
#include <string>

#include "winui/mainWindow.h"
#include "winui/systemRoutines.h"

void readIniOptions() {
    screenRows = 25;
    screenColumns = 80;
}

void writeIniOptions() {}

LRESULT CALLBACK ClassesWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

void dialogNotYet(HWND owner, const char* what) {
    std::string text = std::string("Sorry, ") + what + " is not available yet in this version of Kolu.";
    messageBoxRoutine(owner, text.c_str(), appName, MB_OK | MB_ICONINFORMATION);
}
#endif
