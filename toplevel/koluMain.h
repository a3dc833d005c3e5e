// The interpreter's entry and its command loop.
#pragma once

// The interpreter's main routine, called by the program entry of each platform with the
// command line split into words. Never returns: it ends the process.
[[noreturn]] void koluMain(int argc, char* argv[]);

void commandLoop(int argc, char* argv[]);
void prepareSession(int argc, char* argv[]);
void setCommand();
void changeDirectory();

// The settings a build starts with where no settings file gives others.
void defaultSettings(const char* programPath);
