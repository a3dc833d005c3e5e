// The main window's commands in sessions of the real command loop, driven when the pump waits for a key.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/gui/guiSupport.h"
#include "toplevel/entryActions.h"
#include "toplevel/options.h"
#include "toplevel/scripts.h"
#include "winui/mainWindow.h"

namespace {

using gui::act;
using gui::waitForScreen;
using gui::waitUntil;

// The row (from 1) that reads exactly text, the last such, or 0.
int rowReading(const std::string& text) {
    for (int y = gui::record()->rows; y >= 1; --y)
        if (gui::screenRow(y) == text) return y;
    return 0;
}

// Selects columns first to last of row y, as a drag would leave it.
void select(int y, int first, int last) {
    TextWindowRecord* w = gui::record();
    w->selStartX = first;
    w->selStartY = y;
    w->selEndX = last;
    w->selEndY = y;
    w->anchorX = first;
    w->anchorY = y;
    w->selectionShown = 1;
}

// Prints text as a string, then selects it (without its quotes) where the result shows it.
std::vector<gui::Step> printAndSelect(const std::string& text) {
    std::string shown = "\"" + text + "\"";
    return {act([shown](TextWindowRecord* w) { gui::queueLine(w, shown); }),
            waitUntil([shown] { return rowReading(shown) != 0; }),
            act([shown, text](TextWindowRecord*) { select(rowReading(shown), 2, int(text.size()) + 1); })};
}

void command(int id) { SendMessageA(gui::mainWindow(), WM_COMMAND, WPARAM(id), 0); }

// Types text, then waits until a row reads result exactly.
std::vector<gui::Step> evaluate(const std::string& text, const std::string& result) {
    return {act([text](TextWindowRecord* w) { gui::queueLine(w, text); }),
            waitUntil([result] { return rowReading(result) != 0; })};
}

template <typename... Lists>
std::vector<gui::Step> steps(Lists... lists) {
    std::vector<gui::Step> all;
    (all.insert(all.end(), lists.begin(), lists.end()), ...);
    return all;
}

std::vector<gui::Step> one(gui::Step s) { return {s}; }

class MainSession : public ::testing::Test {
protected:
    void SetUp() override {
        gui::openMainWindow();
        ASSERT_NE(gui::record(), nullptr);
        gui::resetRecords();
        WinClrscr(gui::record());
    }
    void TearDown() override {
        if (gui::record() != nullptr) gui::record()->selectionShown = 0;   // gone after Exit
    }
};

TEST_F(MainSession, TypedBySendInputAnExpressionPrintsItsValue) {
    EXPECT_TRUE(gui::runSession(steps(one(act([](TextWindowRecord*) {
                                          gui::bringToFront();
                                          gui::sendText("map (*2) [1..3]\r");
                                      })),
                                      one(waitUntil([] { return rowReading("[2,4,6]") != 0; })))));
    EXPECT_NE(rowReading("? map (*2) [1..3]"), 0);
}

// Reload and Run arrive while an evaluation runs: the loop abandons it, reloads and goes on.
TEST_F(MainSession, ReloadAndRunDuringALongEvaluation) {
    EXPECT_TRUE(gui::runSession(steps(
        evaluate(":load shapes.hs", "? :load shapes.hs"),
        one(act([](TextWindowRecord* w) {
            gui::queueLine(w, "spin 0");
            PostMessageA(gui::mainWindow(), WM_COMMAND, 102, 0);
        })),
        evaluate("zap2 21", "42"),
        one(act([](TextWindowRecord* w) {
            gui::queueLine(w, "spin 0");
            PostMessageA(gui::mainWindow(), WM_COMMAND, 301, 0);
        })),
        one(waitUntil([] { return rowReading("? main") != 0; })),
        evaluate("zap1 20", "21"))));
    EXPECT_EQ(pendingWindowAction(), WindowAction::none);
}

// "main" is typed only once the reload has succeeded.
TEST_F(MainSession, RunAfterAFailedReloadTypesNothing) {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    std::string script = std::string(folder) + "koluRunTest.hs";
    { std::ofstream(script) << "main = putStrLn \"fine\"\nokay = 7\n"; }
    EXPECT_TRUE(gui::runSession(steps(
        evaluate(":load " + script, "? :load " + script),
        evaluate("okay", "7"),
        one(act([script](TextWindowRecord*) {
            // A later modification time, so that the reload reads it again.
            { std::ofstream(script) << "main = putStrLn \"fine\"\nokay = \n"; }
            HANDLE f = CreateFileA(script.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
            FILETIME now;
            GetSystemTimeAsFileTime(&now);
            reinterpret_cast<ULARGE_INTEGER*>(&now)->QuadPart += 50000000ULL;
            SetFileTime(f, nullptr, nullptr, &now);
            CloseHandle(f);
            command(301);
        })),
        one(waitForScreen("ERROR")),
        evaluate("6*7", "42"))));
    EXPECT_EQ(rowReading("? main"), 0);
    DeleteFileA(script.c_str());
}

TEST_F(MainSession, EvaluateInfoFindAndTypeTypeTheSelection) {
    EXPECT_TRUE(gui::runSession(steps(
        evaluate(":load shapes.hs", "? :load shapes.hs"),
        printAndSelect("zap1 20"),
        one(act([](TextWindowRecord*) { command(701); })),
        one(waitUntil([] { return rowReading("? zap1 20") != 0 && rowReading("21") != 0; })),
        printAndSelect("Colour"),
        one(act([](TextWindowRecord*) { command(702); })),
        one(waitUntil([] { return rowReading("? :i Colour") != 0 && gui::screenShows("data Colour"); })),
        printAndSelect("zap2"),
        one(act([](TextWindowRecord*) { command(704); })),
        one(waitUntil([] { return gui::screenShows("zap2 :: Int -> Int"); })))));
}

TEST_F(MainSession, TextEditorWithoutAnEditorIsAnError) {
    setStringOption(koluEdit, nullptr);
    EXPECT_TRUE(gui::runSession({act([](TextWindowRecord*) { command(203); }),
                                 waitForScreen("ERROR: Kolu is not configured to use an editor"),
                                 act([](TextWindowRecord*) {}),
                                 waitUntil([] { return gui::screenAfter("ERROR: Kolu is not").find("? ") != std::string::npos; })}));
}

// 705 with a project loaded asks first; No lists the scripts and loads nothing, Yes replaces them.
TEST_F(MainSession, LoadFileAsksBeforeClosingAProject) {
    EXPECT_TRUE(gui::runSession(steps(
        evaluate(":project p.prj", "? :project p.prj"),
        evaluate("good", "42"),
        printAndSelect("shapes.hs"),
        one(act([](TextWindowRecord*) {
            gui::boxAnswer = IDNO;
            command(705);
        })),
        one(waitForScreen("Kolu session for: (project: ")),
        evaluate("zap1 1", "ERROR: Undefined variable \"zap1\""),
        printAndSelect("shapes.hs"),
        one(act([](TextWindowRecord*) {
            gui::boxAnswer = IDYES;
            command(705);
        })),
        evaluate("zap1 1", "2"))));
    ASSERT_EQ(gui::boxes.size(), 2u);
    EXPECT_EQ(gui::boxes[0].text, "Close current loaded project?");
    EXPECT_EQ(gui::boxes[0].caption, "Kolu for Win 32");
    EXPECT_EQ(gui::boxes[0].style & MB_YESNO, UINT(MB_YESNO));
    EXPECT_FALSE(projectActive);
}

// The editor is started on the settings file (404) and on the selection (706).
TEST_F(MainSession, EditCommandsStartTheEditorOnTheirFile) {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    std::string record = std::string(folder) + "koluEditorRecord.txt";
    DeleteFileA(record.c_str());
    SetEnvironmentVariableA("KOLU_EDITOR_RECORD", record.c_str());
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string editor = std::string(exe);
    editor = editor.substr(0, editor.find_last_of('\\') + 1) + "gui_editor.exe";
    setStringOption(koluEdit, editor.c_str());
    auto recorded = [record] {
        std::ifstream in(record);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    };
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, MAX_PATH);
    std::string settings = std::string(windows) + "\\Kolu.ini";
    EXPECT_TRUE(gui::runSession(steps(
        one(act([](TextWindowRecord*) { command(404); })),
        one(waitUntil([recorded] { return recorded().find('\n') != std::string::npos; })),
        printAndSelect("shapes.hs"),
        one(act([](TextWindowRecord*) { command(706); })),
        one(waitUntil([recorded] { return recorded().find("shapes.hs\n") != std::string::npos; })))));
    EXPECT_EQ(recorded(), settings + "\nshapes.hs\n");
    setStringOption(koluEdit, nullptr);
    DeleteFileA(record.c_str());
}

TEST_F(MainSession, CtrlBreakInterruptsAnEvaluation) {
    EXPECT_TRUE(gui::runSession(steps(
        evaluate(":load shapes.hs", "? :load shapes.hs"),
        one(act([](TextWindowRecord* w) {
            gui::bringToFront();
            gui::queueLine(w, "spin 0");
            gui::sendKey(VK_CANCEL, true);
        })),
        one(waitForScreen("{Interrupted!}")),
        evaluate("zap1 2", "3"))));
    ASSERT_FALSE(gui::boxes.empty());
    EXPECT_EQ(gui::boxes[0].text, "Interrupted!");
}

// Exit broadcasts the end, destroys the main window and ends the process with status 0. (A
// suite of its own: the broadcast ends the interpreter for the rest of the process.)
using MainExit = MainSession;
TEST_F(MainExit, ExitEndsTheProcessWithStatus0) {
    EXPECT_TRUE(gui::runSession({act([](TextWindowRecord*) {})}));
    command(103);
    ASSERT_EQ(gui::exitStatuses.size(), 1u);
    EXPECT_EQ(gui::exitStatuses[0], 0u);
    EXPECT_EQ(gui::mainWindow(), nullptr);
}

}  // namespace
