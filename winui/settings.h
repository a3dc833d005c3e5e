// The settings file Kolu.ini on Windows: its name and the routines that read and write it.
#pragma once

// The settings file, by default the bare "Kolu.ini" (the profile functions then use the one in
// the Windows folder); tests give a full path instead.
extern const char* settingsFileName;

// Reads the settings file into the settings (at start-up, before the windows, and command 403).
void readIniOptions();
// Writes the settings into the settings file (commands 401 and 402); a failure is shown once.
void writeIniOptions();
