// The program entry of the windowed Windows builds: the main window and the interpreter inside it.
#include <windows.h>

#include "winui/mainWindow.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showState) {
    startWindowedKolu(instance, previous, commandLine, showState);
    return 0;
}
