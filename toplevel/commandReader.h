// Reading the words of the current command line: the command itself, file names, the rest of the line.
#pragma once

#include "toplevel/options.h"

// Prints the prompt, reads a command line from the console and returns the code of the
// matching entry of table; start is the command character, sys the shell-escape character.
int readCommand(const CommandEntry* table, char start, char sys);
char* readFilename();   // the next word of the current line, or null at its end
char* readLine();       // the rest of the current line
