// Expressions, :type, :info and :names at the prompt over the shipped prelude and a script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/prelude/promptSupport.h"

namespace {

const char* const shapes =
    "module Shapes where\n"
    "data Colour = Red | Green\n"
    "zap1, zap2 :: Int -> Int\n"
    "zap1 x = x + 1\n"
    "zap2 x = x * 2\n"
    "spin :: Int -> Int\n"
    "spin n = spin n\n"
    "main = putStrLn \"hello\"\n";

struct Line {
    const char* line;
    const char* shown;
};

class Prompt : public PromptTest {
protected:
    void expectSession(const std::vector<Line>& lines) {
        for (const Line& l : lines) EXPECT_EQ(run(l.line), l.shown) << l.line;
    }
};

TEST_F(Prompt, TheShapesSession) {
    ASSERT_EQ(load(shapes), "");
    expectSession({
        {"map (*2) [1..10]", "[2,4,6,8,10,12,14,16,18,20]\n"},
        {":type foldr", "foldr :: (a -> b -> b) -> b -> [a] -> b\n"},
        {":set +t", ""},
        {"zap2 21", "42 :: Int\n"},
        {":set -t -u", ""},
        {"map (*2) [1..3]", "[2, 4, 6]\n"},
        {":set +u", ""},
        {":info Colour Red zzz",
         "-- type constructor\n"
         "data Colour\n"
         "\n"
         "-- constructors:\n"
         "Red :: Colour\n"
         "Green :: Colour\n"
         "\n"
         "-- instances:\n"
         "instance Eval Colour\n"
         "\n"
         "Red :: Colour  -- data constructor\n"
         "\n"
         "Unknown reference `zzz'\n"},
        {":names zap*", "zap1 zap2\n(2 names listed)\n"},
        {"Red",
         "ERROR: Cannot find \"show\" function for:\n"
         "*** expression : Red\n"
         "*** of type    : Colour\n"
         "\n"},
        {"(==)",
         "ERROR: Unresolved overloading\n"
         "*** type       : Eq a => a -> a -> Bool\n"
         "*** expression : (==)\n"
         "\n"},
        {"1 + error \"boom\"", "\nProgram error: boom\n\n"},
        {"main", "Sorry, running I/O programs is not available yet in this version of Kolu.\n\n"},
    });
}

}  // namespace
