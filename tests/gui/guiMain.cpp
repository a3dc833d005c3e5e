// The GUI tests' program: the front end's routines replaced by recorders, the classes registered, then the tests.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>

#include "console/console.h"
#include "tests/gui/guiSupport.h"
#include "runtime/nativeStack.h"
#include "toplevel/errors.h"
#include "toplevel/koluMain.h"
#include "toplevel/machdep.h"
#include "winui/mainWindow.h"
#include "winui/settings.h"
#include "winui/systemRoutines.h"
#include "winui/textWindow.h"

namespace {

int recordBox(HWND, const char* text, const char* caption, UINT style) {
    gui::boxes.push_back({text != nullptr ? text : "", caption != nullptr ? caption : "", style});
    return gui::boxAnswer;
}
BOOL recordHelp(HWND, const char* file, UINT command, ULONG_PTR) {
    gui::helpCalls.push_back({file != nullptr ? file : "", command});
    return TRUE;
}
void recordExit(UINT status) { gui::exitStatuses.push_back(status); }
void recordBeep() { ++gui::beeps; }

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    messageBoxRoutine = recordBox;
    textWindowMessageBox = recordBox;
    helpRoutine = recordHelp;
    endProcessRoutine = recordExit;
    textWindowBeep = recordBeep;
    volatile int frame = 0;   // the upper end of the collector's scan, as in the program
    CStackBase = const_cast<int*>(&frame);
    setNativeStackLimit();
    consoleStopCommand = breakHandler;
    hThisInstance = GetModuleHandleA(nullptr);
    if (!registerClasses()) {
        std::fprintf(stderr, "the window classes could not be registered\n");
        return 1;
    }
    // The tests' own settings file: the one in the Windows folder is never written by tests.
    static char settings[MAX_PATH + 32];
    GetTempPathA(MAX_PATH, settings);
    std::strcat(settings, "koluGuiTests.ini");
    DeleteFileA(settings);
    settingsFileName = settings;
    defaultSettings(argv[0]);
    readIniOptions();
    return RUN_ALL_TESTS();
}
