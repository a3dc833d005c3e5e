// The browsers opened modeless over the prelude and tests/fixtures/browse.hs, driven by messages inside a session.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/gc.h"
#include "runtime/modules.h"
#include "runtime/tables.h"
#include "runtime/text.h"
#include "tests/gui/guiSupport.h"
#include "toplevel/browse.h"
#include "toplevel/errors.h"
#include "toplevel/machdep.h"
#include "toplevel/options.h"
#include "winui/browsers.h"
#include "winui/classHierarchy.h"
#include "winui/mainWindow.h"

namespace {

using gui::act;
using gui::waitUntil;

constexpr const char* fixture = "../../fixtures/browse.hs";

// ---------------------------------------------------------------- helpers

std::string itemText(HWND dialog, int list, int k) {
    HWND box = GetDlgItem(dialog, list);
    // LB_GETTEXTLEN leaves out the terminating null that LB_GETTEXT writes, so the buffer gets one
    // character more and is cut back afterwards. An index outside the list gives LB_ERR here and
    // so an empty string.
    LRESULT n = SendMessageA(box, LB_GETTEXTLEN, WPARAM(k), 0);
    if (n == LB_ERR) return "";
    std::string text(size_t(n) + 1, '\0');
    SendMessageA(box, LB_GETTEXT, WPARAM(k), reinterpret_cast<LPARAM>(text.data()));
    text.resize(size_t(n));
    return text;
}

std::vector<std::string> items(HWND dialog, int list) {
    std::vector<std::string> all;
    int count = int(SendDlgItemMessageA(dialog, list, LB_GETCOUNT, 0, 0));
    for (int k = 0; k < count; k++) all.push_back(itemText(dialog, list, k));
    return all;
}

int position(HWND dialog, int list, const std::string& text) {
    // The match is exact, case included, and the first of equal entries wins. A missing text gives
    // -1, which LB_SETCURSEL would take as a request to clear the selection, so most callers
    // assert the position before they choose it.
    std::vector<std::string> all = items(dialog, list);
    auto found = std::find(all.begin(), all.end(), text);
    return found == all.end() ? -1 : int(found - all.begin());
}

// With nothing selected this is LB_ERR, which is -1, the same value position gives for a missing
// text.
int selection(HWND dialog, int list) { return int(SendDlgItemMessageA(dialog, list, LB_GETCURSEL, 0, 0)); }

void notify(HWND dialog, int control, int code) {
    // Builds the message a control sends its parent: the control's id in the low word, the
    // notification code in the high word, the control's handle in lParam. SendMessageA returns
    // after the dialog procedure has handled it, so the caller can check the effect on the next
    // line.
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(control, code), LPARAM(GetDlgItem(dialog, control)));
}

// Selects entry k of list as a click does: the selection, then the list's notification.
void choose(HWND dialog, int list, int k) {
    // LB_SETCURSEL moves the selection without sending LBN_SELCHANGE, so the notification has to
    // follow, or the dialog would not refresh the notes and lists that depend on the selection.
    // The selection comes first because a handler can ask the list for it.
    SendDlgItemMessageA(dialog, list, LB_SETCURSEL, WPARAM(k), 0);
    notify(dialog, list, LBN_SELCHANGE);
}

void click(HWND dialog, int button) { SendDlgItemMessageA(dialog, button, BM_CLICK, 0, 0); }

// Saves the dialog's look for review, shown above every other window first.
void saveLook(HWND window, const char* name) {
    ShowWindow(window, SW_SHOW);
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    gui::saveForReview(window, name);
}

// Runs check over dialog id, opened modeless when the command loop waits with the fixture
// loaded; the dialog is destroyed afterwards.
void withBrowser(int id, DLGPROC procedure, std::function<void(HWND)> check) {
    // Becomes true at the end of the dialog step. A failed ASSERT inside check returns from check
    // alone, so the dialog is still destroyed and ran is still set; a dialog that could not be
    // created, or a session that ended too early, leaves it false.
    bool ran = false;
    std::string load = std::string(":load ") + fixture;
    EXPECT_TRUE(gui::runSession({
        act([load](TextWindowRecord* w) { gui::queueLine(w, load); }),
        waitUntil([] { return gui::screenShows("Kolu session for:"); }),
        act([&](TextWindowRecord*) {
            HWND dialog = CreateDialogParamA(hThisInstance, MAKEINTRESOURCEA(id), gui::mainWindow(), procedure, 0);
            ASSERT_NE(dialog, nullptr);
            check(dialog);
            DestroyWindow(dialog);
            ran = true;
        }),
    }));
    EXPECT_TRUE(ran);
    // takeBrowserError clears the error it reports, so an error that a test expects must be taken
    // inside its check; one left over fails the test here.
    EXPECT_FALSE(takeBrowserError());
}

