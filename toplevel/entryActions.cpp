// The actions window commands leave for the command loop, the loop's readiness, and the front end's hooks.
#include "toplevel/entryActions.h"

#include "toplevel/scripts.h"

bool recoveryPointReady = false;
FrontEndHooks frontEndHooks;

bool preludeReady() { return scriptsLoaded > 0; }

// ------------------------------------------------ recorded actions

static WindowAction recorded = WindowAction::none;
static std::string recordedText;

void recordWindowAction(WindowAction action, const char* text) {
    recorded = action;
    recordedText = text != nullptr ? text : "";
}

static bool listRecorded = false;
static std::vector<std::string> recordedList;
static int recordedFirst = 1;

void recordScriptList(const std::vector<std::string>& names, int first) {
    recordedList = names;
    recordedFirst = first < 1 ? 1 : first;   // the prelude stays
    listRecorded = true;
}

// Replaces the list's entries from the recorded position on by the recorded names.
static void applyScriptList() {
    if (!listRecorded) return;
    listRecorded = false;
    std::vector<std::string> names;
    names.swap(recordedList);
    dropScriptsFrom(recordedFirst);
    for (const std::string& name : names) appendScriptName(name.c_str(), false);
}

WindowAction pendingWindowAction() { return recorded; }

void runWindowAction(void (*typeLine)(const char* text)) {
    WindowAction action = recorded;
    std::string text;
    text.swap(recordedText);
    recorded = WindowAction::none;
    applyScriptList();
    switch (action) {
        case WindowAction::none: break;
        case WindowAction::reload: loadScriptsFrom(1); break;
        case WindowAction::reloadAndRun:
            loadScriptsFrom(1);   // an error jumps from here: "main" is then never typed
            if (typeLine != nullptr) typeLine("main");
            break;
        case WindowAction::replaceAndLoad:
            forgetProject();
            dropScriptsFrom(1);
            [[fallthrough]];
        case WindowAction::appendAndLoad:
            appendScriptName(text.c_str(), true);
            loadScriptsFrom(1);
            break;
    }
}
