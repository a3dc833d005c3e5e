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
// The settings file, the dialogs and the browsers.
#ifdef _WIN32
#include <string>

#include "toplevel/errors.h"
#include "winui/mainWindow.h"
#include "winui/systemRoutines.h"

void readIniOptions() {
    screenRows = 25;
    screenColumns = 80;
}

void writeIniOptions() {}

void dialogNotYet(HWND owner, const char* what) {
    std::string text = std::string("Sorry, ") + what + " is not available yet in this version of Kolu.";
    messageBoxRoutine(owner, text.c_str(), appName, MB_OK | MB_ICONINFORMATION);
}
#endif
