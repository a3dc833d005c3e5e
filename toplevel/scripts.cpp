// The script list, loading and reloading, the import chase, projects, the editor's target and the script commands.
#include "toplevel/scripts.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "console/console.h"
#include "frontend/analysis.h"
#include "frontend/parseEntry.h"
#include "frontend/parseTree.h"
#include "frontend/source.h"
#include "runtime/config.h"
#include "runtime/modules.h"
#include "runtime/nativeStack.h"
#include "runtime/tables.h"
#include "runtime/text.h"
#include "toplevel/entryActions.h"
#include "toplevel/errors.h"
#include "toplevel/machdep.h"
#include "toplevel/options.h"
#include "typecheck/compile.h"
#include "typecheck/typeCheck.h"

// ---------------------------------------------------------------- script list

char* currentScript = nullptr;
static char* scriptSlots[model::numModules];
char** scriptList = scriptSlots;
// The file's modification time when it was last read, at the file system's full resolution:
// a script edited within the second it was read is still seen as changed.
static std::filesystem::file_time_type scriptTime[model::numModules];
static bool awaitingImports[model::numModules];       // its reading waits for its imports
int scriptCount = 1;
int scriptsLoaded = 0;
static bool importsNeeded = false;   // set by chase when the script being read must wait

void appendScriptName(const char* name, bool search) {
    if (scriptCount >= model::numModules)
        errorReport(0, "Too many script files (maximum of %d allowed)", model::numModules);
    scriptList[scriptCount] = copyString(search ? findPathname(nullptr, name) : name);
    scriptTime[scriptCount] = {};
    awaitingImports[scriptCount] = false;
    scriptCount++;
}

void dropScriptsFrom(int n) {
    if (n < 1) n = 1;   // the prelude stays
    for (int i = n; i < scriptCount; i++) {
        if (currentScript == scriptList[i]) currentScript = nullptr;   // never left dangling
        std::free(scriptList[i]);
        scriptList[i] = nullptr;
    }
    dropModulesFrom(n - 1);
    if (n < scriptCount) scriptCount = n;
    if (scriptsLoaded > n) scriptsLoaded = n;
}

// ---------------------------------------------------------------- loading

// The modification time of path; the earliest time when it cannot be read (a missing file).
static std::filesystem::file_time_type modificationTime(const char* path) {
    std::error_code failed;
    auto time = std::filesystem::last_write_time(std::filesystem::path(path), failed);
    return failed ? std::filesystem::file_time_type::min() : time;
}

// Reads, checks, type-checks and compiles one script; false when its parse was abandoned
// because its imports must be read first.
static bool loadScript(char* path, long size) {
    currentScript = path;
    WinKbhit(hWndText);
    TextWinPrintf("Reading script file \"%s\":\n", path);
    setEditTarget(path, 0);
    ConsGCScope scanning(1);   // the reader and the checkers hold cells in native locals
    importsNeeded = false;
    parseScript(path, size);
    if (importsNeeded) return false;
    checkDefns();
    typeCheckDefns();
    compileDefns();
    currentScript = nullptr;
    return true;
}

void loadScriptsFrom(int n) {
    for (int i = n < 1 ? 1 : n; i < scriptsLoaded; i++) {
        if (modificationTime(scriptList[i]) != scriptTime[i]) {
            dropModulesFrom(i - 1);
            scriptsLoaded = i;
            break;
        }
    }
    for (int i = scriptsLoaded; i < model::numModules; i++) awaitingImports[i] = false;

    while (scriptsLoaded < scriptCount) {
        std::time_t seconds;
        long size;
        fileStatus(scriptList[scriptsLoaded], &seconds, &size);
        scriptTime[scriptsLoaded] = modificationTime(scriptList[scriptsLoaded]);
        if (scriptsLoaded > 0) startNewModule();
        if (loadScript(scriptList[scriptsLoaded], size)) {
            scriptsLoaded++;
        } else {
            // chase has put the missing imports at scriptsLoaded; read them first
            dropModulesFrom(scriptsLoaded - 1);
        }
    }
    if (showLoadedFiles) reportLoadedScripts();
    if (scriptsLoaded <= 1) setEditTarget(nullptr, 0);
}

// Moves entry from to the front of the unread part, shifting those between one place on.
static void moveToUnread(int from) {
    char* name = scriptList[from];
    std::filesystem::file_time_type time = scriptTime[from];
    bool waiting = awaitingImports[from];
    for (int k = from; k > scriptsLoaded; k--) {
        scriptList[k] = scriptList[k - 1];
        scriptTime[k] = scriptTime[k - 1];
        awaitingImports[k] = awaitingImports[k - 1];
    }
    scriptList[scriptsLoaded] = name;
    scriptTime[scriptsLoaded] = time;
    awaitingImports[scriptsLoaded] = waiting;
}

