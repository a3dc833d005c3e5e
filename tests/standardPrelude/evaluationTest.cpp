// Tests of prompt expressions compiled over the prelude, their graphs evaluated and printed with or without show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/prelude/compileSupport.h"
#include "tests/standardPrelude/evaluationSupport.h"

namespace {

using Evaluation = EvaluationTest;

struct Case {
    const char* line;
    const char* withShow;
    const char* builtIn;
};

TEST_F(Evaluation, ExpressionsPrintWithAndWithoutShow) {
    const std::vector<Case> cases = {
        {"1 + 2", "3", "3"},
        {"[1, 2, 3]", "[1,2,3]", "[1, 2, 3]"},
        {"\"ab\"", "\"ab\"", "\"ab\""},
        {"Just (negate 3)", "Just (-3)", "Just (-3)"},
        {"(1, 'a')", "(1,'a')", "(1,'a')"},
        {"map (+ 1) [1, 2]", "[2,3]", "[2, 3]"},
        {"take 3 (repeat 'x')", "\"xxx\"", "\"xxx\""},
        {"(2 :: Integer) ^ 70", "1180591620717411303424", "1180591620717411303424"},
        {"negate (2 ^ 70) :: Integer", "-1180591620717411303424", "-1180591620717411303424"},
        {"Just (negate (2 ^ 70) :: Integer)", "Just (-1180591620717411303424)", "Just (-1180591620717411303424)"},
        {"[LT ..]", "[LT,EQ,GT]", "[LT, EQ, GT]"},
        {"1.5", "1.5", "1.5"},
        {"\"\\128\" ++ \"1\"", "\"\\128\\&1\"", "\"\\128\\&1\""},
        {"\"\\SO\" ++ \"H\"", "\"\\SO\\&H\"", "\"\\SO\\&H\""},
        {"(1.5 :: Float, negate 2.5 :: Float)", "(1.5,-2.5)", "(1.5,-2.5)"},
        {"Just (negate 2.5)", "Just (-2.5)", "Just (-2.5)"},
        // show looks at the character after each one before it writes it.
        {"\"a\" ++ error \"boom\"", "\"\nProgram error: boom\n", "\"a\nProgram error: boom\n"},
        {"[1, head [], 3]", "[1,\nProgram error: Prelude.head: empty list\n",
         "[1, \nProgram error: Prelude.head: empty list\n"},
        {"[Left 1, Right 'x']", "[Left 1,Right 'x']", "[Left 1, Right 'x']"},
    };
    failOnError = 1;
    for (const Case& c : cases) {
        EXPECT_EQ(evaluated(c.line, true), c.withShow) << c.line;
        EXPECT_EQ(evaluated(c.line, false), c.builtIn) << c.line;
    }
    const std::string bounds = "(" + std::to_string(model::minInt) + "," + std::to_string(model::maxInt) + ")";
    EXPECT_EQ(evaluated("(minBound :: Int, maxBound :: Int)", true), bounds);
    EXPECT_EQ(evaluated("(minBound :: Int, maxBound :: Int)", false), bounds);
}

// With f off the printers show failing parts in braces and go on.
TEST_F(Evaluation, FailuresInBracesWithFOff) {
    const std::vector<Case> cases = {
        {"[1, head [], 3]", "[1,{error \"Prelude.head: empty list\"}", "[1, {error \"Prelude.head: empty list\"}, 3]"},
        {"(undefined :: Int, 'x')", "({error \"Prelude.undefined\"}", "({error \"Prelude.undefined\"},'x')"},
        {"\"ab\" ++ undefined", "\"a{error \"Prelude.undefined\"}", "\"ab\" ++ {error \"Prelude.undefined\"}"},
        {"Just (1 `div` 0)", "Just {primDivInt 1 0}", "Just {primDivInt 1 0}"},
    };
    failOnError = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(evaluated(c.line, true), c.withShow) << c.line;
        EXPECT_EQ(evaluated(c.line, false), c.builtIn) << c.line;
    }
}

// An error whose message needs the failing value itself is reported once, the inner failure
// in braces.
TEST_F(Evaluation, AnErrorThatNeedsItselfIsReportedOnce) {
    failOnError = 1;
    const std::string script = "x :: String\nx = error x\n";
    EXPECT_EQ(evaluated("x", true, script), "\"\nProgram error: {error x}\n");
    EXPECT_EQ(evaluated("x", false, script), "\nProgram error: {error x}\n");
}

// Values with no Show instance print with the built-in printer alone.
TEST_F(Evaluation, FunctionsPrintAsTheirNamesAndArguments) {
    const struct {
        const char* line;
        const char* shown;
    } cases[] = {
        {"map not", "map not"},
        {"Just", "Just"},
        {"(,) 'a'", "('a',)"},
        {"[id, not]", "[id, not]"},
        {"(map not, 1)", "(map not,1)"},
    };
    failOnError = 1;
    for (const auto& c : cases) EXPECT_EQ(evaluated(c.line, false), c.shown) << c.line;
}

}  // namespace
