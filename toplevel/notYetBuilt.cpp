// Stand-ins for the modules that are not built yet, so that the command loop runs meanwhile.
//
// Each stand-in is deleted when the real routine lands; what is left here is exactly what
// the interpreter cannot do yet.
#include "toplevel/notYetBuilt.h"

#include "console/console.h"

void notAvailable(const char* what) {
    TextWinPrintf("Sorry, %s is not available yet in this version of Kolu.\n", what);
}

// ---------------------------------------------------------------- Windows front end (stand-ins)
// The browsers and the class-hierarchy window.
#ifdef _WIN32
#include <string>

#include "toplevel/errors.h"
#include "winui/systemRoutines.h"

LRESULT CALLBACK ClassesWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

void dialogNotYet(HWND owner, const char* what) {
    std::string text = std::string("Sorry, ") + what + " is not available yet in this version of Kolu.";
    messageBoxRoutine(owner, text.c_str(), appName, MB_OK | MB_ICONINFORMATION);
}
#endif
