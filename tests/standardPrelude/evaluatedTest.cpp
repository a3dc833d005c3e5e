// Expressions typed at the prompt, compiled over the shipped prelude and evaluated by the machine.
#include <gtest/gtest.h>

#include <string>

#include "runtime/gc.h"
#include "runtime/machine.h"
#include "runtime/nativeStack.h"
#include "runtime/tables.h"
#include "runtime/text.h"
#include "tests/prelude/compileSupport.h"
#include "toplevel/options.h"
#include "typecheck/wellKnown.h"

namespace {

// The prelude's names stay for the whole program, so the constants an evaluation caches are
// forgotten again at the end, as if the prelude had just been loaded for the next test.
class Evaluated : public CompileTest {
protected:
    int savedFailOnError = 0;
    Name preludeEnd = 0;

    void SetUp() override {
        CompileTest::SetUp();
        setNativeStackLimit();
        savedFailOnError = failOnError;
        preludeEnd = nameMark;
        // Other test suites evaluate over the same prelude and may have left values cached.
        forgetCachedConstants();
    }
    void forgetCachedConstants() {
        for (Name n = MIN_NAME; n < preludeEnd; n++)
            if (isConstant(n)) name(n).defn = NIL;
    }
    void TearDown() override {
        forgetCachedConstants();
        failOnError = savedFailOnError;
        CompileTest::TearDown();
    }

    // A compiled constant, whose value the evaluator caches in its definition.
    static bool isConstant(Name n) {
        return name(n).arity == 0 && name(n).code != 0 && name(n).primitive == nullptr &&
               !isConstructorNumber(name(n).number) && codeStore[name(n).code] != OP_TABLE;
    }

    // What line evaluates to: an Int's value, a String's characters in quotes, "{failed}" for a
    // failure caught with the toggle f off, or the error shown.
    std::string value(const std::string& line) {
        std::string error = compiledLine(line);
        if (!error.empty()) return "compile: " + error;
        return orError([&] {
            ConsGCScope evaluating(0);
            sp = -1;
            graphForExp();
            if (evalWithNoError(top()) != NIL) return std::string("{failed}");
            if (isInt(whnfHead)) return std::to_string(whnfInt);
            std::string s = "\"";
            while (whnfHead == nameCons) {   // the characters, the first on top
                Cell rest = stackAt(sp - 1);
                eval(top());
                s += static_cast<char>(charOf(whnfHead));
                sp -= 2;
                top() = rest;
                eval(top());
            }
            return s + "\"";
        });
    }
};

TEST_F(Evaluated, PromptExpressionsGiveTheirValues) {
    struct Case {
        const char* line;
        const char* value;
        bool failOnError = false;
        bool heavy = false;   // many allocations: left out where each one collects
    };
    const Case cases[] = {
        {"1 + 2 :: Int", "3"},
        {"length [1..100::Int]", "100"},
        {"sum (map (*2) [1..10::Int])", "110"},
        {"foldr (\\x y -> x + y) 0 [1..100::Int]", "5050"},
        {"let f n = if n == 0 then 0 else 1 + f (n - 1) in f (100::Int)", "100"},
        {"let xs = 1 : xs in sum (take 5 xs) :: Int", "5"},
        {"[1..] !! 500 :: Int", "501"},
        {"length [1..30000::Int]", "30000", false, true},
        {"sum [1..200::Int]", "20100"},
        {"\"ab\\\\c\" ++ \"d\"", "\"ab\\cd\""},
        {"show (12345 :: Int)", "\"12345\""},
        {"head ([] :: [Int])", "{failed}"},
        {"head ([] :: [Int])", "Program error", true},
        {"let f n = if n == 0 then 0 else 1 + f (n - 1) in f (30000::Int)", "Control stack overflow", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        if (c.heavy && gcAtEveryAllocation) continue;
        failOnError = c.failOnError;
        std::string v = value(c.line);
        EXPECT_NE(v.find(c.value), std::string::npos) << v;
        again();
    }
}

}  // namespace
