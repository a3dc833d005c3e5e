// The fixture of the tests that need a prelude: the program reads one first, each test then checks scripts above a mark of its own.
#pragma once

#include <string>

#include "console/console.h"
#include "frontend/analysis.h"
#include "frontend/parseEntry.h"
#include "runtime/nativeStack.h"
#include "runtime/printer.h"
#include "tests/unit/inputSupport.h"
#include "toplevel/broadcast.h"
#include "typecheck/subst.h"
#include "typecheck/typeCheck.h"
#include "typecheck/wellKnown.h"

// The program's main has read and checked the prelude named on its command line, with no
// module mark, as start-up does; every test works above the mark that TablesTest makes.
class PreludeTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        resetModules();
    }
    void TearDown() override {
        resetModules();
        InputTest::TearDown();
    }

    // What the reset before every command does to the modules that checking touches.
    static void resetModules() {
        input(CTRL_RESET);
        staticAnalysis(CTRL_RESET);
        typeChecker(CTRL_RESET);
        emptySubstitution();
    }

    // Reads script as t.hs and checks it with the driver; the error report that ends it, or
    // "" when it passes.
    std::string check(const std::string& script) {
        return orError([&] {
            ConsGCScope scanning(1);
            resetModules();   // as the reading of every script starts
            openScript("t.hs", script);
            parseInput(TK_SCRIPT);
            checkDefns();
            sp = -1;
            return std::string();
        });
    }

    // Reads script as t.hs, checks it and type-checks it, as loading does before it compiles;
    // for use inside orError with the native-stack scan on.
    void typeCheckScript(const std::string& script) {
        resetModules();   // as the reading of every script starts
        openScript("t.hs", script);
        parseInput(TK_SCRIPT);
        checkDefns();
        typeCheckDefns();
    }

    // Starts over for the next case of a table: what the last script entered is dropped.
    void again() {
        resetModules();
        sp = -1;
        dropModulesFrom(mark);
        mark = startNewModule();
    }

    // Parses line as an expression at the prompt and checks it; "" or the error report.
    std::string checkLine(const std::string& line) {
        return orError([&] {
            ConsGCScope scanning(1);
            typeLine(line + "\n");
            parseInput(TK_EXPR);
            checkExp();
            sp = -1;
            return std::string();
        });
    }

    // What f returns, or the error report that ended it.
    template <typename F>
    static std::string orError(F&& f) {
        consoleText();
        int height = sp;
        try {
            return f();
        } catch (const RecoveryJump&) {
            sp = height;
            std::string shown = consoleText();
            std::size_t at = shown.find("ERROR");
            return at == std::string::npos ? shown : shown.substr(at);
        }
    }

    // An error report at a line of the test's script (0: no line).
    static std::string errorAt(int line, const std::string& message) {
        if (line == 0) return "ERROR \"t.hs\": " + message + "\n";
        return "ERROR \"t.hs\" (line " + std::to_string(line) + "): " + message + "\n";
    }

    // ------------------------------------------------ printing

    static std::string printed(void (*print)(FILE*, Cell), Cell x) { return printedWith(print, x); }
    static std::string textOf(Text t) { return textToStr(t); }
};
