// Tests of error reports, progress lines and copyString.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "console/console.h"
#include "tests/unit/testSupport.h"
#include "toplevel/errors.h"
#include "toplevel/options.h"
#include "toplevel/scripts.h"

namespace {

class Errors : public ::testing::Test {
protected:
    void SetUp() override {
        ensureInstalled();
        consoleText();
    }
    void TearDown() override {
        currentScript = nullptr;
        progressDots = 0;
    }
    // The console text of an ordinary error raised at line with the script named script.
    static std::string report(const char* script, int line) {
        currentScript = const_cast<char*>(script);
        EXPECT_THROW(errorReport(line, "Undefined variable \"%s\"", "x"), RecoveryJump);
        return consoleText();
    }
};

TEST_F(Errors, AReportNamesTheScriptAndLineOnceAndThenForgetsThem) {
    EXPECT_EQ(report("/tmp/a.hs", 3), "ERROR \"/tmp/a.hs\" (line 3): Undefined variable \"x\"\n");
    EXPECT_EQ(currentScript, nullptr);
    EXPECT_EQ(report(nullptr, 3), "ERROR: Undefined variable \"x\"\n");
    EXPECT_EQ(report("/tmp/a.hs", 0), "ERROR \"/tmp/a.hs\": Undefined variable \"x\"\n");
}

// The message boxes shown while a test runs, and what the box does while it is up.
std::vector<std::string> boxes;
void (*whileBoxShows)() = nullptr;
void recordBox(const char* text, const char*) {
    boxes.push_back(text);
    if (whileBoxShows != nullptr) {
        void (*action)() = whileBoxShows;
        whileBoxShows = nullptr;   // a box shown by the action itself does nothing more
        action();
    }
}

// Shows the boxes through recordBox while the fixture lives.
class ErrorBoxes : public Errors {
protected:
    void SetUp() override {
        Errors::SetUp();
        boxes.clear();
        whileBoxShows = nullptr;
        errorBox = recordBox;
    }
    void TearDown() override {
        errorBox = consoleMessageBox;
        Errors::TearDown();
    }
};

TEST_F(ErrorBoxes, AnInternalErrorShowsItsBoxAndReturnsToTheLoop) {
    EXPECT_THROW(internal("typeBind"), RecoveryJump);
    EXPECT_EQ(consoleText(), "INTERNAL ERROR: typeBind\n");
    EXPECT_EQ(boxes, (std::vector<std::string>{"INTERNAL ERROR: typeBind"}));
}

TEST_F(ErrorBoxes, AnInterruptShowsItsBoxPrintsItsLineAndReturnsToTheLoop) {
    progressDots = 1;
    setGoal("Parsing", 10);
    consoleText();
    EXPECT_THROW(breakHandler(), RecoveryJump);
    // The progress line is ended only after the interrupt's own line.
    EXPECT_EQ(consoleText(), "{Interrupted!}\n\n");
    EXPECT_EQ(boxes, (std::vector<std::string>{"Interrupted!"}));
}

bool nestedStopReturned = false;
void stopAgain() {
    breakHandler();   // a second Stop, delivered by the box's modal loop
    nestedStopReturned = true;
}

TEST_F(ErrorBoxes, ASecondStopWhileTheInterruptBoxShowsIsIgnored) {
    nestedStopReturned = false;
    whileBoxShows = stopAgain;
    EXPECT_THROW(breakHandler(), RecoveryJump);
    EXPECT_TRUE(nestedStopReturned);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(consoleText(), "{Interrupted!}\n");
    // Once the box is gone, Stop interrupts again.
    EXPECT_THROW(breakHandler(), RecoveryJump);
    EXPECT_EQ(consoleText(), "{Interrupted!}\n");
}

TEST_F(Errors, AFatalErrorShowsItsBoxAndEndsTheProcessWithStatus1) {
    EXPECT_EXIT(fatal("gcCStack"), ::testing::ExitedWithCode(1), "FATAL ERROR: gcCStack");
}

TEST_F(Errors, AbortEndsAReportThatAnotherRoutinePrinted) {
    TextWinFprintf(stderr, "\nProgram error: {undefined}");
    EXPECT_THROW(errAbort(), RecoveryJump);
    EXPECT_EQ(consoleText(), "\nProgram error: {undefined}\n");   // no "ERROR" of its own
}

TEST_F(Errors, AnErrorFirstEndsAnOpenProgressLine) {
    progressDots = 1;
    setGoal("Parsing", 10);
    soFar(5);
    EXPECT_THROW(errorReport(0, "oops"), RecoveryJump);
    std::string text = consoleText();
    EXPECT_EQ(text.substr(0, 7), "Parsing");
    EXPECT_NE(text.find(".\nERROR: oops\n"), std::string::npos) << text;
}

TEST_F(Errors, ProgressDotsFillTheLineToColumn79) {
    progressDots = 1;
    struct Case { int total; int step; std::size_t dotsAfterStep; };
    // The goal text takes 7 of the 79 columns; dots start once the proportion passes it.
    const Case cases[] = {
        {0, 1, 72},              // a total of 0 counts as 1
        {100, 50, 39 - 7 + 0},   // 50 * 79 / 100 = 39
        {100, 5, 0},             // still inside the goal text
        {100, 100, 72},
        {100, 500, 72},          // past the total never passes the last column
        {2000000000, 2000000000, 72},   // no overflow of step times width
    };
    for (const Case& c : cases) {
        setGoal("Parsing", c.total);
        soFar(c.step);
        std::string text = consoleText();
        EXPECT_EQ(text.size() - 7, c.dotsAfterStep) << c.total << " " << c.step;
        done();
        std::string rest = consoleText();
        EXPECT_EQ(text.size() + rest.size(), 79u + 1) << c.total;   // 79 columns and the newline
    }
}

TEST_F(Errors, APlainGoalLeavesNoVisibleText) {
    progressDots = 0;
    setGoal("Reading file", 100);
    soFar(50);
    done();
    TextWinPrintf("next\n");
    EXPECT_EQ(consoleText(), "next\n");
}

TEST_F(Errors, CopyStringMakesPrivateCopiesAndNullForEmpty) {
    EXPECT_EQ(copyString(nullptr), nullptr);
    EXPECT_EQ(copyString(""), nullptr);
    const char* original = "Prelude.hs";
    char* copied = copyString(original);
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, original);
    EXPECT_STREQ(copied, original);
    std::free(copied);
}

}  // namespace
