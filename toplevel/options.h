// The toggles and valued options shared by the command line, :set and the settings, and the command codes.
#pragma once

#include "frontend/parseEntry.h"

// ---------------------------------------------------------------- toggles (0 off, 1 on)

extern int printStatistics;   // s
extern int printResultType;   // t
extern int failOnError;       // f
extern int gcMessages;        // g
extern int literateScripts;   // l
extern int literateErrors;    // e
extern int progressDots;      // .
extern int showLoadedFiles;   // w
extern int kindExpert;        // k
extern int allowOverlap;      // o
extern int useShow;           // u
extern int chaseImports;      // i

struct Toggle {
    char letter;              // 0 ends the table
    const char* description;
    int* flag;
};
extern const Toggle toggle[];

// ---------------------------------------------------------------- valued options

extern char* prompt;      // p: printed before each command
extern char* repeatStr;   // r: the text that stands for the last expression
extern char* koluPath;    // P: search path, directories separated by ";"
extern char* koluEdit;    // E: editor command template
// h is heapSize (runtime/storage.h)

bool applyOption(const char* word);
void setToggle(char letter, int value);
int readOptionNumber(const char* s);
void printToggles(int value);
void printOptionHelp();
void printCommandHelp();
void badCommand();
void helpHint();

// Replaces a string setting by a private copy of value (null when value is null or empty).
void setStringOption(char*& setting, const char* value);

// ---------------------------------------------------------------- commands

enum CommandCode {
    CMD_EDIT = 0, CMD_FIND = 1, CMD_LOAD = 2, CMD_ALSO = 3, CMD_PROJECT = 4, CMD_RELOAD = 5,
    CMD_EVAL = 6, CMD_TYPE = 7, CMD_HELP = 8, CMD_NAMES = 9, CMD_UNKNOWN = 10, CMD_SET = 11,
    CMD_QUIT = 12, CMD_SHELL = 13, CMD_CD = 14, CMD_INFO = 15, CMD_GC = 16, CMD_EMPTY = 17,
};

// The prompt's commands, in the order that decides between commands sharing an initial.
extern const CommandEntry commandTable[];
