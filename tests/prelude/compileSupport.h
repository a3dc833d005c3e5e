// The fixture of the compiler's tests over a prelude: a script or a prompt line checked, type-checked and compiled.
#pragma once

#include <string>

#include "frontend/analysis.h"
#include "frontend/parseEntry.h"
#include "runtime/codeStore.h"
#include "runtime/text.h"
#include "tests/prelude/preludeSupport.h"
#include "toplevel/broadcast.h"
#include "typecheck/compile.h"
#include "typecheck/typeCheck.h"

// Each test works above its own module mark (PreludeTest), so the code and the names that a
// compilation adds are dropped again at its end.
class CompileTest : public PreludeTest {
protected:
    void SetUp() override {
        PreludeTest::SetUp();
        resetCompiler();
    }
    void TearDown() override {
        resetCompiler();
        PreludeTest::TearDown();
    }

    // What the reset before every command does to the compiler and the code store.
    static void resetCompiler() {
        compiler(CTRL_RESET);
        machine(CTRL_RESET);
    }

    // Reads, checks, type-checks and compiles script as t.hs, as loading does; "" or the
    // error report.
    std::string compiled(const std::string& script) {
        return orError([&] {
            ConsGCScope scanning(1);
            resetCompiler();
            typeCheckScript(script);
            compileDefns();
            sp = -1;
            return std::string();
        });
    }

    // Compiles line as the prompt's expression (defaults applied, as an evaluation does);
    // "" or the error report. The code starts at inputCode.
    std::string compiledLine(const std::string& line) {
        return orError([&] {
            ConsGCScope scanning(1);
            resetModules();
            resetCompiler();
            typeLine(line + "\n");
            parseInput(TK_EXPR);
            checkExp();
            defaultDefns = evalDefaults;
            typeCheckExp(true);
            compileExp();
            sp = -1;
            return std::string();
        });
    }

    // Starts over for the next case of a table, compiler included.
    void again() {
        resetCompiler();
        PreludeTest::again();
    }

    // The name with text v (0 when there is none).
    static Name nameOf(const char* v) { return findName(findText(v)); }

    // The code address of the name with text v (0 when it has none or there is no such name).
    static int codeOf(const char* v) {
        Name n = nameOf(v);
        return n == NIL ? 0 : name(n).code;
    }
};
