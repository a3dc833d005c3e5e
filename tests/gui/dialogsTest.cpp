// The dialogs and the settings file under the real windows: controls, buttons, modal openers, files on disk.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/storage.h"
#include "tests/gui/guiSupport.h"
#include "toplevel/entryActions.h"
#include "toplevel/errors.h"
#include "toplevel/options.h"
#include "toplevel/scripts.h"
#include "winui/dialogs.h"
#include "winui/mainWindow.h"
#include "winui/settings.h"
#include "winui/textWindow.h"

namespace {

// ------------------------------------------------ helpers

std::string tempPath(const std::string& name) {
    // GetTempPathA ends the folder with a backslash, so the name can be appended directly; the
    // name may itself hold folders, and none of them is created.
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    return std::string(folder) + name;
}

// Gives a null option a text of its own, so that a comparison tells it from an empty string and no
// std::string is built from a null pointer.
std::string text(const char* s) { return s != nullptr ? s : "<null>"; }

std::string itemText(HWND dialog, int id) {
    // Longer texts are cut to 511 characters, so the test with the path of 10000 characters
    // compares the setting and the file instead of the field.
    char room[512] = "";
    GetDlgItemTextA(dialog, id, room, sizeof room);
    return room;
}

// The texts of every control of a dialog.
std::set<std::string> controlTexts(HWND dialog) {
    // Labels are looked up by their text, not by an id. Being a set, it counts 1 for a text
    // however many controls show it, so a count of 1 means present, not unique.
    std::set<std::string> texts;
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        char room[256] = "";
        GetWindowTextA(child, room, sizeof room);
        texts.insert(room);
    }
    return texts;
}

