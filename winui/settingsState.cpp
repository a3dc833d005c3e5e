// What the front end takes from its settings file: the console's size and the scratch buffer for texts.
#include "winui/mainWindow.h"

// 0 until the settings file is first read: the size is then fixed for the run.
int screenRows = 0, screenColumns = 0;
char buffer[300] = {};