bool chase(Cell imports) {
    if (!chaseImports) return false;
    int pos = scriptsLoaded;
    std::string importer = scriptList[pos] != nullptr ? scriptList[pos] : "";
    // The list holds the last declaration first; the chase takes them in their order. Nothing
    // here allocates, and the parser keeps the list itself alive.
    std::vector<Cell> inOrder;
    for (Cell is = imports; is != NIL; is = snd(is)) inOrder.insert(inOrder.begin(), fst(is));
    for (Cell module : inOrder) {
        std::string path = findPathname(importer.empty() ? nullptr : importer.c_str(), moduleFileName(module, 0));
        int i = 0;
        while (i < scriptCount && (scriptList[i] == nullptr || path != scriptList[i])) i++;
        if (i < pos) continue;   // loaded, or already placed before the importer
        awaitingImports[pos] = true;
        importsNeeded = true;
        if (i == scriptCount) appendScriptName(path.c_str(), false);
        else if (awaitingImports[i])
            errorReport(0, "Recursive import dependency between \"%s\" and \"%s\"", importer.c_str(), path.c_str());
        moveToUnread(i);
        pos++;
    }
    return importsNeeded;
}

void reportLoadedScripts() {
    TextWinPrintf("\nKolu session for:");
    if (projectActive && projectName != nullptr) TextWinPrintf(" (project: %s)", projectName);
    for (int i = 0; i < scriptsLoaded; i++) TextWinPrintf("\n%s", scriptList[i]);
    TextWinPrintf("\n");
}

// ---------------------------------------------------------------- project

char* projectName = nullptr;
bool projectActive = false;

void forgetProject() {
    if (currentScript == projectName) currentScript = nullptr;   // never left dangling
    std::free(projectName);
    projectName = nullptr;
    projectActive = false;
    setEditTarget(nullptr, 0);
}

void readProject(const char* name) {
    char* copied = copyString(name);   // name may be the project's own, freed next
    forgetProject();
    projectName = copied;
    projInput(projectName);
    currentScript = projectName;
    dropScriptsFrom(1);
    for (const char* word = readFilename(); word != nullptr; word = readFilename()) appendScriptName(word, true);
    if (scriptCount <= 1) errorReport(0, "Empty project file");
    currentScript = nullptr;
    projectActive = true;
}

// ---------------------------------------------------------------- editor's target

static char* editTarget = nullptr;
static int lastLine = 0;

void setEditTarget(const char* file, int line) {
    char* copied = copyString(file);
    std::free(editTarget);
    editTarget = copied;
    lastLine = line;
    if (frontEndHooks.editTargetChanged != nullptr) frontEndHooks.editTargetChanged(editTarget);
}

void launchEditor() { startEdit(lastLine, editTarget); }

// ---------------------------------------------------------------- commands

void loadScriptArgs() {
    for (const char* word = readFilename(); word != nullptr; word = readFilename()) appendScriptName(word, true);
    loadScriptsFrom(1);
}

void loadCommand() {
    forgetProject();
    dropScriptsFrom(1);
    loadScriptArgs();
}

void alsoCommand() {
    forgetProject();
    dropScriptsFrom(scriptsLoaded);
    loadScriptArgs();
}

void reloadCommand() { loadScriptsFrom(1); }

void projectCommand() {
    const char* word = readFilename();
    if (word == nullptr && projectName == nullptr) errorReport(0, "No project filename specified");
    std::string name = word != nullptr ? word : projectName;
    if (readFilename() != nullptr) errorReport(0, "Too many project files");
    readProject(name.c_str());
    loadScriptsFrom(1);
}

void editCommand() {
    const char* word = readFilename();
    if (word != nullptr) {
        setEditTarget(word, 0);
        if (readFilename() != nullptr) errorReport(0, "Multiple filenames not permitted");
    }
    launchEditor();
}

void findCommand() {
    const char* word = readFilename();
    if (word == nullptr) errorReport(0, "No name specified");
    std::string wanted = word;
    if (readFilename() != nullptr) errorReport(0, "Multiple names not permitted");
    startNewModule();   // the interned text is dropped before the next command
    Text t = findText(wanted.c_str());
    Tycon tc = findTycon(t);
    if (tc != 0) {
        setEditTarget(scriptList[moduleThisTycon(tc)], tycon(tc).line);
    } else {
        Name n = findName(t);
        if (n == 0) errorReport(0, "No current definition for name \"%s\"", wanted.c_str());
        setEditTarget(scriptList[moduleThisName(n)], name(n).line);
    }
    launchEditor();
}