void click(HWND dialog, int id) { SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

// Saves what a dialog shows for review, as name.bmp.
void saveForReview(HWND window, const char* name) { gui::saveForReview(window, (std::string(name) + ".bmp").c_str()); }

// Acts on a modal dialog from inside its own loop: a thread timer looks for the dialog with
// the caption and, once it is there, runs the action on it once.
std::string awaitedCaption;
// A timer procedure gets no pointer of the caller's, so the request travels in these globals.
// There is room for one request: a second whenDialogOpens before the first is served replaces it.
std::function<void(HWND)> awaitedAction;
bool awaitedDone = false;

void CALLBACK lookForDialog(HWND, UINT, UINT_PTR timer, DWORD) {
    // Counts the looks that found nothing, across calls. The timer fires about every 50 ms and the
    // 101st miss gives up, so a dialog has roughly five seconds to appear. It goes back to 0 on
    // both ways out, so the next request starts afresh.
    static int ticks = 0;
    HWND found = FindWindowA("#32770", awaitedCaption.c_str());
    if (found == nullptr && ++ticks > 100) {
        // The dialog never came: whatever dialog is up is cancelled, so the test fails, not hangs.
        ticks = 0;
        KillTimer(nullptr, timer);
        HWND other = FindWindowA("#32770", nullptr);
        // awaitedDone stays false on this path, so the caller's check of it fails after the
        // cancelled dialog has returned.
        if (other != nullptr) SendMessageA(other, WM_COMMAND, IDCANCEL, 0);
        return;
    }
    // A dialog that exists but is not yet visible is left for a later tick, so that the action
    // does not meet it half set up.
    if (found == nullptr || !IsWindowVisible(found)) return;
    // The timer ends before the action runs: the action may itself dispatch messages or open a
    // further loop, and a timer still alive would then run it a second time.
    KillTimer(nullptr, timer);
    ticks = 0;
    awaitedDone = true;
    awaitedAction(found);
}

void whenDialogOpens(const std::string& caption, std::function<void(HWND)> action) {
    // Must be called before the call that opens the dialog, since that one does not return until
    // the dialog has closed. The modal loop dispatches the timer's messages, and so lookForDialog
    // runs inside it.
    awaitedCaption = caption;
    awaitedAction = std::move(action);
    awaitedDone = false;
    // With no window Windows picks the timer's id itself and hands it to lookForDialog, which
    // needs it for KillTimer.
    SetTimer(nullptr, 0, 50, lookForDialog);
}

// Every setting the dialogs and the settings file touch, saved and put back.
struct SavedSettings {
    std::string promptText, repeatText, pathText, editText;
    // Whether each string was set at all. The saved text of a null setting is the word from
    // text(), which must not be put back as if it were a value.
    bool hadPrompt, hadRepeat, hadPath, hadEdit;
    std::vector<int> toggles;
    int size, rows, columns;
    const char* file;
    SavedSettings() {
        hadPrompt = prompt != nullptr, hadRepeat = repeatStr != nullptr;
        hadPath = koluPath != nullptr, hadEdit = koluEdit != nullptr;
        promptText = text(prompt), repeatText = text(repeatStr), pathText = text(koluPath), editText = text(koluEdit);
        // The values are kept by their place in the toggle table, whose end is the entry with
        // letter 0; the destructor walks the table in the same order.
        for (const Toggle* t = toggle; t->letter != 0; ++t) toggles.push_back(*t->flag);
        size = heapSize, rows = screenRows, columns = screenColumns;
        file = settingsFileName;
    }
    ~SavedSettings() {
        // Null goes back as null, so a later test sees an unset option as unset and not as a
        // string.
        setStringOption(prompt, hadPrompt ? promptText.c_str() : nullptr);
        setStringOption(repeatStr, hadRepeat ? repeatText.c_str() : nullptr);
        setStringOption(koluPath, hadPath ? pathText.c_str() : nullptr);
        setStringOption(koluEdit, hadEdit ? editText.c_str() : nullptr);
        int i = 0;
        for (const Toggle* t = toggle; t->letter != 0; ++t) *t->flag = toggles[std::size_t(i++)];
        heapSize = size, screenRows = rows, screenColumns = columns;
        settingsFileName = file;
    }
};

// Holding saved as a member means the settings are captured when the fixture object is built,
// before SetUp, and put back when it is destroyed, after TearDown, even if an assertion ends the
// test early. settingsFileName points into the member file, so that string must not change while a
// test runs.
class DialogTest : public ::testing::Test {
protected:
    SavedSettings saved;
    std::string file = tempPath("koluDialogsTest.ini");
    void SetUp() override {
        gui::openMainWindow();
        ASSERT_NE(gui::mainWindow(), nullptr);
        gui::resetRecords();
        gui::dispatchAll();
        // A test starts with no settings file, so the keys it reads afterwards were written by
        // itself.
        DeleteFileA(file.c_str());
        settingsFileName = file.c_str();
    }
    void TearDown() override { DeleteFileA(file.c_str()); }
    static HWND open(int number, DLGPROC procedure) {
        // The dialog is opened modeless, so the test keeps control and can send it messages
        // directly. Ending such a dialog hides it but does not destroy it, which is why the tests
        // first check IsWindowVisible and then call DestroyWindow.
        HWND d = CreateDialogParamA(hThisInstance, MAKEINTRESOURCEA(number), gui::mainWindow(), procedure, 0);
        EXPECT_NE(d, nullptr) << number;
        ShowWindow(d, SW_SHOW);
        return d;
    }
    std::string fileText() const {
        std::ifstream in(file);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string key(const char* section, const char* name) const {
        // Large enough for the path of 10000 characters, which would otherwise come back cut. The
        // default text tells a key that is not in the file from one with an empty value.
        char room[20000];
        GetPrivateProfileStringA(section, name, "<absent>", room, sizeof room, file.c_str());
        return room;
    }
};

// ------------------------------------------------ About

using Dialogs = DialogTest;

TEST_F(Dialogs, AboutEndsOnlyByItsOkButton) {
    HWND d = open(1, AboutDlgProc);
    char caption[64];
    GetWindowTextA(d, caption, sizeof caption);
    EXPECT_STREQ(caption, "About Kolu for Windows");
    EXPECT_EQ(GetWindowLongA(d, GWL_STYLE) & WS_SYSMENU, 0);   // no close box
    EXPECT_EQ(itemText(d, 1), "&Ok");
    EXPECT_EQ(controlTexts(d).count("Kolu 0.1: Kernel Of a Lazy Universe"), 1u);
    ShowWindow(d, SW_SHOW);
    saveForReview(d, "about");
    // Id 2 is IDCANCEL, which Escape sends, so the dialog must ignore that as well as ids it has
    // no button for.
    for (int id : {2, 0, 105, 5001}) {
        SendMessageA(d, WM_COMMAND, WPARAM(id), 0);
        EXPECT_TRUE(IsWindowVisible(d)) << id;
    }
    click(d, 1);
    EXPECT_FALSE(IsWindowVisible(d));
    DestroyWindow(d);
}

// ------------------------------------------------ Options

// The Options template of a program: ours, or the small model's program's (Kolu.exe beside
// the tests' folder), whose arrangement differs.
const DLGTEMPLATE* optionsTemplate(bool small) {
    HMODULE module = hThisInstance;
    if (small) {
        char exe[MAX_PATH];
        GetModuleFileNameA(nullptr, exe, MAX_PATH);
        std::string path = std::string(exe);
        // Goes up one folder from the test program: c:\out\tests\gui.exe gives
        // c:\out\tests\..\Kolu.exe.
        path = path.substr(0, path.find_last_of('\\') + 1) + "..\\Kolu.exe";
        // Loaded as a data file, the program is mapped for its resources and none of its code
        // runs. The module stays loaded because the template returned below lies inside it.
        module = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        if (module == nullptr) return nullptr;
    }
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(2), MAKEINTRESOURCEA(5));   // RT_DIALOG
    if (found == nullptr) return nullptr;
    return static_cast<const DLGTEMPLATE*>(LockResource(LoadResource(module, found)));
}

TEST_F(Dialogs, OptionsControlsCarryTheirTextsInBothArrangements) {
    for (bool small : {false, true}) {
        SCOPED_TRACE(small ? "Kolu.exe" : "kolu32.exe");
        const DLGTEMPLATE* layout = optionsTemplate(small);
        ASSERT_NE(layout, nullptr);
        // The size of the template, in dialog units, tells the two arrangements apart and shows
        // that the right one was found.
        EXPECT_EQ(layout->cx, small ? 301 : 298);
        EXPECT_EQ(layout->cy, small ? 179 : 200);
        // Both templates run under the same OptionsDlgProc, so a control must have the same id in
        // each, wherever it is placed.
        HWND d = CreateDialogIndirectParamA(hThisInstance, layout, gui::mainWindow(), OptionsDlgProc, 0);
        ASSERT_NE(d, nullptr);
        char caption[64];
        GetWindowTextA(d, caption, sizeof caption);
        EXPECT_STREQ(caption, "Interpreter Options");
        struct Control {
            int id;
            const char* text;
        };
        const Control controls[] = {
            {105, "Show reduction and cell &statistics"}, {106, "Show &type after evaluation"},
            {107, "Terminate evaluation on &first error"}, {113, "Show &kind errors in full"},
            {108, "Print no. cells recovered after &gc"}, {115, "&Use \"show\" to display results"},
            {116, "Chase &imports while loading files"}, {112, "Always show &which files loaded"},
            {109, "&Literate scripts as default"}, {110, "Warn about &errors in literate scripts"},
            {111, "Print dots (&.) to show progress"}, {114, "Allow &overlapping instances"},
            {1, "Ok"}, {2, "Cancel"},
        };
        for (const Control& c : controls) EXPECT_EQ(itemText(d, c.id), c.text) << c.id;
        for (int id : {123, 124, 125, 126}) EXPECT_NE(GetDlgItem(d, id), nullptr) << id;
        // Without this style an edit field takes no more text than fits its width, and a long
        // search path could not be held.
        EXPECT_NE(GetWindowLongA(GetDlgItem(d, 126), GWL_STYLE) & ES_AUTOHSCROLL, 0);
        std::set<std::string> texts = controlTexts(d);
        for (const char* label : {" Read-E&val-Print loop: ", " Loading S&cript Files: ", "&Prompt string:",
                                  "&Repeat last expression:", "Search p&ath:", "E&ditor:"})
            EXPECT_EQ(texts.count(label), 1u) << label;
        const char* note = "N.B. Interpreter options can also be viewed and changed by using the :set command.";
        EXPECT_EQ(texts.count("La&nguage features"), small ? 0u : 1u);
        EXPECT_EQ(texts.count(note), small ? 0u : 1u);
        ShowWindow(d, SW_SHOW);
        saveForReview(d, small ? "options16" : "options");
        DestroyWindow(d);
    }
}

TEST_F(Dialogs, OptionsShowTheSettingsAndOkAppliesThem) {
    int i = 0;
    // Every third toggle is on: places 0, 3, 6 and so on. The uneven pattern shows up a box tied
    // to the wrong toggle, which setting all of them alike would not.
    for (const Toggle* t = toggle; t->letter != 0; ++t, ++i) *t->flag = i % 3 == 0;
    setStringOption(prompt, "? ");
    setStringOption(repeatStr, "$$");
    setStringOption(koluPath, "c:\\lib;c:\\more");
    setStringOption(koluEdit, "ed +%d %s");
    HWND d = open(2, OptionsDlgProc);
    i = 0;
    // The check boxes are numbered by place in the toggle table: place 0 is control 105, place 3
    // is control 108. Reordering the table therefore calls for renumbering the controls.
    for (const Toggle* t = toggle; t->letter != 0; ++t, ++i)
        EXPECT_EQ(IsDlgButtonChecked(d, 105 + i), i % 3 == 0 ? BST_CHECKED : BST_UNCHECKED) << t->letter;
    EXPECT_EQ(itemText(d, 123), "? ");
    EXPECT_EQ(itemText(d, 124), "$$");
    EXPECT_EQ(itemText(d, 125), "ed +%d %s");
    EXPECT_EQ(itemText(d, 126), "c:\\lib;c:\\more");

    // Both boxes are turned against their starting state: place 0 began on and place 1 off, so the
    // two results below can come from nothing but Ok.
    CheckDlgButton(d, 105, BST_UNCHECKED);   // s off
    CheckDlgButton(d, 106, BST_CHECKED);     // t on
    SetDlgItemTextA(d, 123, "Kolu>");
    SetDlgItemTextA(d, 124, "");
    SetDlgItemTextA(d, 125, "");
    SetDlgItemTextA(d, 126, "d:\\scripts");
    click(d, IDOK);
    EXPECT_FALSE(IsWindowVisible(d));
    DestroyWindow(d);
    EXPECT_EQ(printStatistics, 0);
    EXPECT_EQ(printResultType, 1);
    // The dialog adds the blank after the prompt. An empty editor field, unlike the empty repeat
    // field, does change its setting: it becomes null.
    EXPECT_EQ(text(prompt), "Kolu> ");
    EXPECT_EQ(text(repeatStr), "$$");   // an empty field keeps the repeat string
    EXPECT_EQ(text(koluEdit), "<null>");
    EXPECT_EQ(text(koluPath), "d:\\scripts");
}

TEST_F(Dialogs, OptionsCancelChangesNothingYetTheFileIsWritten) {
    setStringOption(prompt, "? ");
    printStatistics = 0;
    whenDialogOpens("Interpreter Options", [](HWND d) {
        CheckDlgButton(d, 105, BST_CHECKED);
        SetDlgItemTextA(d, 123, "changed");
        saveForReview(d, "optionsModal");
        click(d, IDCANCEL);
    });
    // Command 401 opens the dialog modally, and returns here after the action above has cancelled
    // it.
    SendMessageA(gui::mainWindow(), WM_COMMAND, 401, 0);
    EXPECT_TRUE(awaitedDone);
    EXPECT_EQ(printStatistics, 0);
    EXPECT_EQ(text(prompt), "? ");
    // The values in the file are the old ones, so Cancel kept the edits out of the settings before
    // they were written. The blank at the end of the prompt is lost when the key is read.
    EXPECT_EQ(key("Options", "Prompt"), "?");
    EXPECT_EQ(key("Options", "s"), "0");
    EXPECT_TRUE(gui::boxes.empty());
}

// ------------------------------------------------ Open

TEST_F(Dialogs, OpenGivesTheChosenFileInLowerCaseWithItsPath) {
    std::string script = tempPath("KoluOpenTest.HS");
    { std::ofstream(script) << "x = 1\n"; }
    // These start with values that fail the checks below, so an action that never ran cannot look
    // like success.
    int filters = -1;
    bool readOnlyShown = true;
    std::vector<int> missing;
    whenDialogOpens("Open", [&](HWND d) {
        // Missing controls are collected and checked after the dialog has closed, because an
        // ASSERT here would leave the action before it dismisses the dialog.
        for (int id : {1152, 1120, 1088, 1121, 1136, 1137, 1, 2, 1038, 1040})
            if (GetDlgItem(d, id) == nullptr) missing.push_back(id);
        filters = int(SendDlgItemMessageA(d, 1136, CB_GETCOUNT, 0, 0));
        // The read-only box, control 1040, must exist and yet be hidden.
        readOnlyShown = IsWindowVisible(GetDlgItem(d, 1040)) != 0;
        saveForReview(d, "open");
        SetDlgItemTextA(d, 1152, script.c_str());
        SendMessageA(d, WM_COMMAND, IDOK, 0);
    });
    const char* chosen = getScriptFileName(gui::mainWindow(), 2000);
    EXPECT_TRUE(awaitedDone);
    EXPECT_TRUE(missing.empty());
    EXPECT_EQ(filters, 4);
    EXPECT_FALSE(readOnlyShown);
    std::string lower = script;
    // The whole path is lowered, folders included. The cast is needed because tolower is undefined
    // for a negative char, which a letter outside ASCII can be.
    for (char& c : lower) c = char(std::tolower((unsigned char)c));
    EXPECT_EQ(text(chosen), lower);
    EXPECT_EQ(getScriptFileName(gui::mainWindow(), 1999), nullptr);   // no such string
    DeleteFileA(script.c_str());
}

// ------------------------------------------------ the settings file

using Settings = DialogTest;

TEST_F(Settings, SaveWritesEveryKey) {
    setStringOption(koluPath, "c:\\lib");
    setStringOption(koluEdit, "ed %s");
    setStringOption(prompt, "Kolu> ");
    setStringOption(repeatStr, "!!");
    // Two toggles on and the rest off, so a letter written with another toggle's value shows.
    for (const Toggle* t = toggle; t->letter != 0; ++t) *t->flag = t->letter == 's' || t->letter == 'k';
    SendMessageA(gui::mainWindow(), WM_COMMAND, 402, 0);
    EXPECT_TRUE(gui::boxes.empty());
    EXPECT_EQ(key("Kolu", "Path"), "c:\\lib");
    EXPECT_EQ(key("Kolu", "Edit"), "ed %s");
    EXPECT_EQ(key("Options", "Prompt"), "Kolu>");   // the profile functions drop the blank; reading adds it
    EXPECT_EQ(key("Options", "RepeatStr"), "!!");
    for (const Toggle* t = toggle; t->letter != 0; ++t) {
        // A toggle's key is its single letter, made into a string here.
        char name[2] = {t->letter, '\0'};
        EXPECT_EQ(key("Options", name), t->letter == 's' || t->letter == 'k' ? "1" : "0") << t->letter;
    }
    EXPECT_EQ(key("Heap", "Size"), std::to_string(heapSize));
    EXPECT_EQ(key("Screen", "Rows"), std::to_string(screenRows));
    EXPECT_EQ(key("Screen", "Columns"), std::to_string(screenColumns));

    // Read back from the disk, the same settings.
    setStringOption(prompt, "? ");
    printStatistics = 0;
    SendMessageA(gui::mainWindow(), WM_COMMAND, 403, 0);
    EXPECT_EQ(text(prompt), "Kolu> ");
    EXPECT_EQ(printStatistics, 1);
    EXPECT_TRUE(gui::boxes.empty());

    // A null setting removes its key.
    setStringOption(koluEdit, nullptr);
    SendMessageA(gui::mainWindow(), WM_COMMAND, 402, 0);
    EXPECT_EQ(key("Kolu", "Edit"), "<absent>");
    // The raw text is searched too, so that a key left in the file with an empty value would be
    // noticed.
    EXPECT_EQ(fileText().find("Edit="), std::string::npos);
}

TEST_F(Settings, AFailedWriteShowsOneWarningNamingTheFile) {
    // Writing a profile file can create the file but not its folders, so the writes fail here.
    // Several keys are written, yet the user must see a single box.
    std::string nowhere = tempPath("koluNoSuchFolder\\deeper\\Kolu.ini");
    settingsFileName = nowhere.c_str();
    SendMessageA(gui::mainWindow(), WM_COMMAND, 402, 0);
    ASSERT_EQ(gui::boxes.size(), 1u);
    EXPECT_NE(gui::boxes[0].text.find(nowhere), std::string::npos);
    EXPECT_EQ(gui::boxes[0].style & MB_ICONWARNING, UINT(MB_ICONWARNING));
}

// One settings file and what reading it gives.
struct FileCase {
    const char* name;
    std::string contents;   // "" for no file at all
    std::function<void()> check;
    std::vector<std::string> boxes;
    // These flags set up the state in which the file is read. beforeHeap clears heapFst, so that a
    // size in the file is taken up. beforeConsole sets rows and columns to 0, as if there were no
    // window yet. afterHeap makes sure heapFst is not null, so a new size is refused with a
    // message.
    bool beforeHeap = false;
    bool beforeConsole = false;
    bool afterHeap = false;
};

TEST_F(Settings, ReadingFiles) {
    std::string longPath(10000, 'p');
    std::string longPrompt(299, 'q');
    // Taken from the running program, so that the changed size below differs from the current one
    // by exactly 5, whatever that is.
    const int defaultSize = heapSize;   // the tests' heap has the built-in size
    // The rows pair bad or extreme input with its result. A size of 5000 becomes 100000 with a
    // message, while abc and a number too large for an int give 100000 silently. Rows=0 gives 5
    // and Rows=x gives 25. With the screen already there, 30 rows and 81 columns leave 25 and 80
    // in place and show one message for each.
    const std::vector<FileCase> cases = {
        {"none", "", [] { EXPECT_EQ(text(prompt), "? "); EXPECT_EQ(text(repeatStr), "$$"); EXPECT_EQ(failOnError, 1); }, {}},
        {"garbage", "\x01\x02 ]]][[ =\nnonsense\n\n==\n[Options\nPrompt", [] { EXPECT_EQ(text(prompt), "? "); }, {}},
        {"no options", "[Kolu]\nEdit=ed\n", [] {
             EXPECT_EQ(failOnError, 1);
             EXPECT_EQ(useShow, 1);
             EXPECT_EQ(printStatistics, 0);
             EXPECT_EQ(text(koluEdit), "ed");
         }, {}},
        {"long path", "[Kolu]\nPath=" + longPath + "\n", [longPath] { EXPECT_EQ(text(koluPath), longPath); }, {}},
        {"long prompt", "[Options]\nPrompt=" + longPrompt + "\n", [longPrompt] { EXPECT_EQ(text(prompt), longPrompt + " "); }, {}},
        {"s=2", "[Options]\ns=2\n", [] { EXPECT_EQ(printStatistics, 1); }, {}},
        {"size abc", "[Heap]\nSize=abc\n", [] { EXPECT_EQ(heapSize, 100000); }, {}, true},
        {"size 5000", "[Heap]\nSize=5000\n", [] { EXPECT_EQ(heapSize, 100000); },
         {"Heap size in Kolu.Ini too small. Using 100000 bytes"}, true},
        {"size huge", "[Heap]\nSize=99999999999\n", [] { EXPECT_EQ(heapSize, 100000); }, {}, true},
        {"size changed", "[Heap]\nSize=" + std::to_string(defaultSize + 5) + "\n",
         [defaultSize] { EXPECT_EQ(heapSize, defaultSize); }, {"To change Heap size \n run Kolu again"}, false, false, true},
        {"rows 0", "[Screen]\nRows=0\n", [] { EXPECT_EQ(screenRows, 5); }, {}, false, true},
        {"rows x", "[Screen]\nRows=x\n", [] { EXPECT_EQ(screenRows, 25); }, {}, false, true},
        {"rows changed", "[Screen]\nRows=30\nColumns=81\n", [] { EXPECT_EQ(screenRows, 25); EXPECT_EQ(screenColumns, 80); },
         {"To change number of screen rows run Kolu again", "To change number of screen columns run Kolu again"}},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteFileA(file.c_str());
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before it is read. An empty contents leaves no file.
        if (!c.contents.empty()) std::ofstream(file, std::ios::binary) << c.contents;
        setStringOption(prompt, "? ");
        setStringOption(repeatStr, "$$");
        failOnError = 1, useShow = 1, printStatistics = 0;
        gui::resetRecords();
        Cell* heap = heapFst;
        static Cell standIn[1];   // the heap as seen by the reading; nothing allocates meanwhile
        if (c.beforeHeap) heapFst = nullptr;
        if (c.afterHeap && heapFst == nullptr) heapFst = standIn;
        int rows = screenRows, columns = screenColumns;
        if (c.beforeConsole) screenRows = screenColumns = 0;
        readIniOptions();
        heapFst = heap;
        c.check();
        // Restored after the check, which reads these values, and before the next case, which
        // would otherwise start from a changed size or screen.
        heapSize = saved.size;
        screenRows = rows, screenColumns = columns;
        std::vector<std::string> shown;
        for (const gui::Box& b : gui::boxes) shown.push_back(b.text);
        // Comparing whole lists also catches a box that a case did not expect: most cases here
        // expect none.
        EXPECT_EQ(shown, c.boxes);
    }
}

// A path of 10000 characters survives the options dialog's Ok and the file written after it.
TEST_F(Settings, LongPathIsWrittenBackWhole) {
    std::string longPath(10000, 'p');
    setStringOption(koluPath, longPath.c_str());
    // Ok is pressed without any edit, so the path passes from the setting into the field and back
    // again before it is written.
    whenDialogOpens("Interpreter Options", [](HWND d) { click(d, IDOK); });
    SendMessageA(gui::mainWindow(), WM_COMMAND, 401, 0);
    EXPECT_TRUE(awaitedDone);
    EXPECT_EQ(text(koluPath), longPath);
    EXPECT_EQ(key("Kolu", "Path"), longPath);
}

using gui::act;
using gui::waitForScreen;
using gui::waitUntil;

// ------------------------------------------------ Script Manager

class ScriptManager : public DialogTest {
protected:
    // files holds the paths as the test made them, listed the same paths in lower case, as the
    // script list keeps them. Both have the order a, b, c, d, so index 1 is script b in either.
    std::vector<std::string> files, listed;
    void SetUp() override {
        DialogTest::SetUp();
        // Four small scripts, each defining one name.
        for (const char* n : {"a", "b", "c", "d"}) {
            std::string path = tempPath(std::string("koluManager_") + n + ".hs");
            // Gives a1 = 1, b1 = 2, c1 = 3 and d1 = 4, so a sum of names shows which scripts are
            // loaded.
            std::ofstream(path) << n << "1 = " << int(n[0] - 'a' + 1) << "\n";
            files.push_back(path);
            std::string found = path;   // as the script list holds it
            for (char& c : found) c = char(std::tolower((unsigned char)c));
            listed.push_back(found);
        }
    }
    void TearDown() override {
        for (const std::string& f : files) DeleteFileA(f.c_str());
        DialogTest::TearDown();
    }
    static std::vector<std::string> entries(HWND d) {
        std::vector<std::string> out;
        int n = int(SendDlgItemMessageA(d, 1001, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            char room[512] = "";
            SendDlgItemMessageA(d, 1001, LB_GETTEXT, WPARAM(i), LPARAM(room));
            out.push_back(room);
        }
        return out;
    }
    static std::vector<std::string> scripts() {
        std::vector<std::string> out;
        // A null entry becomes an empty string, so that the count still agrees with scriptCount.
        for (int i = 0; i < scriptCount; ++i) out.push_back(scriptList[i] != nullptr ? scriptList[i] : "");
        return out;
    }
    static void choose(HWND d, int i) {
        // As for a click, the selection is set first and the notification sent after it, since
        // setting it sends none. An index of -1 clears the selection.
        SendDlgItemMessageA(d, 1001, LB_SETCURSEL, WPARAM(i), 0);
        SendMessageA(d, WM_COMMAND, MAKEWPARAM(1001, LBN_SELCHANGE), LPARAM(GetDlgItem(d, 1001)));
    }
    // The command posted to the main window, or 0; taken off the queue.
    static int postedCommand() {
        // Takes WM_COMMAND messages for the main window and leaves others queued. The queue is
        // emptied of them, so a command cannot carry over into the next test; with several
        // waiting, the last one's id is returned.
        MSG msg;
        int id = 0;
        while (PeekMessageA(&msg, gui::mainWindow(), WM_COMMAND, WM_COMMAND, PM_REMOVE)) id = LOWORD(msg.wParam);
        return id;
    }
    std::string loadAll() const {
        // The prelude is loaded besides these four, which is why the sessions wait for
        // scriptsLoaded to reach 5.
        std::string line = ":load";
        for (const std::string& f : files) line += " " + f;
        return line;
    }
};

TEST_F(ScriptManager, EdgeCasesGiveTheirMessages) {
    HWND d = open(7, ScriptManDlgProc);
    // The dialog starts from the current script list and nothing is selected, which the first case
    // below relies on.
    EXPECT_EQ(entries(d), scripts());
    EXPECT_EQ(SendDlgItemMessageA(d, 1001, LB_GETCURSEL, 0, 0), LB_ERR);
    ShowWindow(d, SW_SHOW);
    saveForReview(d, "scriptManager");
    struct Case {
        // The order matters: the first case needs the untouched dialog. The second chooses entry
        // 0, the prelude, and the third clears that selection again with -1.
        int select;   // -2: leave the selection as it is
        int button;
        const char* text;
        const char* caption;
    };
    const Case cases[] = {
        {-2, 5002, "No script file selected", "Remove script"},
        {0, 5002, "Cannot remove prelude file", "Remove script"},
        {-1, 5004, "No file selected", "Edit"},
    };
    for (const Case& c : cases) {
        gui::resetRecords();
        if (c.select != -2) choose(d, c.select);
        click(d, c.button);
        ASSERT_EQ(gui::boxes.size(), 1u) << c.text;
        EXPECT_EQ(gui::boxes[0].text, c.text);
        EXPECT_EQ(gui::boxes[0].caption, c.caption);
        EXPECT_EQ(gui::boxes[0].style & MB_ICONWARNING, UINT(MB_ICONWARNING));
        EXPECT_TRUE(IsWindowVisible(d));
    }
    // A 65th name is refused before the file dialog opens.
    while (entries(d).size() < 64) addScriptEntry(d, "extra.hs");
    gui::resetRecords();
    click(d, 5001);
    ASSERT_EQ(gui::boxes.size(), 1u);
    EXPECT_EQ(gui::boxes[0].text, "Too many script files");
    EXPECT_EQ(gui::boxes[0].caption, "Add script");
    EXPECT_EQ(entries(d).size(), 64u);
    // Cancel leaves the list and asks for nothing.
    std::vector<std::string> before = scripts();
    click(d, IDCANCEL);
    EXPECT_FALSE(IsWindowVisible(d));
    DestroyWindow(d);
    EXPECT_EQ(scripts(), before);
    EXPECT_EQ(postedCommand(), 0);
}

TEST_F(ScriptManager, AddTakesTheChosenFileAndSelectsIt) {
    HWND d = open(7, ScriptManDlgProc);
    std::size_t count = entries(d).size();
    whenDialogOpens("Open", [this](HWND open) {
        SetDlgItemTextA(open, 1152, files[1].c_str());
        SendMessageA(open, WM_COMMAND, IDOK, 0);
    });
    click(d, 5001);
    EXPECT_TRUE(awaitedDone);
    std::vector<std::string> now = entries(d);
    ASSERT_EQ(now.size(), count + 1);
    std::string lower = files[1];
    for (char& c : lower) c = char(std::tolower((unsigned char)c));
    EXPECT_EQ(now.back(), lower);
    // The new entry goes last, so its index equals the old count: with one entry before, it is
    // entry 1.
    EXPECT_EQ(SendDlgItemMessageA(d, 1001, LB_GETCURSEL, 0, 0), LRESULT(count));
    // The selection shown is the one Remove takes.
    click(d, 5002);
    EXPECT_EQ(entries(d).size(), count);
    click(d, IDCANCEL);
    DestroyWindow(d);
}

TEST_F(ScriptManager, EditWithoutAnEditorSaysSoAndTheDialogStays) {
    setStringOption(koluEdit, nullptr);
    HWND d = open(7, ScriptManDlgProc);
    addScriptEntry(d, "x.hs");
    for (bool doubleClick : {false, true}) {
        gui::resetRecords();
        if (doubleClick)
            SendMessageA(d, WM_COMMAND, MAKEWPARAM(1001, LBN_DBLCLK), LPARAM(GetDlgItem(d, 1001)));
        else
            click(d, 5004);
        ASSERT_EQ(gui::boxes.size(), 1u);
        EXPECT_EQ(gui::boxes[0].text, "Kolu is not configured to use an editor");
        EXPECT_TRUE(IsWindowVisible(d));
        // An error caught in the dialog procedure would be thrown again here. None may be waiting,
        // as the missing editor is reported by the box alone.
        EXPECT_NO_THROW(rethrowCallbackError());
    }
    click(d, IDCANCEL);
    DestroyWindow(d);
}

TEST_F(ScriptManager, EditStartsTheEditorOnTheSelectedScript) {
    std::string record = tempPath("koluManagerEditor.txt");
    DeleteFileA(record.c_str());
    SetEnvironmentVariableA("KOLU_EDITOR_RECORD", record.c_str());
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string editor = std::string(exe);
    // The command carries places for a line and a file. The record expected below holds the file
    // alone, so the line argument is dropped when there is no line to go to.
    editor = editor.substr(0, editor.find_last_of('\\') + 1) + "gui_editor.exe +%d %s";
    setStringOption(koluEdit, editor.c_str());
    HWND d = open(7, ScriptManDlgProc);
    addScriptEntry(d, files[2].c_str());
    // Nothing is chosen first: addScriptEntry selects the entry it adds, and Edit takes that one.
    click(d, 5004);
    auto recorded = [record] {
        std::ifstream in(record);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    // The editor is another process, so messages are pumped until its line has been written
    // completely. A missing record reads as empty and the wait goes on.
    EXPECT_TRUE(gui::pumpUntil([&] { return recorded().find('\n') != std::string::npos; }));
    EXPECT_EQ(recorded(), files[2] + "\n");   // line 0: the file alone
    EXPECT_TRUE(IsWindowVisible(d));
    click(d, IDCANCEL);
    DestroyWindow(d);
    DeleteFileA(record.c_str());
}

// Removing the third of five and Ok: nothing changes until the reload, which keeps the first
// two loaded and reads from the third position on.
TEST_F(ScriptManager, OkAppliesTheListAtTheReload) {
    std::vector<std::string> atOk;
    EXPECT_TRUE(gui::runSession({
        act([this](TextWindowRecord* w) { gui::queueLine(w, loadAll()); }),
        waitUntil([] { return scriptsLoaded == 5; }),
        act([&](TextWindowRecord* w) {
            // Evaluating a string puts a mark on the screen after the first loading, so that
            // screenAfter below sees the messages of the reload alone.
            gui::queueLine(w, "\"marker\"");
        }),
        waitForScreen("\"marker\""),
        act([&](TextWindowRecord*) {
            HWND d = open(7, ScriptManDlgProc);
            // Entry 0 is the prelude and entry 1 is script a, so entry 2 is script b.
            choose(d, 2);
            click(d, 5002);
            click(d, IDOK);
            DestroyWindow(d);
            // Taken in the same step as Ok, before the command loop has had a chance to carry out
            // the reload.
            atOk = scripts();
        }),
        waitUntil([] { return scriptCount == 4 && scriptsLoaded == 4; }),
        act([](TextWindowRecord* w) { gui::queueLine(w, "c1 + d1"); }),
        waitForScreen("7"),
        act([](TextWindowRecord* w) { gui::queueLine(w, "b1"); }),
        waitForScreen("Undefined variable \"b1\""),
    }));
    EXPECT_EQ(atOk.size(), 5u);   // Ok alone changed nothing
    // The prelude and a keep their places, and c and d each move up one. The sum c1 + d1 gave 3 +
    // 4 = 7, and b1 was unknown, so the names went with the script and not just its entry.
    EXPECT_EQ(scripts(), (std::vector<std::string>{atOk[0], listed[0], listed[2], listed[3]}));
    std::string after = gui::screenAfter("\"marker\"");
    // A script before the first changed position is not read again, so its message must be missing
    // after the marker, while c and d must show theirs.
    EXPECT_EQ(after.find("Reading script file \"" + listed[0]), std::string::npos);   // a stays loaded
    EXPECT_NE(after.find("Reading script file \"" + listed[2]), std::string::npos);
    EXPECT_NE(after.find("Reading script file \"" + listed[3]), std::string::npos);
}

TEST_F(ScriptManager, ClearAndOkLeaveOnlyThePrelude) {
    EXPECT_TRUE(gui::runSession({
        act([this](TextWindowRecord* w) { gui::queueLine(w, loadAll()); }),
        waitUntil([] { return scriptsLoaded == 5; }),
        act([&](TextWindowRecord*) {
            HWND d = open(7, ScriptManDlgProc);
            click(d, 5003);
            // Clear empties the dialog's list down to the prelude at once; the scripts themselves
            // stay loaded until Ok and the wait below.
            EXPECT_EQ(entries(d), std::vector<std::string>{text(scriptList[0])});
            EXPECT_EQ(SendDlgItemMessageA(d, 1001, LB_GETCURSEL, 0, 0), LB_ERR);
            click(d, IDOK);
            DestroyWindow(d);
        }),
        waitUntil([] { return scriptCount == 1 && scriptsLoaded == 1; }),
        act([](TextWindowRecord* w) { gui::queueLine(w, "a1"); }),
        waitForScreen("Undefined variable \"a1\""),
    }));
}

// Ok while an evaluation runs (the dialog nested in the evaluator's pump): the evaluation is
// abandoned and the list applied in the command loop, where nothing holds the old names.
int managerTicks = 0;
bool openedDuringEvaluation = false;
void CALLBACK managerDuringEvaluation(HWND, UINT, UINT_PTR timer, DWORD) {
    // Six ticks of 50 ms, about 300 ms, give the queued line time to be read and its evaluation to
    // begin.
    if (++managerTicks < 6) return;   // by now "spin 0" is running
    KillTimer(nullptr, timer);
    // Records that the command was on the screen and no window action was pending, and the test
    // checks it at the end. Otherwise a dialog opened too early would pass without having met a
    // running evaluation.
    openedDuringEvaluation = gui::screenShows("? spin 0") && pendingWindowAction() == WindowAction::none;
    HWND d = CreateDialogParamA(hThisInstance, MAKEINTRESOURCEA(7), gui::mainWindow(), ScriptManDlgProc, 0);
    // Entry 2 is script b again, removed here while the evaluator is still at work further down
    // the stack.
    SendDlgItemMessageA(d, 1001, LB_SETCURSEL, 2, 0);
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(1001, LBN_SELCHANGE), LPARAM(GetDlgItem(d, 1001)));
    click(d, 5002);
    click(d, IDOK);
    DestroyWindow(d);
}

TEST_F(ScriptManager, OkDuringAnEvaluationLeavesTheListSound) {
    { std::ofstream(files[0]) << "a1 = 1\nspin :: Int -> Int\nspin n = spin (n + 1)\n"; }
    // spin calls itself without end, so the session can go on only if Ok makes the evaluator give
    // up. Both globals are reset because the timer procedure counts on from whatever it finds.
    managerTicks = 0;
    openedDuringEvaluation = false;
    EXPECT_TRUE(gui::runSession({
        act([this](TextWindowRecord* w) { gui::queueLine(w, loadAll()); }),
        waitUntil([] { return scriptsLoaded == 5; }),
        act([](TextWindowRecord* w) {
            // The timer starts before the line is queued, since the evaluation will hold the
            // thread from then on and the timer's message is what gets the dialog opened inside
            // it.
            SetTimer(nullptr, 0, 50, managerDuringEvaluation);
            gui::queueLine(w, "spin 0");
        }),
        waitUntil([] { return managerTicks >= 6 && scriptCount == 4 && scriptsLoaded == 4; }),
        act([](TextWindowRecord* w) { gui::queueLine(w, "a1 + c1 + d1"); }),
        waitForScreen("8"),
    }, 60000));
    EXPECT_TRUE(openedDuringEvaluation);
    // Script b is gone and the others keep their order. The sum before it gave 1 + 3 + 4 = 8, so
    // a, c and d work after the abandoned evaluation.
    EXPECT_EQ(scripts(), (std::vector<std::string>{scripts()[0], listed[0], listed[2], listed[3]}));
    // No script is still marked as being read once the reload has finished.
    EXPECT_EQ(currentScript, nullptr);
}

}  // namespace
