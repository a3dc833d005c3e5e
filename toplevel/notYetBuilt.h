// Telling the user honestly that a command's subsystem is not built yet, and the stand-ins of later modules.
#pragma once

void notAvailable(const char* what);