class Browsers : public ::testing::Test {
protected:
    // Clearing the window matters because withBrowser waits for a text on the screen: a banner
    // left by an earlier session could end the wait before this session has loaded the fixture.
    // The editor is set to null since several tests count on the box shown when there is none.
    void SetUp() override {
        gui::openMainWindow();
        gui::resetRecords();
        WinClrscr(gui::record());
        setStringOption(koluEdit, nullptr);
    }
    // Both settings are globals that tests change midway. Resetting them here also covers a test
    // that a failed ASSERT leaves before its own reset.
    void TearDown() override {
        kindExpert = 0;
        setStringOption(koluEdit, nullptr);
    }
};

// ---------------------------------------------------------------- name browser

TEST_F(Browsers, NamesSortedNotesSearchAndPrimitives) {
    withBrowser(4, BrowseNamesDlgProc, [](HWND dialog) {
        std::vector<std::string> names = items(dialog, 1001);
        // The prelude supplies most of these names; the bound shows that they are listed besides
        // the fixture's own few, and keeps the loop below from passing on an empty list.
        ASSERT_GT(names.size(), 100u);
        for (size_t k = 0; k < names.size(); k++) {
            EXPECT_NE(names[k][0], '_') << names[k];
            // Neighbours may compare equal, since two names that differ in case alone are equal in
            // this order.
            if (k > 0) EXPECT_LE(compareIgnoringCase(names[k - 1].c_str(), names[k].c_str()), 0) << names[k];
        }
        EXPECT_EQ(selection(dialog, 1001), 0);
        int circle = position(dialog, 1001, "Circle");
        ASSERT_GE(circle, 0);

        // The search ignores case, as cIR finds Circle, and the notes follow the selection it
        // makes. Text that begins no entry, such as zzz below, leaves both the selection and the
        // notes as they were.
        SetDlgItemTextA(dialog, 1004, "cIR");
        EXPECT_EQ(selection(dialog, 1001), circle);
        std::string notes = itemText(dialog, 1003, 0);
        // Script 0 is the prelude, so the fixture is script 1. The check two lines on looks for
        // the file's own name, so a wrong answer from scriptFileName cannot satisfy both.
        std::string expected = "Data constructor, Circle :: Int -> Shape   (" + std::string(scriptFileName(1)) + ",2)";
        EXPECT_EQ(notes, expected);
        EXPECT_NE(notes.find("browse.hs,2)"), std::string::npos) << notes;

        SetDlgItemTextA(dialog, 1004, "zzz");
        EXPECT_EQ(selection(dialog, 1001), circle);
        EXPECT_EQ(itemText(dialog, 1003, 0), expected);

        // Entries are the picture's height + 1 tall.
        HBITMAP prim = LoadBitmapA(hThisInstance, "PRIMBMP");
        BITMAP b = {};
        GetObjectA(prim, sizeof b, &b);
        DeleteObject(prim);
        EXPECT_EQ(SendDlgItemMessageA(dialog, 1001, LB_GETITEMHEIGHT, 0, 0), b.bmHeight + 1);

        // A collection between selections leaves the list and the notes sound.
        garbageCollect();
        choose(dialog, 1001, position(dialog, 1001, "area"));
        garbageCollect();
        choose(dialog, 1001, circle);
        EXPECT_EQ(items(dialog, 1001), names);
        EXPECT_EQ(itemText(dialog, 1003, 0), expected);

        // A primitive shows its message and starts no editor (there is none: that would be a
        // second box).
        int primitive = -1;
        // Turns the shown texts back into table entries to find the first primitive, so the test
        // needs no fixed name. isName is asked before name(n), so that the table is indexed by a
        // real entry alone.
        for (size_t k = 0; k < names.size() && primitive < 0; k++) {
            Name n = findName(findText(names[k].c_str()));
            if (isName(n) && name(n).primitive != nullptr) primitive = int(k);
        }
        ASSERT_GE(primitive, 0);
        choose(dialog, 1001, primitive);
        // rfind with position 0 can match at the start alone, so this asks whether the note begins
        // with the word.
        EXPECT_EQ(itemText(dialog, 1003, 0).rfind("Primitive, ", 0), 0u);
        notify(dialog, 1001, LBN_DBLCLK);
        ASSERT_EQ(gui::boxes.size(), 1u);
        EXPECT_EQ(gui::boxes[0].text, "Primitive function:\nNo definition available.");
        EXPECT_EQ(gui::boxes[0].caption, appName);
        EXPECT_EQ(gui::boxes[0].style & MB_ICONINFORMATION, UINT(MB_ICONINFORMATION));

        // Without an editor, Edit tells so and the dialog stays.
        choose(dialog, 1001, circle);
        click(dialog, 5001);
        // The records are not reset between the two boxes, so the count going from 1 to 2 shows
        // that the button opened exactly one more.
        ASSERT_EQ(gui::boxes.size(), 2u);
        EXPECT_EQ(gui::boxes[1].text, "Kolu is not configured to use an editor");
        EXPECT_TRUE(IsWindow(dialog));
        EXPECT_FALSE(takeBrowserError());
        ShowWindow(dialog, SW_SHOW);
        UpdateWindow(dialog);
        saveLook(dialog, "koluNameBrowser.bmp");
    });
}

