// Telling the user honestly that a command's subsystem is not built yet.
#pragma once

void notAvailable(const char* what);
