// The windowed program's start: classes, settings, the main window, the start's pump, the command line.
#include <cstdio>
#include <string>
#include <vector>

#include "console/console.h"
#include "toplevel/koluMain.h"
#include "toplevel/errors.h"
#include "winui/mainRules.h"
#include "winui/mainWindow.h"
#include "winui/settings.h"
#include "winui/systemRoutines.h"

int startWindowedKolu(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int showState) {
    hThisInstance = instance;
    if (previous == nullptr && !registerClasses()) {
        MessageBeep(0);
#ifndef KOLU_MODEL16
        char text[64];
        std::snprintf(text, sizeof text, "Error number %u", unsigned(GetLastError()));
        messageBoxRoutine(nullptr, text, "Error", MB_OK);
#endif
        return 0;
    }
    defaultSettings(nullptr);
    readIniOptions();
    if (!createMainWindow(showState)) return 0;
    WinKbhit(hWndText);   // the window paints before the interpreter starts

    // The words stay alive for the whole session: the interpreter keeps pointers into them.
    static std::vector<std::string> words;
    static std::vector<char*> argv;
    words = splitCommandLine(commandLine);
    argv.clear();
    argv.push_back(const_cast<char*>(appName));
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    koluMain(int(argv.size()) - 1, argv.data());
}
