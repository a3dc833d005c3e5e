// The main window's commands: what each menu item, accelerator, tool button and pop-up item does.
#include "winui/mainWindow.h"

#include <string>

#include "console/console.h"
#include "console/textwin.h"
#include "frontend/parseEntry.h"
#include "runtime/storage.h"
#include "toplevel/entryActions.h"
#include "toplevel/errors.h"
#include "toplevel/machdep.h"
#include "toplevel/scripts.h"
#include "winui/browsers.h"
#include "winui/classHierarchy.h"
#include "winui/dialogs.h"
#include "winui/mainRules.h"
#include "winui/settings.h"
#include "winui/systemRoutines.h"
#include "winui/textWindow.h"

namespace {

// Commands that jump back to the command loop need its recovery point; those that start work
// need the prelude too (a jump before it has loaded would end the session).
bool mayJump() { return recoveryPointReady; }
bool mayWork() { return recoveryPointReady && preludeReady(); }

// Ends the pending keyboard input, as the reader's control routine does for a break.
void breakInput() {
    input(CTRL_BREAK);
    if (hWndText != nullptr) WinPuts(hWndText, "\n");
}

// Types text into the text window as character messages, then a carriage return.
void typeText(const std::string& text) {
    // The unsigned char keeps bytes above 127 positive: 0xE9 travels as 233, where a signed char
    // would be sign-extended in the WPARAM. SendMessageA returns only after the window procedure
    // has handled the message, so the characters arrive in order and the line is complete before
    // the caller goes on.
    for (unsigned char c : text) SendMessageA(hWndTextWindow, WM_CHAR, WPARAM(c), 1);
    SendMessageA(hWndTextWindow, WM_CHAR, WPARAM(13), 1);
}

// The selection of the text window as a string, or false with none.
bool selection(std::string& text) {
    // A missing text window counts as having no selection, so callers need only the one test.
    const char* selected = hWndTextWindow != nullptr ? GetSelectedText(hWndTextWindow) : nullptr;
    if (selected == nullptr) return false;
    text = selected;
    return true;
}

// The selection is fetched before the break, so that with none the pending input is left alone.
// Only then is the line typed and the command loop re-entered: with prefix ":t " and "map"
// selected, ":t map" and a carriage return are sent.
void typeSelection(const char* prefix) {
    std::string text;
    if (!selection(text)) return;
    breakInput();
    typeText(typedCommandText(prefix, text.c_str()));
    jumpToRecovery();
}

void loadSelectedFile(HWND window) {
    std::string text;
    if (!selection(text)) return;
    breakInput();
    // The target is set before the question below, so the selected file stays the editor's target
    // even when the user declines to close the project.
    setEditTarget(text.c_str(), 0);
    WindowAction action = WindowAction::appendAndLoad;
    if (projectActive) {
        int answer = messageBoxRoutine(window, "Close current loaded project?", appName, MB_ICONQUESTION | MB_YESNO);
        // Whatever is not Yes keeps the project open: nothing is recorded for loading, and control
        // goes back to the command loop.
        if (answer != IDYES) {
            reportLoadedScripts();
            jumpToRecovery();
        }
        action = WindowAction::replaceAndLoad;
    }
    // The action has to be on record before control leaves for the command loop.
    recordWindowAction(action, text.c_str());
    jumpToRecovery();
}

// Unlike loading, this neither breaks the input nor jumps. launchEditor takes no argument, so the
// file reaches it through the target, which must be set first.
void editSelectedFile() {
    std::string text;
    if (!selection(text)) return;
    setEditTarget(text.c_str(), 0);
    launchEditor();
}

void editSettingsFile() {
#ifdef KOLU_MODEL16
    constexpr UINT pathRoom = 256;
#else
    constexpr UINT pathRoom = 260;
#endif
    char path[pathRoom + 16];
    UINT n = GetWindowsDirectoryA(path, pathRoom);
    // The call returns 0 on failure and the needed size when the buffer is too small, so both
    // cases fall back to an empty directory and the name becomes "\Kolu.ini". Normally
    // "C:\Windows" returns 10 and gives "C:\Windows\Kolu.ini".
    if (n == 0 || n >= pathRoom) path[0] = '\0';
    std::string file = std::string(path) + "\\Kolu.ini";
    startEdit(0, file.c_str());
}

void showHelpContents(HWND window) {
    // The path is read again at each call, so a changed setting takes effect without a restart;
    // the third argument is used when the entry is absent.
    GetPrivateProfileStringA("Help", "Path", "\\kolu\\docs\\kolu.hlp", buffer, sizeof buffer, settingsFileName);
    helpRoutine(window, buffer, HELP_CONTENTS, 0);
}

}  // namespace

// Reached through WM_COMMAND for menu, accelerator and tool button alike. The focus is read before
// anything opens, so that the browsers get the window the user was working in as owner. Unknown
// numbers are ignored.
void mainCommand(HWND window, int id) {
    HWND owner = GetFocus();
    switch (id) {
        case command::scriptManager:
            if (mayWork()) showScriptManager();   // before the prelude there is no script list
            break;
        case command::reload:
            if (!mayWork()) break;
            breakInput();
            recordWindowAction(WindowAction::reload);
            jumpToRecovery();
        // Goes through WM_CLOSE so that leaving by command takes the same path, onClose, as
        // closing the window itself.
        case command::exit: SendMessageA(hWndMain, WM_CLOSE, 0, 0); break;
        case command::copy: SendMessageA(hWndTextWindow, WM_COPY, 0, 0); break;
        case command::paste: SendMessageA(hWndTextWindow, WM_PASTE, 0, 0); break;
        case command::editor:
            if (mayWork()) launchEditor();
            break;
        case command::cut: SendMessageA(hWndTextWindow, WM_CUT, 0, 0); break;
        case command::clear: SendMessageA(hWndTextWindow, WM_CLEAR, 0, 0); break;
        case command::run:
            if (!mayWork()) break;
            breakInput();
            recordWindowAction(WindowAction::reloadAndRun);
            jumpToRecovery();
        case command::stop:
            // Needs only the recovery point, so a stop also works while the prelude is still
            // loading.
            if (mayJump()) consoleRequestStop();
            break;
        case command::setOptions:
            showOptionsDialog();
            writeIniOptions();   // whichever button closed it
            break;
        case command::saveOptions: writeIniOptions(); break;
        case command::loadOptions: readIniOptions(); break;
        case command::editSettings:
            if (mayWork()) editSettingsFile();
            break;
        case command::classes:
            if (mayWork()) showClassBrowser(owner);
            break;
        case command::names:
            if (mayWork()) showNameBrowser(owner);
            break;
        case command::typeConstructors:
            if (mayWork()) showTyconBrowser(owner);
            break;
        case command::hierarchy:
            if (mayWork()) createClassesWindow();
            break;
        case command::contents: showHelpContents(window); break;
        case command::usingHelp: helpRoutine(window, "Winhelp.Hlp", HELP_CONTENTS, 0); break;
        case command::about: showAboutDialog(); break;
        case command::evaluate:
            // With an empty prefix the selection is typed as it stands, as if the user had entered
            // it.
            if (mayWork()) typeSelection("");
            break;
        case command::info:
            if (mayWork()) typeSelection(":i ");
            break;
        case command::find:
            if (mayWork()) typeSelection(":f ");
            break;
        case command::type:
            if (mayWork()) typeSelection(":t ");
            break;
        case command::loadFile:
            if (mayWork()) loadSelectedFile(window);
            break;
        case command::editFile:
            if (mayWork()) editSelectedFile();
            break;
        default: break;
    }
}
