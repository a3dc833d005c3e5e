// Tests of the expression line at the prompt: what it adds to the tables lasts one command.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "runtime/modules.h"
#include "tests/unit/inputSupport.h"
#include "toplevel/errors.h"
#include "toplevel/evaluate.h"
#include "toplevel/options.h"
#include "toplevel/scripts.h"

namespace {

class PromptLines : public InputTest {
protected:
    int savedScriptsLoaded = 0;
    int savedUseShow = 0;
    char* savedRepeat = nullptr;

    void SetUp() override {
        InputTest::SetUp();
        savedRepeat = copyString(repeatStr);
        setStringOption(repeatStr, "$$");
        // The test's own mark stands for the last loaded script's: the command loop keeps the
        // marks of the loaded scripts and drops every mark above them before each command.
        savedScriptsLoaded = scriptsLoaded;
        scriptsLoaded = mark + 1;
        // No prelude is loaded here, so there is no Show class: values print with the
        // built-in printer.
        savedUseShow = useShow;
        useShow = 0;
    }
    void TearDown() override {
        useShow = savedUseShow;
        scriptsLoaded = savedScriptsLoaded;
        setStringOption(repeatStr, savedRepeat);
        std::free(savedRepeat);
        InputTest::TearDown();
    }

    // One command as the command loop runs it: the reset, the drop, the line, its command.
    void runLine(const std::string& line) {
        everybody(CTRL_RESET);
        dropModulesFrom(scriptsLoaded - 1);
        typeLine(line + "\n");
        try {
            evaluateLine();
        } catch (const RecoveryJump&) {
            forgetOutputLine();
        }
    }
};

// Each line interns a string of its own. Were they kept, the text table would be full after a
// few hundred lines in the small model (a few thousand in the full one), and every new name
// would fail from then on.
TEST_F(PromptLines, TheTextsOfEachLineAreDroppedBeforeTheNext) {
    everybody(CTRL_RESET);
    dropModulesFrom(scriptsLoaded - 1);
    const int height = textMark;
    const int lines = model::textTableSize / 30;   // more than the table holds of these strings
    for (int i = 1; i <= lines; i++) {
        runLine("\"note number " + std::to_string(i) + ", with some padding text\"");
        std::string shown = consoleText();
        ASSERT_EQ(shown.find("exhausted"), std::string::npos) << "line " << i << ": " << shown;
        everybody(CTRL_RESET);
        dropModulesFrom(scriptsLoaded - 1);
        ASSERT_EQ(textMark, height) << "line " << i;
    }
    // The repeat string still stands for the last line.
    runLine("$$");
    std::string shown = consoleText();
    EXPECT_EQ(shown.find("ERROR"), std::string::npos) << shown;
}

}  // namespace
