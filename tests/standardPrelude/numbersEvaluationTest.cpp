// Tests of the number primitives as the prelude binds them: prompt expressions of Int, Integer, Float and Char shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/prelude/compileSupport.h"
#include "tests/standardPrelude/evaluationSupport.h"

namespace {

using PreludeNumbers = FailingEvaluationTest;

// A line is passed to shown() and the whole printed text must equal expected, so a failing
// evaluation is listed with its full report, newlines included.
struct Case {
    std::string line, expected;
};

// Taken from the model's own limits, so the wrapping and clamping cases hold for whatever width
// Int has: maxBound + 1 wraps round to MIN, while fromEnum of 1.0e10 stops at MAX.
const std::string MIN = std::to_string(model::minInt), MAX = std::to_string(model::maxInt);

TEST_F(PreludeNumbers, ExpressionsOfEveryNumericType) {
    // Division is checked with both signs because div rounds down and quot rounds towards zero: -7
    // is -4 * 2 + 1, but also -3 * 2 - 1. The same rule links the two 3 ^ 40 lines: negating the
    // dividend takes the quotient one lower, and the two remainders add up to 3 ^ 40. A failing
    // primitive shows as its own unreduced call with the evaluated arguments.
    const std::vector<Case> cases = {
        {"(maxBound :: Int) + 1", MIN},
        {"negate (minBound :: Int)", MIN},
        {"((-7) `div` 2, (-7) `mod` 2) :: (Int, Int)", "(-4,1)"},
        {"(7 `div` (-2), 7 `mod` (-2)) :: (Int, Int)", "(-4,-1)"},
        {"quotRem (-7) 2 :: (Int, Int)", "(-3,-1)"},
        {"(minBound :: Int) `div` (-1)", MIN},
        {"(minBound :: Int) `mod` (-1)", "0"},
        {"quotRem (-7) 2 :: (Integer, Integer)", "(-3,-1)"},
        {"product [1..25 :: Integer]", "15511210043330985984000000"},
        {"divMod ((2 :: Integer) ^ 100) (3 ^ 40)", "(104267600099,5856291598919654077)"},
        {"divMod (negate (2 ^ 100)) (3 ^ 40 :: Integer)", "(-104267600100,6301373860137274724)"},
        {"quotRem ((2 :: Integer) ^ 100) 7", "(181092942889747057356671886482,2)"},
        {"toInteger (maxBound :: Int) + 1", std::to_string(static_cast<long long>(model::maxInt) + 1)},
        {"fromInteger (2 ^ 40) :: Int", "\nProgram error: {primIntegerToInt 1099511627776}\n"},
        {"12345678901234567890 * 98765432109876543210 :: Integer", "1219326311370217952237463801111263526900"},
        {"decodeFloat (1.0 :: Float)", "(8388608,-23)"},
        {"encodeFloat 8388608 (-23) :: Double", "1.0"},
        {"(fromEnum (1.0e10 :: Float), fromEnum (-1.0e10 :: Double))", "(" + MAX + "," + MIN + ")"},
        {"fromEnum (acos 2 :: Float)", "0"},
        {"sqrt 2 :: Float", "1.41421"},
        {"toEnum 255 :: Char", "'\\255'"},
        {"fromEnum 'A'", "65"},
        {"compare 'a' 'b'", "LT"},
        {"1 `div` 0 :: Int", "\nProgram error: {primDivInt 1 0}\n"},
        {"toEnum 256 :: Char", "\nProgram error: {primIntToChar 256}\n"},
        {"1 / 0 :: Float", "\nProgram error: {primDivFloat 1.0 0.0}\n"},
        {"quotRem (5 :: Integer) 0", "\nProgram error: {primQrmInteger 5 0}\n"},
    };
    // EXPECT rather than ASSERT lets the remaining lines run after a mismatch, and the line itself
    // labels the report.
    for (const Case& c : cases) EXPECT_EQ(shown(c.line), c.expected) << c.line;
}

}  // namespace
