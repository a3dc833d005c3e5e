// Tests of error reports, progress lines and copyString.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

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

TEST_F(Errors, AnInternalErrorReturnsToTheLoopWithItsHeading) {
    EXPECT_THROW(internal("typeBind"), RecoveryJump);
    EXPECT_EQ(consoleText(), "INTERNAL ERROR: typeBind\n");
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
