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

WindowAction pendingWindowAction() { return recorded; }

void runWindowAction(void (*typeLine)(const char* text)) {
    WindowAction action = recorded;
    std::string text;
    text.swap(recordedText);
    recorded = WindowAction::none;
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
