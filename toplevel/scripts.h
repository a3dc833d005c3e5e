// The script list, the project, the editor's target and loading (scripts, projects, import chasing).
#pragma once

extern char* currentScript;   // the script being read, named in error reports; null otherwise
extern char** scriptList;     // slot 0 is the prelude
extern int scriptCount;       // entries of scriptList in use
extern int scriptsLoaded;     // scripts loaded so far, the prelude included
extern char* projectName;     // the project file, or null

void setEditTarget(const char* file, int line);
void appendScriptName(const char* name, bool search);
void forgetScriptsFrom(int index);
void forgetProject();
void loadScriptsFrom(int index);
void loadProject(const char* name);
void reportLoadedScripts();   // "Kolu session for:" and the loaded scripts

// The commands that work on scripts.
void loadCommand();      // :load
void alsoCommand();      // :also
void reloadCommand();    // :reload
void projectCommand();   // :project
void editCommand();      // :edit
void findCommand();      // :find
