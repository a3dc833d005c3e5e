// Tests of members and literals resolved at compile time over the shipped prelude: what the translation leaves, and that the values stay.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/prelude/compileSupport.h"
#include "tests/standardPrelude/evaluationSupport.h"
#include "tests/unit/coreForms.h"
#include "typecheck/translate.h"

namespace {

class KnownInstances : public FailingEvaluationTest {
protected:
    // The translation of line as the prompt's expression (defaults applied), after script
    // (if any) has been loaded and compiled; or the error report.
    std::string translated(const std::string& line, const std::string& script = "") {
        again();
        if (!script.empty()) {
            std::string error = compiled(script);
            if (!error.empty()) return error;
        }
        return orError([&] {
            ConsGCScope scanning(1);
            resetModules();
            resetCompiler();
            typeLine(line + "\n");
            parseInput(TK_EXPR);
            checkExp();
            defaultDefns = evalDefaults;
            typeCheckExp(true);
            inputExpr = translate(inputExpr);
            std::string form = coreForm(inputExpr);
            inputExpr = NIL;
            sp = -1;
            return form;
        });
    }

    // The translation of the group of script that defines v, the script type-checked only.
    std::string groupOf(const std::string& script, const char* v) {
        again();
        return orError([&] {
            ConsGCScope scanning(1);
            typeCheckScript(script);
            std::string found = "(no binding " + std::string(v) + ")";
            for (List gs = valDefns; gs != NIL; gs = snd(gs)) {
                fst(gs) = translateBindings(fst(gs));
                for (List bs = fst(gs); bs != NIL; bs = snd(bs))
                    if (snd(fst(fst(bs))) == findText(v)) found = coreBindings(fst(gs));
            }
            valDefns = genDefns = selDefns = NIL;
            sp = -1;
            return found;
        });
    }

};

struct Case {
    std::string line, expected;
};

// Literals at a type whose Num or Fractional instance is a constant become constants of that
// type; members that such an instance binds to a name become the name; every other case keeps
// the selection from the dictionary.
TEST_F(KnownInstances, PromptExpressionsResolveWhatTheInstanceFixes) {
    const std::vector<Case> cases = {
        // Literals: Int, Integer, Float and Double constants.
        {"7 :: Int", "7"},
        {"7 :: Integer", "7I"},
        {"7 :: Float", "7.0"},
        {"7 :: Double", "7.0"},
        {"1.5 :: Float", "1.5"},
        {"1.5 :: Double", "1.5"},
        {"12345678901 :: Integer", "12345678901I"},
        // An Int literal beyond Int keeps the run-time conversion, which reports it.
        {"12345678901 :: Int", "primIntegerToInt 12345678901I"},
        // Members bound to a primitive, to id, or to the instance's own function.
        {"1 + 2 :: Int", "primPlusInt 1 2"},
        {"(2 :: Integer) * 3", "primMulInteger 2I 3I"},
        {"(1 :: Int) <= 2", "v$1 1 2"},
        {"compare 'a' 'b'", "primCmpChar 'a' 'b'"},
        {"fromInteger 3 :: Int", "primIntegerToInt 3I"},
        {"toEnum 65 :: Char", "primIntToChar 65"},
        {"[1 .. 3] :: [Int]", "v$1 1 3"},
        {"showsPrec 0 'a' []", "v$1 0 'a' []"},
        // A do block binds through the monad's known (>>=).
        {"do { c <- return 'a'; return c } :: IO Char",
         "let { v$1 [c] = primRetIO c } in primBindIO (primRetIO 'a') v$1"},
        // A default member is selected: Ord Char binds only compare.
        {"'a' < 'b'", "(<) v$1 'a' 'b'"},
        // An instance with a context is a function of its context: its members are selected.
        {"[1] == [2 :: Int]", "(==) (v$1 v$2) ((:) 1 []) ((:) 2 [])"},
        // A lone member's dictionary is the member itself, left as the dictionary's name.
        {"fmap id (Just 'a')", "v$1 id (Just 'a')"},
    };
    for (const Case& c : cases) EXPECT_EQ(translated(c.line), c.expected) << c.line;
}



const char* const T = "data T = A | B\n";

// A script's own instances: a member bound to a name is known while the script compiles; a
// member function only once the dictionary is compiled, after the script's functions.
TEST_F(KnownInstances, ScriptInstancesResolveOnceKnown) {
    std::string plain =
        std::string(T) + "eqT :: T -> T -> Bool\neqT _ _ = True\ninstance Eq T where (==) = eqT\nf x = x == A\n";
    EXPECT_EQ(groupOf(plain, "f"), "{ f [x] = eqT x A }");
    std::string function =
        std::string(T) + "instance Eq T where { A == A = True; B == B = True; _ == _ = False }\nf x = x == A\n";
    EXPECT_EQ(groupOf(function, "f"), "{ f [x] = (==) v$1 x A }");
    EXPECT_EQ(translated("A == B", function), "v$1 A B");
    std::string context = "data W a = W a\ninstance Eq a => Eq (W a) where W x == W y = x == y\n";
    EXPECT_EQ(translated("W 'a' == W 'b'", context), "(==) (v$1 v$2) (W 'a') (W 'b')");
    // A member bound to an expression other than a name stays a slot of the dictionary.
    std::string value = std::string(T) + "eqT :: T -> T -> Bool\neqT _ _ = True\ninstance Eq T where (==) = flip eqT\n";
    EXPECT_EQ(translated("A == B", value), "(==) v$1 A B");
    std::string super = std::string(T) + "instance Eq T where { A == A = True; B == B = True; _ == _ = False }\n"
                        "instance Ord T where compare x y = if x == y then EQ else if x == A then LT else GT\n";
    EXPECT_EQ(translated("compare A B", super), "v$1 A B");
}
// The constants and the resolved members give the values the selections gave.
TEST_F(KnownInstances, ResolvedFormsKeepTheirValues) {
    const std::vector<Case> cases = {
        {"(7 :: Integer) ^ 20", "79792266297612001"},
        {"7 / 2 :: Float", "3.5"},
        {"(1 :: Double) + 0.5", "1.5"},
        {"12345678901 :: Int", "\nProgram error: {primIntegerToInt 12345678901}\n"},
        {"(abs (-3), signum (-2), signum 0) :: (Int, Int, Int)", "(3,-1,0)"},
        {"sum [1 .. 10] :: Integer", "55"},
        {"[[x < y, x <= y, x >= y, x > y, x /= y] | (x, y) <- [(1, 2), (2, 2), (3, 2) :: (Int, Int)]]",
         "[[True,True,False,False,True],[False,True,True,False,False],[False,False,True,True,True]]"},
        {"(minBound :: Int) < maxBound", "True"},
    };
    for (const Case& c : cases) EXPECT_EQ(shown(c.line), c.expected) << c.line;
    std::string script = std::string(T) + "instance Eq T where { A == A = True; B == B = True; _ == _ = False }\n";
    EXPECT_EQ(shown("[A == A, A == B, B /= A]", script), "[True,False,True]");
}

}  // namespace
