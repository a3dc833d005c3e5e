// Tests of the pattern-matching compiler over a prelude: decision trees of equations, local definitions, pattern bindings and the offset range.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/parseEntry.h"
#include "runtime/nativeStack.h"
#include "runtime/text.h"
#include "tests/prelude/preludeSupport.h"
#include "tests/unit/coreForms.h"
#include "typecheck/pmc.h"
#include "typecheck/translate.h"
#include "typecheck/typeCheck.h"
#include "typecheck/wellKnown.h"

namespace {

class PatternMatch : public PreludeTest {
protected:
    void SetUp() override {
        PreludeTest::SetUp();
        clearFreeState();
    }
    void TearDown() override {
        nativeStackLimit = savedLimit;
        PreludeTest::TearDown();
    }

    // What the compiler's reset does to the free-variable state before each function.
    static void clearFreeState() {
        freeOffsetLimit = MIN_OFFSET;
        freeOffsets = NIL;
        freeLocalFns = NIL;
    }

    // Checks, type-checks and translates script, then compiles the equations of v as the
    // compiler does for a top-level function (its n parameters at offsets n .. 1, the tree at
    // count n); the tree as show prints it, or the error report. With a budget, the
    // compilation itself may use only that many bytes of native stack.
    std::string treeOf(const std::string& script, const char* v, long budget = 0,
                       std::string (*show)(Cell) = printedTree) {
        return orError([&] {
            ConsGCScope scanning(1);
            typeCheckScript(script);
            sp = -1;
            Cell b = translatedBinding(v);
            if (b == NIL) return std::string("(no binding ") + v + ")";
            clearFreeState();
            char here;
            if (budget > 0) nativeStackLimit = &here - budget;
            int n = length(fst(fst(snd(b))));
            List rows = makeArgRows(1, n, NIL, snd(b));
            Cell tree = compileMatch(n, rows);
            nativeStackLimit = savedLimit;
            return show(tree);
        });
    }

    static std::string printedTree(Cell tree) { return coreForm(tree); }

    // Translates every group of the script's value definitions in place; the binding of v.
    static Cell translatedBinding(const char* v) {
        Cell found = NIL;
        for (List gs = valDefns; gs != NIL; gs = snd(gs)) {
            fst(gs) = translateBindings(fst(gs));
            for (List bs = fst(gs); bs != NIL; bs = snd(bs))
                if (textOf(static_cast<Text>(snd(fst(fst(bs))))) == v) found = fst(bs);
        }
        return found;
    }

    // A script and the tree of the equations of f.
    struct TreeCase {
        const char* script;
        const char* tree;
    };

    void expectTrees(const std::vector<TreeCase>& cases) {
        for (const TreeCase& c : cases) {
            EXPECT_EQ(treeOf(c.script, "f"), c.tree) << c.script;
            again();
        }
    }

    static std::string repeated(const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; i++) out += s;
        return out;
    }

    // " x1 x2 ... xn", or with a separator "x1,x2,...,xn".
    static std::string variables(int n, const char* separator = nullptr) {
        std::string out;
        for (int i = 1; i <= n; i++) out += (separator == nullptr ? " " : i == 1 ? "" : separator) + ("x" + std::to_string(i));
        return out;
    }

    static constexpr const char* integralInt = "instance Real Int\ninstance Enum Int\ninstance Integral Int\n";

    char* savedLimit = nativeStackLimit;
};

// ------------------------------------------------ equations

