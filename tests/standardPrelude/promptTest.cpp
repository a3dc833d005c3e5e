// Expressions, :type, :info and :names at the prompt over the shipped prelude and a script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/machine.h"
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
    std::string line;
    std::string shown;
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
        {"main", "hello\n\n"},
    });
}

}  // namespace

namespace {

const char* const entities =
    "infixl 6 :+\n"
    "type Pair a = (a, a)\n"
    "type Stack a = [a] in push\n"
    "push :: a -> Stack a -> Stack a\n"
    "push = (:)\n"
    "newtype Wrap a = Wrap a\n"
    "data Point = Point { px, py :: Int } | Origin\n"
    "data Void\n"
    "data Complex = Int :+ Int\n"
    "class Container f where\n"
    "    empty :: f a\n"
    "    insert :: a -> f a -> f a\n"
    "class Eq a => Named a where\n"
    "    nameOf :: a -> String\n"
    "    same :: Eq b => a -> b -> b -> Bool\n"
    "class Marker a\n"
    "instance Named Bool where\n"
    "    nameOf _ = \"bool\"\n"
    "    same _ x y = x == y\n"
    "instance Named a => Named [a] where\n"
    "    nameOf xs = \"list\"\n"
    "    same _ x y = x == y\n"
    "instance Container [] where\n"
    "    empty = []\n"
    "    insert = (:)\n";

// Each kind of type constructor, class and name, with and without kinds shown.
TEST_F(Prompt, InfoDescribesEveryKindOfEntity) {
    ASSERT_EQ(load(entities), "");
    expectSession({
        {":info Pair Stack Void Complex",
         "-- type constructor\ntype Pair a = (a,a)\n\n"
         "-- type constructor\ntype Stack a = <restricted>\n\n-- instances:\ninstance Eval (Stack a)\n\n"
         // No constructors: no heading for them.
         "-- type constructor\ndata Void\n\n-- instances:\ninstance Eval Void\n\n"
         "-- type constructor\ndata Complex\n\n-- constructors:\n(:+) :: Int -> Int -> Complex\n\n"
         "-- instances:\ninstance Eval Complex\n\n"},
        // A text naming a type constructor and a constructor describes both.
        {":info Wrap Point",
         "-- type constructor\nnewtype Wrap a\n\n-- constructors:\nWrap :: a -> Wrap a\n\n"
         "-- instances:\ninstance Eval a => Eval (Wrap a)\n\n"
         "Wrap :: a -> Wrap a  -- data constructor\n\n"
         "-- type constructor\ndata Point\n\n-- constructors:\nPoint :: Int -> Int -> Point\nOrigin :: Point\n\n"
         "-- selectors:\npx :: Point -> Int\npy :: Point -> Int\n\n-- instances:\ninstance Eval Point\n\n"
         "Point :: Int -> Int -> Point  -- data constructor\n\n"},
        // Members lose their class's own predicate, and keep any other.
        {":info Container Named Marker",
         "-- constructor class\nclass Container a where\n  empty :: a b\n  insert :: b -> a b -> a b\n\n"
         "-- instances:\ninstance Container []\n\n"
         "-- type class\nclass Eq a => Named a where\n  nameOf :: a -> String\n"
         "  same :: Eq b => a -> b -> b -> Bool\n\n"
         "-- instances:\ninstance Named Bool\ninstance Named a => Named [a]\n\n"
         "-- type class\nclass Marker a\n\n"},
        {":info px nameOf :+ primIntToChar == zzz map",
         "px :: Point -> Int  -- selector function\n\n"
         "nameOf :: Named a => a -> String  -- class member\n\n"
         "(:+) :: Int -> Int -> Complex  -- data constructor\n\n"
         "primIntToChar :: Int -> Char   -- primitive\n\n"
         "(==) :: Eq a => a -> a -> Bool  -- class member\n\n"
         "Unknown reference `zzz'\n"
         "map :: (a -> b) -> [a] -> [b]\n\n"},
        {":set +k", ""},
        {":info Container Named Wrap",
         "-- constructor class with arity * -> *\nclass Container a where\n  empty :: a b\n"
         "  insert :: b -> a b -> a b\n\n-- instances:\ninstance Container []\n\n"
         "-- type class\nclass Eq a => Named a where\n  nameOf :: a -> String\n"
         "  same :: Eq b => a -> b -> b -> Bool\n\n"
         "-- instances:\ninstance Named Bool\ninstance Named a => Named [a]\n\n"
         "-- type constructor with kind * -> *\nnewtype Wrap a\n\n-- constructors:\nWrap :: a -> Wrap a\n\n"
         "-- instances:\ninstance Eval a => Eval (Wrap a)\n\n"
         "Wrap :: a -> Wrap a  -- data constructor\n\n"},
    });
    // Without a word, the loaded scripts are listed.
    EXPECT_EQ(run(":info").rfind("\nKolu session for:", 0), 0u);
}

// Names are listed in lines of at most 79 characters; a longer name stands on a line of its own.
TEST_F(Prompt, NamesFillLinesOf79Characters) {
    const std::string a = "zqa" + std::string(36, 'x');   // two of 39 with a blank between fill 79
    const std::string b = "zqb" + std::string(36, 'x');
    const std::string d = "zqd" + std::string(77, 'x');   // 80 characters
    ASSERT_EQ(load(a + " = 1\n" + b + " = 2\nzqc = 3\n" + d + " = 4\nzqe = 5\nxB = 6\nxa = 7\nvg = 'g'\n"), "");
    expectSession({
        {":names zq*", a + " " + b + "\nzqc\n" + d + "\nzqe\n(5 names listed)\n"},
        // The list is sorted ignoring case, and a name matching two patterns shows once.
        {":names x* v* xa", "vg xa xB\n(3 names listed)\n"},
        {":names zz* yy", "ERROR: No names selected\n"},
        {":names " + d, "\n" + d + "\n(1 names listed)\n"},
    });
}

// What a value prints as with u on and off, and with its type (t on).
TEST_F(Prompt, ValuesPrintWithShowOrTheBuiltInPrinter) {
    ASSERT_EQ(load(shapes), "");
    expectSession({
        {"1 + 2", "3\n"},
        {"\"a\\\"b\"", "\"a\\\"b\"\n"},
        {":type 1 + 2", "1 + 2 :: Num a => a\n"},
        {":set -u", ""},
        // Values with no Show instance print too.
        {"(Red, [Green], map zap1)", "(Red,[Green],map zap1)\n"},
        {":set -f", ""},
        {"[1, head [], 3]", "[1, {error \"Prelude.head: empty list\"}, 3]\n"},
        {":set +t +f", ""},
        {"Just Red", "Just Red :: Maybe Colour\n"},
        {":set +u", ""},
        {"(1.5, 'c')", "(1.5,'c') :: (Double,Char)\n"},
        // Show of a list of any type at all is not provable.
        {"[]", "ERROR: Cannot find \"show\" function for:\n*** expression : []\n*** of type    : [a]\n\n"},
        {":set -u", ""},
        {"[]", "[] :: [a]\n"},
        // An I/O program is run, never shown with a type.
        {"main", "hello\n\n"},
        // A failure ends the value's line before the report.
        {"zap1 (error \"no\")", "\nProgram error: no\n\n"},
    });
}

// The statistics line follows every evaluation with s on, also one that fails; the count of
// collections only when there was one.
TEST_F(Prompt, StatisticsFollowEachEvaluation) {
    ASSERT_EQ(load(shapes), "");
    printStatistics = 1;
    auto statistics = [] {
        std::string line = "(" + std::to_string(numReductions) + " reduction" + (numReductions == 1 ? "" : "s") +
                           ", " + std::to_string(numCells) + " cell" + (numCells == 1 ? "" : "s");
        if (numberGcs != 0)
            line += ", " + std::to_string(numberGcs) + " garbage collection" + (numberGcs == 1 ? "" : "s");
        return line + ")\n";
    };
    std::string shown = run("zap1 1");
    EXPECT_EQ(shown, "2\n" + statistics());
    EXPECT_GT(numReductions, 0u);
    shown = run("1 + error \"boom\"");
    EXPECT_EQ(shown, "\nProgram error: boom\n" + statistics() + "\n");
#ifndef KOLU_GC_EVERY_ALLOC
    // Enough cells for at least one collection in either model.
    shown = run("length [1 .. " + std::to_string(heapSize) + "]");
    EXPECT_GT(numberGcs, 0u);
    EXPECT_EQ(shown, std::to_string(heapSize) + "\n" + statistics());
#endif
}

}  // namespace
