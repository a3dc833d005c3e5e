// The fixture of the prompt's commands over a prelude: a script loaded, then lines run as the command loop runs them.
#pragma once

#include <string>

#include "runtime/codeStore.h"
#include "runtime/gc.h"
#include "runtime/modules.h"
#include "runtime/nativeStack.h"
#include "tests/prelude/compileSupport.h"
#include "toplevel/evaluate.h"
#include "toplevel/koluMain.h"
#include "toplevel/options.h"
#include "toplevel/scripts.h"

// The toggles read by evaluation and :info start from their defaults in every test and are
// given back at its end; so is everything the script and the lines add to the tables.
class PromptTest : public CompileTest {
protected:
    int saved[6] = {};
    int savedScriptsLoaded = 0;
    Name preludeEnd = 0;

    void SetUp() override {
        CompileTest::SetUp();
        setNativeStackLimit();
        int* toggles[] = {&useShow, &printResultType, &printStatistics, &failOnError, &kindExpert, &gcMessages};
        for (int i = 0; i < 6; i++) saved[i] = *toggles[i];
        useShow = 1;
        printResultType = 0;
        printStatistics = 0;
        failOnError = 1;
        kindExpert = 0;
        gcMessages = 0;
        savedScriptsLoaded = scriptsLoaded;
        // The command loop drops every mark above those of the loaded scripts: the test's own
        // mark stands for the last script's.
        scriptsLoaded = mark + 2;
        preludeEnd = nameMark;
        forgetCachedConstants();
    }
    void TearDown() override {
        forgetCachedConstants();
        everybody(CTRL_RESET);
        int* toggles[] = {&useShow, &printResultType, &printStatistics, &failOnError, &kindExpert, &gcMessages};
        for (int i = 0; i < 6; i++) *toggles[i] = saved[i];
        scriptsLoaded = savedScriptsLoaded;
        CompileTest::TearDown();
    }

    // The prelude's constants cache their values in their definitions; an evaluation's cached
    // value may point into what the drop of its mark gives back, so each test starts afresh.
    void forgetCachedConstants() {
        for (Name n = MIN_NAME; n < preludeEnd; n++)
            if (name(n).arity == 0 && name(n).code != 0 && name(n).primitive == nullptr &&
                !isConstructorNumber(name(n).number) && codeStore[name(n).code] != OP_TABLE)
                name(n).defn = NIL;
    }

    // Loads script above the test's mark; "" or the error report.
    std::string load(const std::string& script) { return compiled(script); }

    // One prompt line as the command loop runs it (the reset, the drop, the command); what
    // the console shows for it.
    std::string run(const std::string& line) {
        consoleText();
        everybody(CTRL_RESET);
        dropModulesFrom(scriptsLoaded - 1);
        typeLine(line + "\n");
        try {
            switch (readCommand(commandTable, ':', '!')) {
                case CMD_EVAL: evaluateLine(); break;
                case CMD_TYPE: typeCommand(); break;
                case CMD_INFO: infoCommand(); break;
                case CMD_NAMES: listMatchingNames(); break;
                case CMD_SET: setCommand(); break;
                default: ADD_FAILURE() << "not a command of these tests: " << line; break;
            }
        } catch (const RecoveryJump&) {
            forgetOutputLine();
        }
        everybody(CTRL_RESET);
        dropModulesFrom(scriptsLoaded - 1);
        return consoleText();
    }
};
