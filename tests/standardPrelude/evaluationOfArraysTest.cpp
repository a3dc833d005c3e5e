// Tests of the prelude's arrays and state threads: prompt expressions compiled over the prelude, evaluated and shown.
#include <gtest/gtest.h>

#include <string>

#include "tests/prelude/compileSupport.h"
#include "tests/prelude/promptSupport.h"
#include "tests/standardPrelude/evaluationSupport.h"

namespace {

struct Case {
    const char* line;
    const char* shown;
};

class ArraysEvaluation : public FailingEvaluationTest {
protected:
    void expectShown(const Case* cases, std::size_t n) {
        for (std::size_t k = 0; k < n; k++) EXPECT_EQ(shown(cases[k].line), cases[k].shown) << cases[k].line;
    }
};

// The offset the builders use is the index inside the bounds, and outside them one that no
// element has, in whichever component the index leaves them; an empty range has no elements,
// whichever component makes it empty.
TEST_F(ArraysEvaluation, BuildersPlaceEveryIndexInsideTheBoundsAndRefuseTheRest) {
    const Case cases[] = {
        {"listArray (0,2) [0,7,0]", "array (0,2) [(0,0),(1,7),(2,0)]"},
        {"Just (listArray (1,1) [1])", "Just (array (1,1) [(1,1)])"},
        {"listArray ((0,0),(1,1)) \"abcd\" ! (1,0)", "'c'"},
        {"elems (listArray ('a','c') [1 ..])", "[1,2,3]"},
        {"indices (listArray (False,True) \"xy\")", "[False,True]"},
        {"listArray (5,4) \"\"", "array (5,4) []"},
        {"listArray ((1,5),(2,3)) \"\"", "array ((1,5),(2,3)) []"},
        {"array (5,4) [(5,'x')] ! 5", "\nProgram error: {_out_of_bounds (5,4) 5}\n"},
        {"array ((0,0),(1,1)) [((0,2),'x')] ! (0,0)", "\nProgram error: {_out_of_bounds ((0,0),(1,1)) (0,2)}\n"},
        {"array ((0,0),(1,1)) [((0,0),'x')] ! (0,0)", "'x'"},
        {"listArray ('a','b') \"xy\" ! 'c'", "\nProgram error: Ix.index: Index out of range.\n"},
        {"listArray ((0,0),(1,1)) \"abcd\" ! (0,2)", "\nProgram error: Ix.index: Index out of range.\n"},
    };
    expectShown(cases, std::size(cases));
    // The second component of the index is left as it was: the first one settles it.
    std::string got = shown("array ((0,0),(1,1)) [((2,0),'x')] ! (0,0)");
    EXPECT_EQ(got.rfind("\nProgram error: {_out_of_bounds ((0,0),(1,1)) (2,", 0), 0u) << got;
}

TEST_F(ArraysEvaluation, TheArrayFunctionsAndInstances) {
    const Case cases[] = {
        {"bounds (listArray (0,1) [True,False])", "(0,1)"},
        {"assocs (listArray (1,2) \"xy\")", "[(1,'x'),(2,'y')]"},
        {"listArray (1,3) [1,2,3] // [(2,9)]", "array (1,3) [(1,1),(2,9),(3,3)]"},
        {"accumArray (+) 0 (0,2) [(0,1),(2,5),(0,2)]", "array (0,2) [(0,3),(1,0),(2,5)]"},
        {"accum (flip (:)) (listArray (1,2) [\"\",\"\"]) [(1,'a'),(1,'b')]", "array (1,2) [(1,\"ba\"),(2,\"\")]"},
        {"fmap (* 2) (listArray (1,2) [1,2])", "array (1,2) [(1,2),(2,4)]"},
        {"ixmap (1,3) (\\i -> 4 - i) (listArray (1,3) \"abc\")", "array (1,3) [(1,'c'),(2,'b'),(3,'a')]"},
        {"(listArray (1,2) [1,2] == listArray (1,2) [1,2], listArray (1,2) [1,2] == listArray (1,2) [1,3])",
         "(True,False)"},
        {"compare (listArray (1,2) [1,2]) (listArray (1,2) [1,3])", "LT"},
        // Elements are evaluated only when used, so an array may be defined by itself.
        {"let a = listArray (0,10) [ if i < 2 then 1 else a ! (i - 1) + a ! (i - 2) | i <- [0 .. 10] ] in a ! 10",
         "89"},
    };
    expectShown(cases, std::size(cases));
}

TEST_F(ArraysEvaluation, StateThreads) {
    const Case cases[] = {
        {"runST (newSTRef 1 >>= \\r -> writeSTRef r 2 >> readSTRef r)", "2"},
        {"runST (do { r <- newSTRef 0; mapM_ (\\i -> readSTRef r >>= writeSTRef r . (+ i)) [1 .. 10]; readSTRef r })",
         "55"},
        {"runST (newSTRef 'a' >>= \\r -> newSTRef 'a' >>= \\s -> return (r == s, r == r))", "(False,True)"},
        {"runST (fmap (+ 1) (return 1))", "2"},
        {"runST (newSTArray (1,3) 'x' >>= \\a -> writeSTArray a 2 'y' >> readSTArray a 2)", "'y'"},
        {"runST (newSTArray (1,3) 0 >>= \\a -> readSTArray a 4)", "\nProgram error: Ix.index: Index out of range.\n"},
        {"runST (newSTArray (1,3) 0 >>= \\a -> return (boundsSTArray a, a == a))", "((1,3),True)"},
        {"runST (newSTArray ('a','b') 0 >>= \\a -> writeSTArray a 'b' 1 >> freezeSTArray a)",
         "array ('a','b') [('a',0),('b',1)]"},
    };
    expectShown(cases, std::size(cases));
}

// No reference leaves the thread that made it, nor comes into another.
TEST_F(ArraysEvaluation, NoReferenceCrossesAThread) {
    const char* lines[] = {"runST (newSTRef 'x')", "\\r -> runST (readSTRef r)",
                           "runST (newSTArray (1,2) 0)"};
    for (const char* line : lines) {
        std::string got = shown(line);
        EXPECT_EQ(got.rfind("ERROR: Inferred type is not general enough\n", 0), 0u) << line << "\n" << got;
    }
}

// References are I/O actions, run at the prompt by the I/O driver.
class References : public PromptTest {};

TEST_F(References, AreMadeReadWrittenAndComparedInIOPrograms) {
    const struct {
        const char* line;
        const char* shown;
    } cases[] = {
        {"newIORef 1 >>= \\r -> writeIORef r 2 >> readIORef r >>= print", "2\n\n"},
        {"newIORef 'a' >>= \\r -> newIORef 'a' >>= \\s -> print (r == s, r == r)", "(False,True)\n\n"},
        {":type newIORef True", "newIORef True :: IO (IORef Bool)\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(run(c.line), c.shown) << c.line;
}

}  // namespace
