// What the front end takes from its settings file: the console's size and the scratch buffer for texts.
#include "winui/mainWindow.h"

int screenRows = 25, screenColumns = 80;
char buffer[300] = {};
