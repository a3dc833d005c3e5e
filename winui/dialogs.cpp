// The About and Interpreter Options dialogs, the file-open dialog and the modal openers.
#include "winui/dialogs.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "toplevel/options.h"
#include "winui/mainWindow.h"
#include "winui/textWindow.h"

// ------------------------------------------------ About

INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG: return 1;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) EndDialog(dialog, IDOK);
            return 1;   // every other command is ignored: Ok is the only way out
        default: return 0;
    }
}

// ------------------------------------------------ Interpreter Options

namespace {

// The whole text of a dialog's edit control, however long.
std::string fieldText(HWND dialog, int id) {
    // A missing control counts as length 0, so the result is then an empty string rather than an
    // error.
    HWND field = GetDlgItem(dialog, id);
    int length = field != nullptr ? GetWindowTextLengthA(field) : 0;
    // The extra character is room for the terminator that GetWindowTextA writes: a text of 5
    // characters needs a buffer of 6. The reported length may exceed the real one, so the string
    // is afterwards cut at its first NUL.
    std::string text(std::size_t(length) + 1, '\0');
    if (length > 0) GetWindowTextA(field, text.data(), length + 1);
    text.resize(std::strlen(text.c_str()));
    return text;
}

// Walks the toggle table up to the entry whose letter is 0, with i counting along, so that entry 3
// sets check box 105 + 3 = 108. An option string that is null appears as an empty field.
void initOptions(HWND dialog) {
    int i = 0;
    for (const Toggle* t = toggle; t->letter != 0; ++t, ++i)
        CheckDlgButton(dialog, dialog::firstToggle + i, *t->flag ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemTextA(dialog, dialog::promptEdit, prompt != nullptr ? prompt : "");
    SetDlgItemTextA(dialog, dialog::repeatEdit, repeatStr != nullptr ? repeatStr : "");
    SetDlgItemTextA(dialog, dialog::editorEdit, koluEdit != nullptr ? koluEdit : "");
    SetDlgItemTextA(dialog, dialog::pathEdit, koluPath != nullptr ? koluPath : "");
}

// Reads the controls back in the same table order as initOptions, since position alone ties a
// check box to its flag. It runs only on Ok; until then the options keep their values.
void acceptOptions(HWND dialog) {
    int i = 0;
    for (const Toggle* t = toggle; t->letter != 0; ++t, ++i)
        *t->flag = IsDlgButtonChecked(dialog, dialog::firstToggle + i) == BST_CHECKED ? 1 : 0;
    std::string promptText = fieldText(dialog, dialog::promptEdit);
    // A prompt gets a trailing space unless it has one: ">" becomes "> ", while "> " and an empty
    // prompt stay as they are.
    if (!promptText.empty() && promptText.back() != ' ') promptText += ' ';
    setStringOption(prompt, promptText.c_str());
    // An empty field would leave nothing standing for the last expression: as on the command
    // line, the current repeat string is kept.
    std::string repeat = fieldText(dialog, dialog::repeatEdit);
    if (!repeat.empty()) setStringOption(repeatStr, repeat.c_str());
    setStringOption(koluPath, fieldText(dialog, dialog::pathEdit).c_str());
    setStringOption(koluEdit, fieldText(dialog, dialog::editorEdit).c_str());
}

}  // namespace

INT_PTR CALLBACK OptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    try {
        switch (message) {
            case WM_INITDIALOG: initOptions(dialog); return 1;
            case WM_COMMAND:
                switch (LOWORD(wParam)) {
                    case IDOK: acceptOptions(dialog); EndDialog(dialog, IDOK); return 1;
                    case IDCANCEL: EndDialog(dialog, IDCANCEL); return 1;
                    default: return 0;
                }
            default: return 0;
        }
    } catch (...) {
        // A C++ exception must not unwind through the system's dialog code, so it is recorded here
        // and the dialog is closed as if cancelled.
        rememberCallbackError();
        EndDialog(dialog, IDCANCEL);
        return 1;
    }
}

// ------------------------------------------------ the file-open dialog

const char* getScriptFileName(HWND owner, int filter) {
    char filters[256];
    int n = LoadStringA(hThisInstance, UINT(filter), filters, sizeof filters);
    if (n <= 0) return nullptr;
    // The string's last character names its own separator. With "A|*.a|" that is '|', and the loop
    // leaves "A\0*.a\0"; the terminator from LoadStringA then supplies the second NUL that must
    // end a filter list. The check on n above keeps the index n - 1 valid.
    char separator = filters[n - 1];
    for (int i = 0; i < n; ++i)
        if (filters[i] == separator) filters[i] = '\0';

    // Static because the caller receives a pointer to it. It is written only after a successful
    // choice, so cancelling leaves the previous result intact.
    static char chosen[256];
    char file[256] = "";
    char title[256] = "";
    OPENFILENAMEA request = {};
    request.lStructSize = sizeof request;
    request.hwndOwner = owner;
    request.hInstance = hThisInstance;
    request.lpstrFilter = filters;
    request.nFilterIndex = 1;
    request.lpstrFile = file;
    request.nMaxFile = sizeof file;
    request.lpstrFileTitle = title;
    request.nMaxFileTitle = sizeof title;
    request.lpstrTitle = "Open";   // the template's caption, which the system would replace
    request.Flags = OFN_HIDEREADONLY | OFN_ENABLETEMPLATE;
    request.lpTemplateName = MAKEINTRESOURCEA(dialog::open);
    if (!GetOpenFileNameA(&request)) return nullptr;
    std::strcpy(chosen, file);
    // The cast keeps bytes above 127 from reaching tolower as negative values, for which its
    // behaviour is undefined.
    for (char* p = chosen; *p != '\0'; ++p) *p = char(std::tolower((unsigned char)*p));
    return chosen;
}

// ------------------------------------------------ openers

namespace {

// Returns only once the procedure has called EndDialog. The result is dropped, because the
// procedures act on Ok themselves before closing.
void runDialog(int number, DLGPROC procedure) {
    DialogBoxParamA(hThisInstance, MAKEINTRESOURCEA(number), GetFocus(), procedure, 0);
}

}  // namespace

void showAboutDialog() { runDialog(dialog::about, AboutDlgProc); }
void showOptionsDialog() { runDialog(dialog::options, OptionsDlgProc); }
void showScriptManager() { runDialog(dialog::scriptManager, ScriptManDlgProc); }
