// Stand-ins for the modules that are not built yet, so that the command loop runs meanwhile.
//
// Each stand-in is deleted when the real routine lands; what is left here is exactly what
// the interpreter cannot do yet.
#include "toplevel/notYetBuilt.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "runtime/config.h"
#include "runtime/storage.h"
#include "toplevel/errors.h"
#include "toplevel/machdep.h"
#include "toplevel/options.h"
#include "toplevel/scripts.h"

void notAvailable(const char* what) {
    TextWinPrintf("Sorry, %s is not available yet in this version of Kolu.\n", what);
}

// ---------------------------------------------------------------- control routines

void substitution(int) {}
void input(int) {}
void staticAnalysis(int) {}
void typeChecker(int) {}
void compiler(int) {}
void machine(int) {}
void builtIn(int) {}

// ---------------------------------------------------------------- scripts and projects

char* currentScript = nullptr;
static char* scriptSlots[model::numModules + 1];
char** scriptList = scriptSlots;
int scriptCount = 1;
int scriptsLoaded = 0;
char* projectName = nullptr;
static char* editTarget = nullptr;
static int editLine = 0;

void setEditTarget(const char* file, int line) {
    char* copied = copyString(file);
    std::free(editTarget);
    editTarget = copied;
    editLine = line;
}

void appendScriptName(const char* name, bool search) {
    if (scriptCount > model::numModules) errorReport(0, "Too many script files");
    scriptList[scriptCount++] = copyString(search ? findPathname(nullptr, name) : name);
}

void forgetScriptsFrom(int index) {
    for (int i = index < 1 ? 1 : index; i < scriptCount; i++) {
        std::free(scriptList[i]);
        scriptList[i] = nullptr;
    }
    if (index < scriptCount) scriptCount = index < 1 ? 1 : index;
}

void forgetProject() {
    std::free(projectName);
    projectName = nullptr;
}

// Only the prelude's slot is filled, and reading it is not built yet: it counts as loaded.
void loadScriptsFrom(int index) {
    if (index == 0) scriptsLoaded = 1;
    if (scriptCount > 1) notAvailable("loading scripts");
}

void loadProject(const char*) { notAvailable("loading a project"); }

void loadCommand() { notAvailable(":load"); }
void alsoCommand() { notAvailable(":also"); }
void reloadCommand() { notAvailable(":reload"); }
void projectCommand() { notAvailable(":project"); }
void editCommand() { notAvailable(":edit"); }
void findCommand() { notAvailable(":find"); }

// ---------------------------------------------------------------- machine-dependent services

char* findPathname(const char* along, const char* name) {
    static char buffer[1024];
    if (koluPath != nullptr) {
        std::snprintf(buffer, sizeof buffer, "%s/%s", koluPath, name);
        if (FILE* f = std::fopen(buffer, "r")) {
            std::fclose(f);
            return buffer;
        }
    }
    std::snprintf(buffer, sizeof buffer, "%s", name);
    return buffer;
}

// ---------------------------------------------------------------- lexer

// Prints a setting bare, or in double quotes when it holds a blank, a quote or an odd character.
void printString(const char* s) {
    if (s == nullptr) return;
    bool bare = true;
    for (const char* p = s; *p; p++) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c <= ' ' || c >= 127 || c == '"') bare = false;
    }
    if (bare) {
        TextWinPrintf("%s", s);
        return;
    }
    TextWinPrintf("\"");
    for (const char* p = s; *p; p++) {
        if (*p == '"' || *p == '\\') TextWinPrintf("\\%c", *p);
        else TextWinPrintf("%c", *p);
    }
    TextWinPrintf("\"");
}

// ---------------------------------------------------------------- tables' neighbours (stand-ins)
// Stand-ins used by runtime/tables.cpp, runtime/modules.cpp and runtime/text.cpp until the
// code store, the primitive table and the parse-tree construction define them.

#include "runtime/tables.h"
#include "runtime/text.h"

// Stand-in: the code store's high-water mark (the abstract machine's).
int codeMark = 0;

// Stand-in: the primitive table, empty but for its closing all-zero record.
PrimitiveEntry primitives[] = {{nullptr, 0, nullptr}};

// Stand-in: the code store's report of a primitive name that is not in the table.
void externalPrim(Name n, const char* s) {
    errorReport(name(n).line, "Unknown primitive reference \"%s\"", s);
}

// Stand-in: the parser's default fixity (an operator symbol is infix 9, anything else 0).
int defaultSyntax(Text t) {
    unsigned char c = static_cast<unsigned char>(textToStr(t)[0]);
    bool symbol = (c != '\0' && std::strchr(":!#$%&*+./<=>?@\\^|-~", c) != nullptr) ||
                  (c >= 161 && c <= 191) || c == 215 || c == 247;
    return symbol ? DEFAULT_OP_SYNTAX : 0;
}
