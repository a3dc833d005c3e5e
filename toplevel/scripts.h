// The script list, the project, the editor's target and loading (scripts, projects, import chasing).
#pragma once

#include "runtime/storage.h"

extern char* currentScript;   // the script or project being read, named in error reports; null otherwise
extern char** scriptList;     // slot 0 is the prelude
extern int scriptCount;       // entries of scriptList in use
extern int scriptsLoaded;     // scripts loaded so far, the prelude included
extern char* projectName;     // the project file, or null
extern bool projectActive;    // the script list came from projectName

// The editor's target: a copy of file (null or empty: none) and line (0: the file's start).
void setEditTarget(const char* file, int line);
// Appends a copy of name, through findPathname when search is set ("Too many script files").
void appendScriptName(const char* name, bool search);
// Forgets the entries from n on (never the prelude's) and the module marks of those loaded.
void dropScriptsFrom(int n);
// Forgets the project and the editor's target.
void forgetProject();
// Reads every script from index n on that is unread, after unloading the first one (from n)
// whose file changed and all that follow it; the prelude is read only when n is 0.
void loadScriptsFrom(int n);
// Makes the project file name (a copy that the project keeps) the script list; reads nothing.
void readProject(const char* name);
// Lists the loaded scripts (and the project).
void reportLoadedScripts();
// Appends every file name of the command line with search, then loads from script 1.
void loadScriptArgs();
// Starts the editor on the target.
void launchEditor();
// Called by the parser after a script's imports: true when the script must wait for them.
bool chase(Cell imports);

// The commands that work on scripts.
void loadCommand();      // :load
void alsoCommand();      // :also
void reloadCommand();    // :reload
void projectCommand();   // :project
void editCommand();      // :edit
void findCommand();      // :find
