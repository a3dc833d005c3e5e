// The front end's dialogs: About, Interpreter Options, Script Manager and the file-open dialog.
#pragma once

#include <windows.h>

// ---------------------------------------------------------------- resource numbers
// Shared with winui/kolu.rc (which keeps its own numbers as plain literals).

namespace dialog {
constexpr int about = 1, options = 2, open = 6, scriptManager = 7;
constexpr int firstToggle = 105;   // check box 105 + i shows toggle i of the toggle table
constexpr int promptEdit = 123, repeatEdit = 124, editorEdit = 125, pathEdit = 126;
constexpr int scriptList = 1001;
constexpr int addScript = 5001, removeScript = 5002, clearScripts = 5003, editScript = 5004;
constexpr int scriptFilter = 2000;   // the string of the open dialog's filters
}  // namespace dialog

// ---------------------------------------------------------------- procedures

INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK OptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ScriptManDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// ---------------------------------------------------------------- openers
// Each runs its dialog modally, owned by the window that has the focus. An error inside a
// dialog ends it and is left for the pump to throw (see rememberCallbackError).

void showAboutDialog();
void showOptionsDialog();
void showScriptManager();

// The file-open dialog with the filters of string number filter: the chosen file's full path
// in lower case (valid until the next call), or null when cancelled or the string is absent.
const char* getScriptFileName(HWND owner, int filter);
// Appends a copy of name to the script manager's working list and its list box, selected.
void addScriptEntry(HWND dialog, const char* name);