TEST_F(PatternMatch, EquationsBecomeDecisionTrees) {
    expectTrees({
        // One case, constructors in order of first appearance, no fall-back part.
        {"f :: [a] -> Bool\nf [] = False\nf (x:xs) = True\n", "case o1 of { [] -> False; (:) -> True }"},
        // Differing numeric tests end the run each time; the variable row is the last fall-back.
        {"f :: Int -> Char\nf 0 = 'a'\nf 1 = 'b'\nf n = 'c'\n",
         "fatbar { ncase o1 (fromInt v$1 0) -> 'a'; fatbar { ncase o1 (fromInt v$1 1) -> 'b'; 'c' } }"},
        // The second column is tested inside the Just branch; the wildcard row falls back.
        {"f :: Maybe Char -> Char -> Char\nf (Just x) 'a' = x\nf Nothing _ = 'n'\nf _ 'b' = 'b'\n",
         "fatbar { case o2 of { Just -> case o1 of { 'a' -> o3 }; Nothing -> 'n' }; case o1 of { 'b' -> 'b' } }"},
        // A string is its (:) chain, the empty string [].
        {"f :: String -> Bool\nf \"ab\" = True\nf \"\" = False\n",
         "case o1 of { (:) -> case o3 of { 'a' -> case o2 of { (:) -> case o5 of { 'b' -> case o4 of { [] -> True } } } }; "
         "[] -> False }"},
        // An as-pattern names the matched value's own offset.
        {"f :: [a] -> [a]\nf xs@(x:_) = xs\n", "case o1 of { (:) -> o1 }"},
        // A tuple is taken apart once; the second column is tested in its branch.
        {"f :: (a, a) -> Maybe a -> a\nf (x, y) (Just z) = x\nf (_, w) Nothing = w\n",
         "case o2 of { (,) -> case o1 of { Just -> o4; Nothing -> o3 } }"},
        // Fields by label land at their constructor positions, in binding order.
        {"data R = R { a :: Int, b :: Char } | S\nf :: R -> Int\nf R{b = 'x', a = y} = y\nf S = 0\n",
         "case o1 of { R -> case o2 of { 'x' -> o3 }; S -> fromInt v$1 0 }"},
        // Equal n+k tests merge (the first right-hand side cannot fall through); others do not.
        {"instance Real Int\ninstance Enum Int\ninstance Integral Int\nf :: Int -> Int\n"
         "f (n+1) = n\nf (m+1) = m\nf (n+2) = n\nf 0 = 1\n",
         "fatbar { ncase o1 ((+1) v$1) -> o2; fatbar { ncase o1 ((+2) v$1) -> o2; ncase o1 (fromInt v$2 0) -> fromInt v$2 1 } }"},
        // Record patterns break the row label by label; different labels do not merge.
        {"f :: Rec (a :: Int, b :: Char) -> Int\nf (b = 'x', a = y) = y\nf (a = z | r) = z\n",
         "fatbar { rcase o1 (#b 1) -> case o3 of { 'x' -> rcase o2 (#a 0) -> case o4 of { EmptyRec -> o5 } }; "
         "rcase o1 (#a 0) -> o3 }"},
        // Guards may fall through to the next equation.
        {"f :: Int -> Char\nf x | x == 0 = 'z'\nf _ = 'n'\n", "fatbar { guarded { (==) v$1 o1 (fromInt v$2 0) -> 'z' }; 'n' }"},
        // A lazy pattern never fails in the match: its variables are selections made when used.
        {"f :: (a, b) -> a\nf ~(x, y) = x\n", "let { vals [_SEL (,) o1 2; _SEL (,) o1 1] fns [] } in o3"},
        {"f :: Maybe a -> a\nf ~(Just x) = x\n",
         "let { vals [_SEL Just o3 1; let { vals [] fns [v$1 free [] fns [] = case o4 of { Just -> o4 }] } in v$1 o1] "
         "fns [] } in o2"},
    });
}

TEST_F(PatternMatch, LocalDefinitions) {
    expectTrees({
        // One group of two values and a function: the values take the next offsets, the
        // function lists the value it uses among its free offsets.
        {"f :: Int -> Int\nf a = u where { u = g a; v = u; g z = if z == 0 then v else z }\n",
         "let { vals [o3; v$1 o1] fns [v$1 free [o2] fns [] = if (==) v$2 o4 (fromInt v$3 0) then o2 else o4] } in o3"},
        // Groups in dependency order become nested lets.
        {"f :: Int -> Int\nf a = g a where { u = a; v = u; g z = v + z }\n",
         "let { vals [o1] fns [] } in let { vals [o2] fns [] } in let { vals [] fns [v$1 free [o3] fns [] = (+) v$2 o3 o4] } "
         "in v$1 o1"},
        // Two local functions that call each other list each other; the enclosing parameter
        // is free only in the one that uses it.
        {"f :: Int -> Int\nf a = g a where { g 0 = h 1; g n = n; h m = g m + a }\n",
         "let { vals [] fns [v$1 free [o1] fns [v$2] = (+) v$3 (v$2 o2) o1; "
         "v$2 free [] fns [v$1] = fatbar { ncase o2 (fromInt v$3 0) -> v$1 (fromInt v$3 1); o2 }] } in v$2 o1"},
    });
}

// ------------------------------------------------ pattern bindings

