// Tests of the control and enumeration primitives on hand-built graphs, shown by the value printer.
#include <gtest/gtest.h>

#include <string>

#include "runtime/control.h"
#include "tests/unit/graphSupport.h"

namespace {

// Builds small graphs that apply the runtime's control and enumeration primitives, evaluates them
// and compares the printed result with the expected text. Most tests are tables of cases that
// expectShown runs in order; those about evaluation order, output or endless results use tick
// counts, the evaluation registers or a prefix of the display. A primitive that can't handle its
// arguments is expected to print as its own application in braces, so the failure cases also check
// which arguments it was left with.
struct Case {
    const char* what;
    G graph;
    const char* expected;
};

class Control : public GraphTest {
protected:
    void expectShown(const std::vector<Case>& cases) {
        // The description goes into the message because all cases fail at this same line.
        for (const Case& c : cases) EXPECT_EQ(shown(c.graph), c.expected) << c.what;
    }
};

TEST_F(Control, ChoiceConditionalSelectionAndStrictness) {
    G fail(nameFail);
    G boom = A(G(nameError), {G::literal("boom")});
    // The first operand of nameFatbar decides: only a match failure moves on to the second, while
    // an error passes through. In the nested case the second operand fails by itself and nothing
    // is left to catch it, hence {_FAIL}. nameSel takes a constructor, a value and a field number
    // counted from 1, so 2 on Pair 1 2 gives 2, while 0, a number past the fields or another
    // constructor makes the call fail. A selected field is evaluated too: inc 4 inside Just shows
    // as 5.
    const std::vector<Case> cases = {
        {"a match failure takes the second", A(G(nameFatbar), {fail, I(2)}), "2"},
        {"a value is kept", A(G(nameFatbar), {I(1), fail}), "1"},
        {"an error is passed on", A(G(nameFatbar), {boom, I(2)}), "{error \"boom\"}"},
        {"a failure inside the second is its own", A(G(nameFatbar), {fail, A(G(nameFatbar), {fail, fail})}),
         "{_FAIL}"},
        {"if True", A(G(nameIf), {G(nameTrue), I(1), I(2)}), "1"},
        {"if False", A(G(nameIf), {G(nameFalse), I(1), I(2)}), "2"},
        {"anything but True is false", A(G(nameIf), {G(red), I(1), I(2)}), "2"},
        {"the condition is evaluated", A(G(nameIf), {A(G(nameFatbar), {fail, G(nameTrue)}), I(1), I(2)}), "1"},
        {"a failing condition", A(G(nameIf), {fail, I(1), I(2)}), "{_FAIL}"},
        {"sel the first field", A(G(nameSel), {G(pairCon), A(G(pairCon), {I(1), I(2)}), I(1)}), "1"},
        {"sel the second field", A(G(nameSel), {G(pairCon), A(G(pairCon), {I(1), I(2)}), I(2)}), "2"},
        {"sel of a tuple", A(G(nameSel), {G(mkTuple(3)), T({I(1), I(2), I(3)}), I(3)}), "3"},
        {"sel of an evaluated field", A(G(nameSel), {G(just), A(G(just), {A(G(inc), {I(4)})}), I(1)}), "5"},
        {"sel of another constructor", A(G(nameSel), {G(just), G(nothing), I(1)}), "{_SEL Just Nothing 1}"},
        {"sel beyond the fields", A(G(nameSel), {G(just), A(G(just), {I(1)}), I(2)}), "{_SEL Just (Just 1) 2}"},
        {"sel of field 0", A(G(nameSel), {G(pairCon), A(G(pairCon), {I(1), I(2)}), I(0)}),
         "{_SEL Pair (Pair 1 2) 0}"},
        {"sel with an index that is no Int", A(G(nameSel), {G(just), A(G(just), {I(1)}), G(red)}),
         "{_SEL Just (Just 1) Red}"},
        {"sel of a partial application", A(G(nameSel), {G(pairCon), A(G(pairCon), {I(1)}), I(2)}),
         "{_SEL Pair (Pair 1) 2}"},
        {"strict evaluates the argument", A(G(nameIStrict), {A(G(konst), {I(1)}), fail}), "{_FAIL}"},
        {"strict applies the function", A(G(nameIStrict), {G(inc), I(1)}), "2"},
        {"seq evaluates the first", A(G(nameISeq), {fail, I(2)}), "{_FAIL}"},
        {"seq gives the second", A(G(nameISeq), {I(1), I(2)}), "2"},
        {"a black hole fails", G(nameBlackHole), "{_Gc Black Hole}"},
        {"an undefined element fails", G(nameEltUndef), "{_undefined_array_element}"},
        {"out of bounds fails", A(G(nameOutBounds), {I(1), I(2)}), "{_out_of_bounds 1 2}"},
    };
    expectShown(cases);
}

TEST_F(Control, ChoiceLeavesTheSecondUnevaluatedAndFailureAbandonsWithFOn) {
    EXPECT_EQ(shown(A(G(nameFatbar), {I(1), A(G(tick), {I(2)})})), "1");
    // The second operand holds the only tick, so a count of 0 proves that it was not evaluated.
    // After the next graph, whose first operand fails, the count must be exactly 1.
    EXPECT_EQ(graphRoutines::ticks, 0);
    EXPECT_EQ(shown(A(G(nameFatbar), {G(nameFail), A(G(tick), {I(2)})})), "2");
    EXPECT_EQ(graphRoutines::ticks, 1);

    failOnError = 1;
    // With f on the match failure ends the command before any catch is asked.
    EXPECT_EQ(reportOf(A(G(nameFatbar), {G(nameFail), I(2)})), "\nProgram error: {_FAIL}\n");
}

TEST_F(Control, TraceWritesTheStringBeforeTheValueIsUsed) {
    Name trace = newName(findText("trace"));
    // Ties the name to the primitive "trace" by hand so that the graphs below can apply it.
    addPrim(0, trace, "trace", NIL);
    // build leaves the graph on the evaluation stack; the saved height is put back once the result
    // has been checked.
    int height = sp;
    // x is left to the evaluator: the inner trace runs only after the outer one has written.
    build(A(G(trace), {G::literal("abc"), A(G(trace), {chars("de"), I(7)})}));
    eval(top());
    EXPECT_EQ(consoleText(), "abcde");
    // The evaluator leaves its result in whnfHead and whnfInt, so both are read before another
    // graph is evaluated.
    EXPECT_TRUE(isInt(whnfHead));
    EXPECT_EQ(whnfInt, 7);
    sp = height;

    // Characters are written as the string is walked, so x is out before the failing tail is
    // reached. In the next case the first element is an Int, so the call fails with nothing
    // written.
    EXPECT_EQ(shown(A(G(trace), {Cons(Ch('x'), G(nameFail)), I(1)})), "x{_FAIL}") << "a failing tail";
    EXPECT_EQ(shown(A(G(trace), {L({I(65)}), I(1)})), "{trace [65] 1}") << "an element that is no character";
}

TEST_F(Control, Enumerations) {
    G r(red), g(green), b(blue);
    // Red, Green and Blue count as 0, 1 and 2. From-then keeps the step between its two arguments:
    // Red, Blue steps by 2 and stops because 4 is past the end, while Blue, Green steps by -1 down
    // to Red. An index is relative to the lower bound, so Blue in (Green, Blue) is 2 - 1 = 1. For
    // nameEnToEn the first argument only selects the type: Red with 1 gives Green, and 3 or -1
    // fails.
    const std::vector<Case> cases = {
        {"compare lower", A(G(nameConCmp), {r, b}), "LT"},
        {"compare equal", A(G(nameConCmp), {b, b}), "EQ"},
        {"compare higher", A(G(nameConCmp), {b, g}), "GT"},
        {"compare constructors with fields", A(G(nameConCmp), {A(G(just), {I(1)}), G(nothing)}), "GT"},
        {"from the first", A(G(nameEnFrom), {r}), "[Red, Green, Blue]"},
        {"from the last", A(G(nameEnFrom), {b}), "[Blue]"},
        {"from a sole constructor", A(G(nameEnFrom), {G(only)}), "[Only]"},
        {"from to, all", A(G(nameEnFrTo), {r, b}), "[Red, Green, Blue]"},
        {"from to, backwards", A(G(nameEnFrTo), {b, r}), "[]"},
        {"from to, one", A(G(nameEnFrTo), {r, r}), "[Red]"},
        {"from then, up", A(G(nameEnFrTh), {r, b}), "[Red, Blue]"},
        {"from then, down", A(G(nameEnFrTh), {b, g}), "[Blue, Green, Red]"},
        {"from then, by one", A(G(nameEnFrTh), {r, g}), "[Red, Green, Blue]"},
        {"range", A(G(nameEnRange), {T({g, b})}), "[Green, Blue]"},
        {"index in range", A(G(nameEnIndex), {T({r, b}), b}), "2"},
        {"index from a lower bound", A(G(nameEnIndex), {T({g, b}), b}), "1"},
        {"index below the range", A(G(nameEnIndex), {T({g, b}), r}), "{_index (Green,Blue) Red}"},
        {"in range", A(G(nameEnInRng), {T({r, b}), g}), "True"},
        {"not in range", A(G(nameEnInRng), {T({g, b}), r}), "False"},
        {"to enum", A(G(nameEnToEn), {r, I(1)}), "Green"},
        {"to enum beyond the last", A(G(nameEnToEn), {r, I(3)}), "{_ToEnum Red 3}"},
        {"to enum below the first", A(G(nameEnToEn), {b, I(-1)}), "{_ToEnum Blue (-1)}"},
        {"to enum of a sole constructor", A(G(nameEnToEn), {G(only), I(0)}), "Only"},
        {"from enum", A(G(nameEnFrEn), {b}), "2"},
        {"from enum of a sole constructor", A(G(nameEnFrEn), {G(only)}), "0"},
        {"arguments are evaluated", A(G(nameEnFrEn), {A(G(nameIf), {G(nameTrue), g, r})}), "1"},
    };
    expectShown(cases);
}

TEST_F(Control, FromThenOfASoleConstructorRepeatsIt) {
    // _FromThen Only Only never ends; its display starts at once.
    G printed = A(G(namePrint), {I(0), A(G(nameEnFrTh), {G(only), G(only)}), G(nameNil)});
    // The list is endless, so only a prefix is compared: the bracket, four times "Only, " and one
    // letter make 1 + 24 + 1 = 26 characters.
    EXPECT_EQ(prefixOf(printed, 26), "[Only, Only, Only, Only, O");
}

// A primitive declared with the wrong type hands a routine values of other kinds: the frame
// fails, and nothing outside the heap or the constructor tables is read.
TEST_F(Control, ValuesOfTheWrongKindFail) {
    // A constructor numbered as the second of its type but with no table to look in.
    Name stray = newName(findText("Stray"));
    name(stray).number = NUMBER_CONSTRUCTOR_BASE + 2;
    // Each expected text is the failed call with its arguments in their places. Bounds must be a
    // pair of constructors: a lone Red, a triple and (0,5) all fail. A constructor is not enough
    // either, since tuple constructors and Stray have no table of siblings to enumerate.
    const std::vector<Case> cases = {
        {"compare Ints", A(G(nameConCmp), {I(1), I(2)}), "{_concmp 1 2}"},
        {"from an Int", A(G(nameEnFrom), {I(1)}), "{_From 1}"},
        {"from a character", A(G(nameEnFrEn), {Ch('a')}), "{_FrEnum 'a'}"},
        {"from a function", A(G(nameEnFrom), {G(inc)}), "{_From inc}"},
        {"from a tuple constructor", A(G(nameEnFrom), {G(mkTuple(2))}), "{_From (,)}"},
        {"from a constructor without a table", A(G(nameEnFrom), {G(stray)}), "{_From Stray}"},
        {"from then without a table", A(G(nameEnFrTh), {G(stray), G(red)}), "{_FromThen Stray Red}"},
        {"to enum without a table", A(G(nameEnToEn), {G(stray), I(0)}), "{_ToEnum Stray 0}"},
        {"to enum of an Int", A(G(nameEnToEn), {I(1), I(1)}), "{_ToEnum 1 1}"},
        {"to enum by a constructor", A(G(nameEnToEn), {G(red), G(red)}), "{_ToEnum Red Red}"},
        {"index of no pair", A(G(nameEnIndex), {I(1), G(red)}), "{_index 1 Red}"},
        {"index of a triple", A(G(nameEnIndex), {T({G(red), G(red), G(red)}), G(red)}),
         "{_index (Red,Red,Red) Red}"},
        {"index with Int bounds", A(G(nameEnIndex), {T({I(0), I(5)}), G(red)}), "{_index (0,5) Red}"},
        {"index of an Int", A(G(nameEnIndex), {T({G(red), G(blue)}), I(1)}), "{_index (Red,Blue) 1}"},
        {"in range of no pair", A(G(nameEnInRng), {G(red), G(red)}), "{_inRange Red Red}"},
        {"range of no pair", A(G(nameEnRange), {G(red)}), "{_range Red}"},
        {"from to an Int", A(G(nameEnFrTo), {G(red), I(2)}), "{_FromTo Red 2}"},
    };
    expectShown(cases);
}

}  // namespace