TEST_F(Browsers, EditNameStartsTheEditorOnTheDefiningScript) {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    std::string record = std::string(folder) + "koluBrowserEditorRecord.txt";
    DeleteFileA(record.c_str());
    // The editor is a child process and inherits this variable, which tells it where to write its
    // record. The old record is deleted first, or a text from an earlier run would end the wait
    // below at once.
    SetEnvironmentVariableA("KOLU_EDITOR_RECORD", record.c_str());
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string editor = std::string(exe);
    // Keeps the folder of the test program with its last backslash, so c:\out\tests.exe gives
    // c:\out\gui_editor.exe.
    editor = editor.substr(0, editor.find_last_of('\\') + 1) + "gui_editor.exe";
    auto recorded = [record] {
        std::ifstream in(record);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    withBrowser(4, BrowseNamesDlgProc, [&](HWND dialog) {
        setStringOption(koluEdit, editor.c_str());
        // The count is compared with its value just before the edit rather than with zero, so
        // marks the session already holds do not matter: starting the editor must release what it
        // takes.
        int used = marksInUse;
        choose(dialog, 1001, position(dialog, 1001, "area"));
        click(dialog, 5001);
        EXPECT_EQ(marksInUse, used);
        EXPECT_TRUE(gui::boxes.empty());
        // The editor runs on its own time, so messages are pumped until its record holds a whole
        // line. Before the file exists recorded gives an empty string, which simply continues the
        // wait.
        EXPECT_TRUE(gui::pumpUntil([&] { return recorded().find('\n') != std::string::npos; }));
    });
    EXPECT_NE(recorded().find("browse.hs"), std::string::npos) << recorded();
    DeleteFileA(record.c_str());
}

// ---------------------------------------------------------------- type-constructor browser

TEST_F(Browsers, TyconNotesKindsAndBuiltInTypes) {
    withBrowser(5, BrowseTyconsDlgProc, [](HWND dialog) {
        int shape = position(dialog, 1001, "Shape");
        ASSERT_GE(shape, 0);
        SetDlgItemTextA(dialog, 1007, "sha");
        EXPECT_EQ(selection(dialog, 1001), shape);
        std::vector<std::string> notes = items(dialog, 1002);
        // Six fixed lines and at least one instance. The assertion also guards the copy below,
        // which would otherwise run past the end of a shorter list. The instance is searched for,
        // not expected at a fixed place.
        ASSERT_GE(notes.size(), 7u);
        std::vector<std::string> head(notes.begin(), notes.begin() + 6);
        EXPECT_EQ(head, (std::vector<std::string>{"Datatype constructor:", "data Shape = ...", "Circle :: Int -> Shape",
                                                  "Rect :: Int -> Int -> Shape", "w :: Shape -> Int", "h :: Shape -> Int"}));
        EXPECT_NE(std::find(notes.begin(), notes.end(), "instance Sized Shape"), notes.end());
        EXPECT_EQ(selection(dialog, 1002), LB_ERR);

        SetDlgItemTextA(dialog, 1007, "zzz");
        EXPECT_EQ(selection(dialog, 1001), shape);
        EXPECT_EQ(items(dialog, 1002), notes);

        kindExpert = 1;
        // The notes are built when an entry is chosen, so choosing the same one again is what
        // makes the new kindExpert value show.
        choose(dialog, 1001, shape);
        EXPECT_EQ(itemText(dialog, 1002, 0), "Datatype constructor with kind *:");
        kindExpert = 0;

        int builtIn = -1;
        std::vector<std::string> tycons = items(dialog, 1001);
        for (size_t k = 0; k < tycons.size() && builtIn < 0; k++) {
            // A type constructor whose line is 0 has no definition in a script to open, so Edit
            // must answer with the box below and not turn to the editor.
            Tycon t = findTycon(findText(tycons[k].c_str()));
            if (isTycon(t) && tycon(t).line == 0) builtIn = int(k);
        }
        ASSERT_GE(builtIn, 0);
        choose(dialog, 1001, builtIn);
        click(dialog, 5001);
        ASSERT_EQ(gui::boxes.size(), 1u);
        EXPECT_EQ(gui::boxes[0].text, "Primitive type:\nNo definition available.");
        EXPECT_EQ(gui::boxes[0].caption, appName);
        ShowWindow(dialog, SW_SHOW);
        choose(dialog, 1001, shape);
        UpdateWindow(dialog);
        saveLook(dialog, "koluTyconBrowser.bmp");
    });
}

// ---------------------------------------------------------------- class browser

TEST_F(Browsers, ClassListsSuperclassesAndInstances) {
    withBrowser(3, BrowseClassesDlgProc, [](HWND dialog) {
        int count = int(SendDlgItemMessageA(dialog, 1001, LB_GETCOUNT, 0, 0));
        int ord = -1, sized = -1;
        for (int k = 0; k < count; k++) {
            Class c = Class(SendDlgItemMessageA(dialog, 1001, LB_GETITEMDATA, WPARAM(k), 0));
            ASSERT_TRUE(isClass(c));
            // The entries carry their Class as item data and follow the class table without
            // sorting: entry 0 is MIN_CLASS, entry 3 is MIN_CLASS + 3.
            EXPECT_EQ(c, Class(MIN_CLASS + k));   // table order
            if (classEntryText(c) == "Ord a") ord = k;
            if (classEntryText(c) == "Sized a") sized = k;
        }
        ASSERT_GE(ord, 0);
        ASSERT_GE(sized, 0);
        choose(dialog, 1001, ord);
        EXPECT_EQ(items(dialog, 1004), std::vector<std::string>{"Eq a"});

        choose(dialog, 1001, sized);
        ASSERT_EQ(SendDlgItemMessageA(dialog, 1002, LB_GETCOUNT, 0, 0), 1);
        Inst i = Inst(SendDlgItemMessageA(dialog, 1002, LB_GETITEMDATA, 0, 0));
        EXPECT_EQ(instanceEntryText(i), "Sized Shape");
        Name m = Name(SendDlgItemMessageA(dialog, 1003, LB_GETITEMDATA, 0, 0));
        EXPECT_EQ(memberEntryText(m), "size :: Sized a => a -> Int");
        // A class without superclasses shows one blank entry, not an empty list: items would
        // return an empty vector for the latter.
        EXPECT_EQ(items(dialog, 1004), std::vector<std::string>{""});

        HBITMAP cls = LoadBitmapA(hThisInstance, "CLASSBMP");
        BITMAP b = {};
        GetObjectA(cls, sizeof b, &b);
        DeleteObject(cls);
        EXPECT_EQ(SendDlgItemMessageA(dialog, 1001, LB_GETITEMHEIGHT, 0, 0), b.bmHeight + 1);

        // Edit instance without an editor: the box, and the dialog stays.
        SendDlgItemMessageA(dialog, 1002, LB_SETCURSEL, 0, 0);
        click(dialog, 5003);
        ASSERT_EQ(gui::boxes.size(), 1u);
        EXPECT_EQ(gui::boxes[0].text, "Kolu is not configured to use an editor");
        EXPECT_TRUE(IsWindow(dialog));
        ShowWindow(dialog, SW_SHOW);
        UpdateWindow(dialog);
        saveLook(dialog, "koluClassBrowser.bmp");

        // Hierarchy opens the class-hierarchy window.
        click(dialog, 5001);
        EXPECT_NE(hWndClasses, nullptr);
        if (hWndClasses != nullptr) DestroyWindow(hWndClasses);
    });
}

// An error in the middle of an edit (here an editor command too long to start) ends the
// dialog at its procedure's edge; the opener is told, and no jump unwinds through the system.
TEST_F(Browsers, AnErrorEndsTheDialogAndIsKeptForTheOpener) {
    withBrowser(5, BrowseTyconsDlgProc, [](HWND dialog) {
        // Ten characters past the limit, whatever its value, so the test keeps its meaning when
        // the constant changes.
        std::string tooLong(EDITOR_COMMAND_SIZE + 10, 'e');
        setStringOption(koluEdit, tooLong.c_str());
        int shape = position(dialog, 1001, "Shape");
        ASSERT_GE(shape, 0);
        choose(dialog, 1001, shape);
        notify(dialog, 1001, LBN_DBLCLK);
        // The first call reports the error and clears it, so the second must find none. Taking it
        // here also lets the check at the end of withBrowser pass.
        EXPECT_TRUE(takeBrowserError());
        EXPECT_FALSE(takeBrowserError());
        EXPECT_TRUE(gui::boxes.empty());
        setStringOption(koluEdit, nullptr);
    });
}

// ---------------------------------------------------------------- tinted pictures

TEST_F(Browsers, TintingChangesExactlyTheTealPixels) {
    const char* pictures[] = {"CLASSBMP", "INSTANCEBMP", "MEMBERBMP", "PRIMBMP", "DATACONSBMP",
                              "NAMEBMP", "SELECTORBMP", "TYPECONSBMP", "NEWTYPEBMP", "TYPESINBMP"};
    HWND window = gui::mainWindow();
    for (const char* picture : pictures) {
        HDC plain = nullptr, tinted = nullptr;
        // Tinting teal with teal leaves the picture as it is, which gives a reference to hold
        // against the copy tinted magenta. Both come through the same loader, so their pixels can
        // be compared one for one.
        HBITMAP oldPlain = loadTintedBitmap(window, &plain, picture, RGB(0, 128, 128));
        HBITMAP oldTinted = loadTintedBitmap(window, &tinted, picture, RGB(255, 0, 255));
        HBITMAP bitmap = static_cast<HBITMAP>(GetCurrentObject(plain, OBJ_BITMAP));
        BITMAP b = {};
        GetObjectA(bitmap, sizeof b, &b);
        ASSERT_GT(b.bmWidth, 0) << picture;
        int teal = 0;
        for (int y = 0; y < b.bmHeight; y++) {
            for (int x = 0; x < b.bmWidth; x++) {
                COLORREF before = GetPixel(plain, x, y), after = GetPixel(tinted, x, y);
                if (before == RGB(0, 128, 128)) {
                    teal++;
                    EXPECT_EQ(after, RGB(255, 0, 255)) << picture << " " << x << "," << y;
                } else {
                    EXPECT_EQ(after, before) << picture << " " << x << "," << y;
                }
            }
        }
        // Without this a picture that has no teal at all would pass, though nothing in it had been
        // tinted.
        EXPECT_GT(teal, 0) << picture;
        // A bitmap cannot be deleted while it is selected into a device context. Selecting the old
        // one back returns the loaded bitmap, which is then free to be deleted, and the context
        // goes last.
        DeleteObject(SelectObject(plain, oldPlain));
        DeleteObject(SelectObject(tinted, oldTinted));
        DeleteDC(plain);
        DeleteDC(tinted);
    }
}

}  // namespace
