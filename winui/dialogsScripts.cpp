// The Script Manager dialog: a working copy of the script list, edited and handed to the next reload.
#include "winui/dialogs.h"

#include <string>
#include <vector>

#include "console/console.h"
#include "runtime/config.h"
#include "toplevel/entryActions.h"
#include "toplevel/errors.h"
#include "toplevel/machdep.h"
#include "toplevel/options.h"
#include "toplevel/scripts.h"
#include "winui/mainRules.h"
#include "winui/mainWindow.h"
#include "winui/systemRoutines.h"
#include "winui/textWindow.h"

namespace {

// ------------------------------------------------ working state

// The dialog's copy of the list: it may be open inside a load, which holds names of the real
// list, so the real list is left alone until the command loop applies the accepted copy.
std::vector<std::string> working;
int firstChanged = 0;   // the first position whose module must go when the copy is accepted
int selected = -1;      // the list box's selection, -1 for none

HWND listBox(HWND dialog) { return GetDlgItem(dialog, dialog::scriptList); }

void warn(HWND dialog, const char* text, const char* caption) {
    messageBoxRoutine(dialog, text, caption, MB_OK | MB_ICONWARNING);
}

void initScripts(HWND dialog) {
    working.clear();
    firstChanged = scriptsLoaded;
    HWND list = listBox(dialog);
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    for (int i = 0; i < scriptCount; ++i) addScriptEntry(dialog, scriptList[i] != nullptr ? scriptList[i] : "");
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
    SendMessageA(list, LB_SETCURSEL, WPARAM(-1), 0);
    selected = -1;
}

// Starts the editor on the selected script; without an editor the dialog says so and stays.
void editSelected(HWND dialog) {
    if (selected < 0 || selected >= int(working.size())) return;
    setEditTarget(working[std::size_t(selected)].c_str(), 0);
    std::vector<std::string> words;
    if (!editorWords(koluEdit, working[std::size_t(selected)].c_str(), 0, words) && words.empty()) {
        messageBoxRoutine(dialog, "Kolu is not configured to use an editor", appName, MB_OK | MB_ICONWARNING);
        return;
    }
    launchEditor();
}

void addScript(HWND dialog) {
    if (int(working.size()) >= model::numModules) {
        warn(dialog, "Too many script files", "Add script");
        return;
    }
    const char* name = getScriptFileName(dialog, dialog::scriptFilter);
    if (name != nullptr) addScriptEntry(dialog, name);
}

void removeScript(HWND dialog) {
    if (selected < 0) {
        warn(dialog, "No script file selected", "Remove script");
        return;
    }
    if (selected == 0) {
        warn(dialog, "Cannot remove prelude file", "Remove script");
        return;
    }
    SendMessageA(listBox(dialog), LB_DELETESTRING, WPARAM(selected), 0);
    if (selected < firstChanged) firstChanged = selected;
    working.erase(working.begin() + selected);
    SendMessageA(listBox(dialog), LB_SETCURSEL, WPARAM(-1), 0);
    selected = -1;
}

void clearScripts(HWND dialog) {
    std::string prelude = working.empty() ? std::string() : working[0];
    working.clear();
    SendMessageA(listBox(dialog), LB_RESETCONTENT, 0, 0);
    addScriptEntry(dialog, prelude.c_str());
    firstChanged = 1;
    SendMessageA(listBox(dialog), LB_SETCURSEL, WPARAM(-1), 0);
    selected = -1;
}

// Hands the copy to the command loop and asks for the reload that applies it there.
void acceptScripts(HWND dialog) {
    std::vector<std::string> changed(working.begin() + (firstChanged < int(working.size()) ? firstChanged : int(working.size())),
                                     working.end());
    recordScriptList(changed, firstChanged);
    working.clear();
    PostMessageA(hWndMain, WM_COMMAND, command::reload, 0);
    EndDialog(dialog, IDOK);
}

INT_PTR scriptCommand(HWND dialog, int id, int notification) {
    switch (id) {
        case dialog::scriptList:
            if (notification == LBN_SELCHANGE)
                selected = int(SendMessageA(listBox(dialog), LB_GETCURSEL, 0, 0));
            else if (notification == LBN_DBLCLK)
                editSelected(dialog);
            return 1;
        case dialog::addScript: addScript(dialog); return 1;
        case dialog::removeScript: removeScript(dialog); return 1;
        case dialog::clearScripts: clearScripts(dialog); return 1;
        case dialog::editScript:
            if (selected < 0)
                warn(dialog, "No file selected", "Edit");
            else
                editSelected(dialog);
            return 1;
        case IDOK: acceptScripts(dialog); return 1;
        case IDCANCEL:
            working.clear();
            EndDialog(dialog, IDCANCEL);
            return 1;
        default: return 0;
    }
}

}  // namespace

// ------------------------------------------------ entries and the procedure

void addScriptEntry(HWND dialog, const char* name) {
    working.emplace_back(name);
    TextWinFprintf(stdstr, "%s\n", name);
    HWND list = listBox(dialog);
    LRESULT at = SendMessageA(list, LB_ADDSTRING, 0, LPARAM(stdstrbuff));
    SendMessageA(list, LB_SETCURSEL, WPARAM(at), 0);
    selected = int(at);   // the selection shown is the one Remove and Edit act on
}

INT_PTR CALLBACK ScriptManDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    try {
        switch (message) {
            case WM_INITDIALOG: initScripts(dialog); return 1;
            case WM_COMMAND: return scriptCommand(dialog, LOWORD(wParam), HIWORD(wParam));
            default: return 0;
        }
    } catch (...) {
        rememberCallbackError();
        working.clear();
        EndDialog(dialog, IDCANCEL);
        return 1;
    }
}