TEST_F(PatternMatch, PatternBindingsBecomeSelections) {
    expectTrees({
        // Refutable: x selects from the value the check function returns, which fails the
        // match when the value is not a Just.
        {"f :: Maybe a -> a\nf y = x where Just x = y\n",
         "let { vals [_SEL Just o3 1; let { vals [] fns [v$1 free [] fns [] = case o4 of { Just -> o4 }] } in v$1 o1] "
         "fns [] } in o2"},
        // A guarded right-hand side is bound once, then checked.
        {"f :: Int -> Int\nf x = y where Just y | x == 0 = Just x\n",
         "let { vals [_SEL Just o3 1; let { vals [] fns [v$1 free [] fns [] = case o5 of { Just -> o5 }] } in v$1 o4; "
         "guarded { (==) v$2 o1 (fromInt v$3 0) -> Just o1 }] fns [] } in o2"},
        // Failure-free: plain selections, through a shared variable for the guarded value.
        {"f :: Int -> Int\nf x = y where (y, _) | x == 0 = (x, x)\n",
         "let { vals [_SEL (,) o3 1; guarded { (==) v$1 o1 (fromInt v$2 0) -> (,) o1 o1 }] fns [] } in o2"},
        // The as-pattern's variable is the checked value itself.
        {"f :: Maybe Int -> Int\nf m = y where z@(Just y) = m\n",
         "let { vals [_SEL Just o3 1; let { vals [] fns [v$1 free [] fns [] = case o4 of { Just -> o4 }] } in v$1 o1] "
         "fns [] } in o2"},
        // A list's skeleton leaves out the trailing wildcards; the check tests the whole list.
        {"f :: [Int] -> Int\nf xs = y where [y, _] = xs\n",
         "let { vals [_SEL (:) o3 1; let { vals [] fns [v$1 free [] fns [] = case o4 of { (:) -> case o5 of { (:) -> "
         "case o7 of { [] -> o4 } } }] } in v$1 o1] fns [] } in o2"},
        // A record pattern breaks the record with its evidence.
        {"f r = x where (a = x | s) = r\n", "let { vals [snd o5; fst o5; _recBrk o2 o1] fns [] } in o4"},
    });
}

// The dictionary of a lazy n+k pattern is translated like any evidence: with the signature
// it is resolved, and no _indirect is left to fail when run.
TEST_F(PatternMatch, LazyNPlusKTranslatesItsDictionary) {
    std::string resolved = std::string(integralInt) + "f :: Int -> Int\nf ~(n+1) = n\n";
    std::string tree = treeOf(resolved, "f");
    EXPECT_EQ(tree, "let { vals [primPmSub v$1 1 o3; let { vals [] fns [v$2 free [] fns [] = ncase o4 ((+1) v$1) -> o4] } "
                    "in v$2 o1] fns [] } in o2");
    EXPECT_EQ(tree.find("_indirect"), std::string::npos);
    again();
    // Without the signature the dictionary is a parameter of f.
    EXPECT_EQ(treeOf(std::string(integralInt) + "f ~(n+1) = n\n", "f"),
              "let { vals [primPmSub o2 1 o4; let { vals [] fns [v$1 free [o2] fns [] = ncase o5 ((+1) o2) -> o5] } "
              "in v$1 o1] fns [] } in o3");
}

// A newtype value is its field: N {} tests nothing, N p is matched as p.
TEST_F(PatternMatch, NewtypePatternsMatchTheirField) {
    expectTrees({
        {"newtype N = N Int\nf :: N -> Bool\nf N{} = True\n", "True"},
        {"newtype N = N (Maybe Int)\nf :: N -> Int\nf (N (Just x)) = x\nf N{} = 0\n",
         "fatbar { case o1 of { Just -> o2 }; fromInt v$1 0 }"},
        {"newtype N = N (Maybe Int)\nf :: N -> Bool\nf N{} = True\nf (N Nothing) = False\n",
         "fatbar { True; case o1 of { Nothing -> False } }"},
        {"newtype N = N (Maybe Int)\nf :: N -> Int\nf x = y where N (Just y) = x\n",
         "let { vals [_SEL Just o3 1; let { vals [] fns [v$1 free [] fns [] = case o4 of { Just -> o4 }] } in v$1 o1] "
         "fns [] } in o2"},
    });
}

// ------------------------------------------------ limits

