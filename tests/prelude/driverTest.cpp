// Tests of the static-analysis driver over a prelude: its own checks, the order of its phases, prompt expressions and the defaults kept with the marks.
#include <gtest/gtest.h>

#include <string>

#include "frontend/bindings.h"
#include "runtime/modules.h"
#include "runtime/primitives.h"
#include "tests/prelude/preludeSupport.h"
#include "typecheck/wellKnown.h"

namespace {

class Driver : public PreludeTest {
protected:
    // The binding of v among the binding groups that valDefns holds.
    static Cell groupBinding(const char* v) {
        Text t = findText(v);
        for (Cell gs = valDefns; gs != NIL; gs = snd(gs)) {
            Cell b = findBinding(t, fst(gs));
            if (b != 0) return b;
        }
        return 0;
    }
    // The default types for evaluations, as "[Int, Double]".
    static std::string defaults() {
        std::string out = "[";
        for (Cell ts = evalDefaults; ts != NIL; ts = snd(ts)) {
            if (out.size() > 1) out += ", ";
            out += printed(printType, fst(ts));
        }
        return out + "]";
    }
};

TEST_F(Driver, ChecksFixitiesTopLevelNamesAndRestrictedSynonyms) {
    const struct {
        const char* script;
        std::string error;
    } cases[] = {
        // A fixity needs a definition of this script: a binding, a constructor or a member.
        {"infixl 6 +++\nf = 1\n", errorAt(0, "No top level definition for operator symbol \"+++\"")},
        {"infixl 6 +++\nx +++ y = x\n", ""},
        {"infixr 5 :+\ndata T = Int :+ Int\n", ""},
        {"infixl 6 <+>\nclass C a where\n  (<+>) :: a -> a -> a\n", ""},
        // The prelude's operators are not this script's.
        {"infixl 7 `map`\nf = 1\n", errorAt(0, "No top level definition for operator symbol \"map\"")},
        // Names of the prelude (and those it took from the install) are not for redefining.
        {"f = 1\n\nmap g xs = xs\n", errorAt(3, "Attempt to redefine variable \"map\"")},
        {"otherwise = False\n", errorAt(1, "Attempt to redefine variable \"otherwise\"")},
        {"x = 1\n(y,\n  map) = (1, 2)\n", errorAt(3, "Attempt to redefine variable \"map\"")},
        {"f x\n  | x == 1    = x\n  | otherwise = x\nnegate = f\n", errorAt(4, "Attempt to redefine variable \"negate\"")},
        // A member of the prelude is a name of its own.
        {"compare x y = LT\n", errorAt(1, "Attempt to redefine variable \"compare\"")},
        // A primitive of this script is defined already.
        {"primitive myStrict \"strict\" :: Eval a => (a -> b) -> a -> b\nmyStrict f = f\n",
         errorAt(2, "Attempt to redefine variable \"myStrict\"")},
        // Local names may reuse the prelude's.
        {"f = let map = 1 in map\ng map = map\n", ""},
        // A restricted synonym's signature joins the script's, its variables need bindings.
        {"type T = Int in f :: T -> T\nf x = x\n", ""},
        {"type T = Int in f, g\nf x = x\n", errorAt(1, "No top level binding of \"g\" for restricted synonym \"T\"")},
        {"type T = Int in f :: T -> T\n", errorAt(1, "Type declaration for variable \"f\" with no body")},
        {"type T = Int in map\n", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(check(c.script), c.error) << c.script;
        again();
    }
}

// A variable of a script still loaded is no later script's either.
TEST_F(Driver, NamesOfEarlierScriptsAreNotRedefined) {
    ASSERT_EQ(check("f = 1\ng x = x\n"), "");
    int second = startNewModule();
    EXPECT_EQ(check("h = 2\n\ng y = y\n"), errorAt(3, "Attempt to redefine variable \"g\""));
    dropModulesFrom(second);
    resetModules();
    second = startNewModule();
    EXPECT_EQ(check("g = 3\n"), errorAt(1, "Attempt to redefine variable \"g\""));
    dropModulesFrom(second);
}

// A name the install left for the prelude, and the prelude did not define, is no script's:
// reading such a script again gives the same error, not a different one.
TEST_F(Driver, NamesLeftPendingBelongOnlyToThePrelude) {
    const struct {
        const char* script;
        std::string error;
    } cases[] = {
        {"negate x = x\n", errorAt(1, "Attempt to redefine variable \"negate\"")},
        {"f = 1\nflip f x y = f y x\n", errorAt(2, "Attempt to redefine variable \"flip\"")},
        {"(fst, snd) = (1, 2)\n", errorAt(1, "Attempt to redefine variable \"fst\"")},
        {"class C a where\n  negate :: a -> a\n", "ERROR \"t.hs\" (line 2): Repeated definition for member function \"negate\"\n"},
    };
    // Whether the prelude defined negate or left it pending, no script changes that.
    Cell negateDefn = name(findName(findText("negate"))).defn;
    for (const auto& c : cases) {
        for (int reading = 1; reading <= 2; reading++) {
            EXPECT_EQ(check(c.script), c.error) << c.script << " read " << reading << " times";
            again();
        }
        EXPECT_EQ(name(findName(findText("negate"))).defn, negateDefn);
    }
}

TEST_F(Driver, LeavesBindingGroupsAndTheSignaturesOfRestrictedSynonyms) {
    ASSERT_EQ(check("type T = Int in f :: T -> T, g\nf x = g x\ng y = id' y\nid' x = x\n"), "");
    // Dependencies first: id', then g, then f.
    const char* order[] = {"id'", "g", "f"};
    Cell gs = valDefns;
    for (const char* v : order) {
        ASSERT_NE(gs, NIL) << v;
        EXPECT_NE(findBinding(findText(v), fst(gs)), 0) << v;
        gs = snd(gs);
    }
    EXPECT_EQ(gs, NIL);
    Cell f = groupBinding("f");
    ASSERT_NE(f, 0);
    EXPECT_EQ(printed(printType, fst(snd(f))), "T -> T");
    EXPECT_TRUE(isTagged(fst(snd(groupBinding("g"))), TAG_IMPLICIT_TYPE)) << "only f had a signature";
    // The names are made, pending their definitions, at the line of their first right-hand side.
    EXPECT_EQ(name(findName(findText("g"))).defn, SPEC_DEFN_PENDING);
    EXPECT_EQ(name(findName(findText("g"))).line, 3);
}

TEST_F(Driver, ChecksInstancesInSourceOrderThenDerivedOnes) {
    ASSERT_EQ(check("data T = T deriving (Eq, Ord)\ninstance Show T\ninstance Num T\ndata U = U\ninstance Eq U\n"),
              "");
    std::string heads;
    for (Cell is = instDefns; is != NIL; is = snd(is)) heads += printed(printPred, inst(fst(is)).head) + "; ";
    EXPECT_EQ(heads, "Show T; Num T; Eq U; Ord T; Eq T; ");
}

TEST_F(Driver, AnalysesPromptExpressionsInAnEmptyLocalScope) {
    const struct {
        const char* line;
        std::string error;
    } cases[] = {
        {"map otherwise []", ""},
        {"let f x = x in f True", ""},
        {"\\x -> x", ""},
        {"f 1", "ERROR: Undefined variable \"f\"\n"},
        {"negate 1", ""},   // pending, but a name all the same
    };
    for (const auto& c : cases) {
        EXPECT_EQ(checkLine(c.line), c.error) << c.line;
        again();
    }
}

// Each script sets the defaults for evaluations; dropping scripts gives back those of the
// last script still loaded, the prelude's when only the prelude is left.
TEST_F(Driver, DefaultsFollowTheScriptsStillLoaded) {
    EXPECT_EQ(defaults(), "[Int, Double]");
    ASSERT_EQ(check("default (Double)\n"), "");
    EXPECT_EQ(defaults(), "[Double]");
    int second = startNewModule();
    ASSERT_EQ(check("default (Int)\n"), "");
    EXPECT_EQ(defaults(), "[Int]");
    int third = startNewModule();
    ASSERT_EQ(check("f = 1\n"), "");
    EXPECT_EQ(defaults(), "[Int, Double]") << "a script without a default declaration has the standard ones";
    dropModulesFrom(third);
    EXPECT_EQ(defaults(), "[Int]");
    dropModulesFrom(second);
    EXPECT_EQ(defaults(), "[Double]");
    dropModulesFrom(mark);
    EXPECT_EQ(defaults(), "[Int, Double]");
    mark = startNewModule();
}

}  // namespace
