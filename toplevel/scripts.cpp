// The script list, the project's name and the editor's target.
#include "toplevel/scripts.h"

#include <cstdlib>

#include "runtime/config.h"
#include "toplevel/errors.h"
#include "toplevel/machdep.h"

// ---------------------------------------------------------------- script list

char* currentScript = nullptr;
static char* scriptSlots[model::numModules];
char** scriptList = scriptSlots;
int scriptCount = 1;
int scriptsLoaded = 0;

void appendScriptName(const char* name, bool search) {
    if (scriptCount >= model::numModules)
        errorReport(0, "Too many script files (maximum of %d allowed)", model::numModules);
    scriptList[scriptCount++] = copyString(search ? findPathname(nullptr, name) : name);
}

void forgetScriptsFrom(int index) {
    for (int i = index < 1 ? 1 : index; i < scriptCount; i++) {
        std::free(scriptList[i]);
        scriptList[i] = nullptr;
    }
    if (index < scriptCount) scriptCount = index < 1 ? 1 : index;
}

// ---------------------------------------------------------------- project

char* projectName = nullptr;

void forgetProject() {
    std::free(projectName);
    projectName = nullptr;
}

// ---------------------------------------------------------------- editor's target

static char* editTarget = nullptr;
static int editLine = 0;

void setEditTarget(const char* file, int line) {
    char* copied = copyString(file);
    std::free(editTarget);
    editTarget = copied;
    editLine = line;
}