#if !KOLU_SMALL_MODEL
// A long list literal is compiled in a loop down its (:) spine, not a native frame per element.
TEST_F(PatternMatch, LongListLiteralNeedsNoFramePerElement) {
    std::string script = "xs :: [Int]\nxs = [";
    for (int i = 0; i < 10000; i++) script += i == 0 ? "7" : ",7";
    script += "]\n";
    // The chain is walked here, element by element, rather than printed as one deep term.
    auto elements = [](Cell tree) {
        std::string shown;
        int count = 0;
        for (; whatIs(tree) == WHAT_APPLICATION && whatIs(fst(tree)) == WHAT_APPLICATION && fst(fst(tree)) == nameCons;
             tree = snd(tree)) {
            std::string element = coreForm(snd(fst(tree)));
            if (count++ == 0) shown = element;
            else if (element != shown) shown = "different elements";
        }
        return std::to_string(count) + " of " + shown + " then " + coreForm(tree);
    };
    EXPECT_EQ(treeOf(script, "xs", 64 * 1024, elements), "10000 of fromInt v$1 7 then []");
}
#endif

// Offsets past the offset range cannot be compiled: an ordinary error, never an offset
// cell outside the range.
TEST_F(PatternMatch, CountPastTheOffsetRangeIsAnError) {
    std::string values = "f :: Int -> Int\nf x = v1 where\n";
    for (int i = 1; i <= 1100; i++)
        values += "  v" + std::to_string(i) + " = " + (i == 1100 ? std::string("x") : "v" + std::to_string(i + 1)) + "\n";
    // Tuples of 99 fields each: eleven of them pass the range with their matched fields.
    auto tuples = [](int n) {
        std::string script = "type T = (Int" + repeated(", Int", 98) + ")\nf ::" + repeated(" T ->", n) + " Int\nf";
        for (int t = 0; t < n; t++) script += " (a" + std::to_string(t) + repeated(", _", 98) + ")";
        return script + " = a0\n";
    };
    std::vector<std::string> scripts = {tuples(11)};
#if !KOLU_SMALL_MODEL
    // (The small model's heap does not hold the 1100 values, and its type checker runs out
    // of type variables before the parameters pass the range.)
    scripts.push_back(values);
    scripts.push_back("f" + variables(1100) + " = [" + variables(1100, ",") + "]\n");
#endif
    for (const std::string& script : scripts) {
        EXPECT_EQ(treeOf(script, "f"), errorAt(0, "Compiled code too complex")) << script.substr(0, 60);
        again();
    }
    // Just inside the range: ten tuples, and in the full model 1023 parameters.
    EXPECT_EQ(treeOf(tuples(10), "f").substr(0, 12), "case o10 of ");
#if !KOLU_SMALL_MODEL
    again();
    std::string inside = "f" + variables(1023) + " = [" + variables(1023, ",") + "]\n";
    EXPECT_EQ(treeOf(inside, "f").substr(0, 25), "(:) o1023 ((:) o1022 ((:)");
#endif
}


// ------------------------------------------------ numeric tests

// Literal tests of different kinds in one column are different tests; equal Integers merge.
// (Such rows come from an Integer column holding both small and big literals.)
TEST_F(PatternMatch, NumericTestsOfDifferentKindsAreDifferent) {
    std::string tree = orError([&] {
        ConsGCScope scanning(1);
        Cell dict = pair(TAG_DICT_VAR, static_cast<Cell>(inventDictText()));
        Cell alts = NIL;
        auto bigOf = [](Int digit) {
            Cell digits = cons(static_cast<Cell>(MIN_SMALL_INT + digit), NIL);
            return pair(TAG_BIG_POSITIVE, digits);
        };
        auto row = [&](Name conversion, Cell literal, char result) {
            Cell convert = ap(conversion, dict);
            Cell pattern = ap(convert, literal);
            Cell last = cons(pattern, NIL);
            Cell params = cons(dict, last);
            Cell alt = pair(params, mkChar(result));
            alts = cons(alt, alts);
        };
        // Built last first.
        row(nameFromInteger, bigOf(99), 'e');
        row(nameFromInteger, bigOf(12), 'd');
        row(nameFromInteger, bigOf(12), 'c');
        row(nameFromInt, mkInt(1), 'b');
        row(nameFromInt, mkInt(1), 'a');
        clearFreeState();
        List rows = makeArgRows(1, 2, NIL, alts);
        return coreForm(compileMatch(2, rows));
    });
    EXPECT_EQ(tree, "fatbar { ncase o1 (fromInt o2 1) -> 'a'; fatbar { ncase o1 (fromInteger o2 12I) -> 'c'; "
                    "ncase o1 (fromInteger o2 99I) -> 'e' } }");
}

}  // namespace
