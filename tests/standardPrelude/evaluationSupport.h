// A fixture over the shipped prelude whose prompt expressions are compiled, evaluated and shown.
#pragma once

#include <string>

#include "runtime/machine.h"
#include "runtime/primitives.h"
#include "runtime/valuePrinter.h"
#include "tests/prelude/compileSupport.h"
#include "toplevel/options.h"

class EvaluationTest : public CompileTest {
protected:
    int savedFailOnError = 0;

    void SetUp() override {
        CompileTest::SetUp();
        savedFailOnError = failOnError;
    }
    void TearDown() override {
        failOnError = savedFailOnError;
        builtIn(CTRL_RESET);
        CompileTest::TearDown();
    }

    // What the prompt shows for line: with show, the line is compiled as the argument of
    // showsPrec 0 (the Show instance of its type); without, its graph is handed to the built-in
    // printer. The String is written by outputString with consGC clear, as an evaluation runs.
    // A script given is loaded first.
    std::string evaluated(const std::string& line, bool withShow, const std::string& script = "") {
        again();
        if (!script.empty()) {
            std::string error = compiled(script);
            if (!error.empty()) return error;
        }
        std::string source = withShow ? "showsPrec 0 (" + line + ") []" : line;
        std::string error = compiledLine(source);
        if (!error.empty()) return error;
        return orError([&] {
            ConsGCScope evaluating(0);
            sp = -1;
            graphForExp();
            if (!withShow) {
                Cell f = ap(namePrint, mkInt(0));
                f = ap(f, top());
                top() = ap(f, nameNil);
            }
            outputString(stdout);
            sp = -1;
            return consoleText();
        });
    }

    // What the prompt shows for show (line), after script (if any) is loaded.
    std::string shown(const std::string& line, const std::string& script = "") { return evaluated(line, true, script); }
};

// An evaluation test in which an error stops the evaluation at once (the toggle f on).
class FailingEvaluationTest : public EvaluationTest {
protected:
    void SetUp() override {
        EvaluationTest::SetUp();
        failOnError = 1;
    }
};
