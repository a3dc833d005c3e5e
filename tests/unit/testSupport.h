// Shared set-up of the unit tests: one installed interpreter per test program.
#pragma once

#include <string>

// Installs every module once (heap, tables, console in memory) for the whole test program.
// Every test that needs the heap or the tables calls it first; install runs only once.
void ensureInstalled();

// The text the console has shown since the last call (output and error streams alike).
std::string consoleText();
