// Tests of the value printer, outputString and abandon on hand-built graphs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/graphSupport.h"

namespace {

struct Case {
    // Names the case when an expectation fails. The test of abandon also picks one case by this
    // text, so there the text in the table and the one in the loop must agree.
    const char* what;
    G graph;
    std::string expected;
};

// Fixture for tables of graphs and their printed text. The tests differ in the precedence around
// the value, in the printer used, and in whether the text is read from the printer or from the
// console.
class ValuePrinter : public GraphTest {
protected:
    // The precedence d is that of the surroundings: 0 for a value standing alone, 11 for a
    // function's argument. With 0 as the printer the choice is left to shown.
    void expectShown(const std::vector<Case>& cases, int d = 0, Name printer = 0) {
        for (const Case& c : cases) EXPECT_EQ(shown(c.graph, d, printer), c.expected) << c.what;
    }
    G op(Name o, G x, G y) { return A(G(o), {std::move(x), std::move(y)}); }
    G justOf(G x) { return A(G(just), {std::move(x)}); }
};

// A list prints as a string when its first element is a character, so the empty string, which has
// none, prints []. A component of a pair stands alone and needs no brackets for -3, while an
// argument of Just does. Arrays, references, handles and records show a fixed word in braces.
TEST_F(ValuePrinter, ValuesInSourceSyntax) {
    const std::vector<Case> cases = {
        {"a list", L({I(1), I(2), I(3)}), "[1, 2, 3]"},
        {"the empty list", G(nameNil), "[]"},
        {"a string literal", G::literal("ab"), "\"ab\""},
        {"the empty string", G::literal(""), "[]"},
        {"a negative argument", justOf(I(-3)), "Just (-3)"},
        {"a negative number alone", I(-3), "-3"},
        {"a pair", T({I(-3), I(4)}), "(-3,4)"},
        {"a partial pair", A(G(mkTuple(2)), {I(1)}), "(1,)"},
        {"the pair constructor", G(mkTuple(2)), "(,)"},
        {"a partial triple", A(G(mkTuple(3)), {I(1)}), "(1,,)"},
        {"a triple of lists", T({L({}), L({I(1)}), G::literal("x")}), "([],[1],\"x\")"},
        {"unit", G(nameUnit), "()"},
        {"a nested constructor", justOf(L({justOf(I(1)), G(nothing)})), "Just [Just 1, Nothing]"},
        {"a constructor of two fields", A(G(pairCon), {justOf(I(1)), I(2)}), "Pair (Just 1) 2"},
        {"constructors in a constructor", justOf(justOf(G(red))), "Just (Just Red)"},
        {"characters in a list", L({I(1), Ch('a')}), "[1, 'a']"},
        {"a string is told by its first element", L({Ch('a'), I(1)}), "\"a\" ++ [{1}]"},
        {"a character", Ch('\''), "'\\''"},
        {"a control character", Ch('\n'), "'\\n'"},
        {"a double quote in a character", Ch('"'), "'\"'"},
        {"a string with a quote and a backslash", chars("a\"\\"), "\"a\\\"\\\\\""},
        {"a quote in a string literal", G::literal("'"), "\"'\""},
        {"a stored backslash", G::literal("a\\\\b"), "\"a\\\\b\""},
        {"a handle", G::tagged(TAG_HANDLE, 0), "{handle}"},
        {"an array", G::tagged(TAG_ARRAY, NIL), "{array}"},
        {"a reference", G::tagged(TAG_MUTABLE_VAR, NIL), "{mutable variable}"},
        {"a record", G::tagged(TAG_RECORD, NIL), "{record}"},
        {"a value computed first", A(G(inc), {I(41)}), "42"},
        {"elements computed as they are shown", L({A(G(inc), {I(1)}), A(G(inc), {I(2)})}), "[2, 3]"},
    };
    expectShown(cases);
}

// The operand on the side an operator associates to is shown at the operator's own precedence, the
// other one higher. For :>, right-associative at 5, the left operand is shown at 6 and the right
// at 5; negative numbers take brackets from 6 on, which gives (-1) :> -2. A full constructor
// application has its fields evaluated, but a partial application is already a value and its
// arguments print as they stand.
TEST_F(ValuePrinter, OperatorsAndPrecedences) {
    const std::vector<Case> cases = {
        {"an undeclared operator", op(plusOp, I(1), I(2)), "1 :+ 2"},
        {"non-associative on the left", op(plusOp, op(plusOp, I(1), I(2)), I(3)), "(1 :+ 2) :+ 3"},
        {"non-associative on the right", op(plusOp, I(1), op(plusOp, I(2), I(3))), "1 :+ (2 :+ 3)"},
        {"left-associative on the left", op(minusOp, op(minusOp, I(1), I(2)), I(3)), "1 :- 2 :- 3"},
        {"left-associative on the right", op(minusOp, I(1), op(minusOp, I(2), I(3))), "1 :- (2 :- 3)"},
        {"right-associative on the right", op(arrowOp, I(1), op(arrowOp, I(2), I(3))), "1 :> 2 :> 3"},
        {"right-associative on the left", op(arrowOp, op(arrowOp, I(1), I(2)), I(3)), "(1 :> 2) :> 3"},
        {"a tighter operator inside", op(arrowOp, op(minusOp, I(1), I(2)), I(3)), "1 :- 2 :> 3"},
        {"a looser operator inside", op(minusOp, op(arrowOp, I(1), I(2)), I(3)), "(1 :> 2) :- 3"},
        {"negatives at precedence 6 and 7", op(minusOp, I(-1), I(-2)), "(-1) :- (-2)"},
        {"negatives at precedence 5 and 6", op(arrowOp, I(-1), I(-2)), "(-1) :> -2"},
        {"an operator as an argument", justOf(op(plusOp, I(1), I(2))), "Just (1 :+ 2)"},
        {"an operator in a list", L({op(plusOp, I(1), I(2))}), "[1 :+ 2]"},
        {"a named constructor in operator position", op(ofOp, I(1), I(2)), "1 `Of` 2"},
        {"a section", A(G(plusOp), {I(1)}), "(1 :+)"},
        {"a section of a named operator", A(G(divide), {I(7)}), "(7 `div`)"},
        {"a bare operator", G(plusOp), "(:+)"},
        {"a bare list constructor", G(nameCons), "(:)"},
        {"an operator with three arguments", A(G(plusOp), {I(1), I(2), I(3)}), "(1 :+ 2) 3"},
        {"and as an argument", justOf(A(G(plusOp), {I(1), I(2), I(3)})), "Just ((1 :+ 2) 3)"},
        {"a function and its arguments", A(G(foo), {I(1), justOf(I(2))}), "foo 1 (Just 2)"},
        {"a function as an argument", justOf(A(G(foo), {I(1)})), "Just (foo 1)"},
        {"a function alone", G(foo), "foo"},
        {"a function's arguments are not evaluated", A(G(foo), {A(G(inc), {I(1)}), G(nameFail)}),
         "foo (inc 1) _FAIL"},
        {"nor a partial constructor's", A(G(pairCon), {A(G(inc), {I(1)})}), "Pair (inc 1)"},
        {"a section's operand is not evaluated", A(G(plusOp), {A(G(inc), {I(1)})}), "(inc 1 :+)"},
    };
    expectShown(cases);
}

TEST_F(ValuePrinter, PrecedenceOfTheWholeValue) {
    const std::vector<Case> cases = {
        {"a negative Int", I(-5), "(-5)"},
        {"a positive Int", I(5), "5"},
        {"an application", justOf(I(1)), "(Just 1)"},
        {"a constant constructor", G(nothing), "Nothing"},
        {"an operator application", op(plusOp, I(1), I(2)), "(1 :+ 2)"},
        {"a negative Float", G::floating(-2.5), "(-2.5)"},
        {"a negative Integer", G::big("-123456789012345678901234567890"), "(-123456789012345678901234567890)"},
        {"a list", L({I(-1)}), "[-1]"},
    };
    // 11 is one above function application, so applications and negative numbers take brackets,
    // while constants and lists do not. Inside a list the precedence starts again, so its element
    // is a bare -1.
    expectShown(cases, 11);
}

TEST_F(ValuePrinter, NumbersInBothModels) {
    // The expected texts are made from the limits of the model, so the same cases hold whatever
    // the width of Int. The Integers in the table lie beyond the signed 64-bit range.
    const std::string minInt = std::to_string(model::minInt), maxInt = std::to_string(model::maxInt);
    const std::vector<Case> cases = {
        {"zero", I(0), "0"},
        {"the smallest Int", I(model::minInt), minInt},
        {"the largest Int", I(model::maxInt), maxInt},
        {"a float", G::floating(1.5), "1.5"},
        {"a whole float", G::floating(3.0), "3.0"},
        {"a negative float", G::floating(-0.25), "-0.25"},
        {"a negative float as an argument", justOf(G::floating(-0.25)), "Just (-0.25)"},
        {"an Integer", G::big("12345678901234567890"), "12345678901234567890"},
        {"a negative Integer", G::big("-98765432109876543210"), "-98765432109876543210"},
        {"a negative Integer as an argument", justOf(G::big("-98765432109876543210")),
         "Just (-98765432109876543210)"},
        {"Integer zero", G::big("0"), "0"},
    };
    expectShown(cases);
}

// The showsPrec of the numbers: primShows d x rest, its text in front of rest.
TEST_F(ValuePrinter, ShowsOfNumbers) {
    Name shows[4];
    const char* const names[4] = {"primShowsInt", "primShowsInteger", "primShowsFloat", "primShowsDouble"};
    for (int k = 0; k < 4; k++) {
        // The prefix keeps these names apart from ones spelled like the primitives themselves. The
        // order of the array matters below, where shows[0] to shows[3] are used for Int, Integer,
        // Float and Double.
        shows[k] = newName(findText((std::string("test.") + names[k]).c_str()));
        addPrim(0, shows[k], names[k], NIL);
    }
    // The literal "!" is the rest that the routine must put its text in front of, so each expected
    // text ends in it.
    auto showsOf = [](Name s, int d, G x) { return A(G(s), {I(d), std::move(x), G::literal("!")}); };
    const std::string minInt = std::to_string(model::minInt), maxInt = std::to_string(model::maxInt);
    // The smallest Int is negative, and negative numbers take brackets from precedence 6 on. At
    // precedence 5 the table expects -7 without them.
    const std::string minAt6 = "(" + minInt + ")!";
    const std::vector<Case> cases = {
        {"the smallest Int", showsOf(shows[0], 0, I(model::minInt)), minInt + "!"},
        {"the largest Int", showsOf(shows[0], 0, I(model::maxInt)), maxInt + "!"},
        {"the smallest Int at precedence 6", showsOf(shows[0], 6, I(model::minInt)), minAt6},
        {"a negative Int at precedence 5", showsOf(shows[0], 5, I(-7)), "-7!"},
        {"a computed Int", showsOf(shows[0], 0, A(G(inc), {I(9)})), "10!"},
        {"an Integer", showsOf(shows[1], 0, G::big("-100000000000000000000")), "-100000000000000000000!"},
        {"an Integer at precedence 7", showsOf(shows[1], 7, G::big("-100000000000000000000")),
         "(-100000000000000000000)!"},
        {"a Float", showsOf(shows[2], 0, G::floating(0.5)), "0.5!"},
        {"a Float at precedence 6", showsOf(shows[2], 6, G::floating(-0.5)), "(-0.5)!"},
        {"a Double", showsOf(shows[3], 11, G::floating(2.0)), "2.0!"},
    };
    // The text is the String itself: outputString writes it as it is.
    for (const Case& c : cases) {
        int height = sp;
        build(c.graph);
        outputString(stdout);
        EXPECT_EQ(consoleText(), c.expected) << c.what;
        sp = height;
    }
    // Failures are not caught by the routine: they reach the catch of the consumer.
    build(showsOf(shows[0], 0, G(nameFail)));
    // The number fails before any text exists, so the failure stands for the whole string and the
    // "!" behind it is not reached.
    outputString(stdout);
    EXPECT_EQ(consoleText(), "{_FAIL}");
    build(showsOf(shows[0], 0, G(red)));
    outputString(stdout);
    EXPECT_EQ(consoleText(), "Red!") << "the routine shows any value as the printer does";
}

// A failure replaces just the part it occurs in, and the parts around it still show. A failing
// tail closes what has been printed and follows after ++, and a failing character ends the string,
// with the remainder shown as a list. The failed graph itself is printed without further
// evaluation, so inc 1 stays as it is in the text of the error.
TEST_F(ValuePrinter, FailingPartsShowInBraces) {
    G fail(nameFail);
    G boom = A(G(nameError), {G::literal("boom")});
    const std::vector<Case> cases = {
        {"a failing value", fail, "{_FAIL}"},
        {"an error", boom, "{error \"boom\"}"},
        {"a failing middle element", L({I(1), fail, I(3)}), "[1, {_FAIL}, 3]"},
        {"a failing first element", L({fail, I(2)}), "[{_FAIL}, 2]"},
        {"a failing tail", Cons(I(1), fail), "[1] ++ {_FAIL}"},
        {"a failing tail after two", Cons(I(1), Cons(I(2), boom)), "[1, 2] ++ {error \"boom\"}"},
        {"a failing argument", justOf(fail), "Just {_FAIL}"},
        {"a failing component", T({I(1), fail}), "(1,{_FAIL})"},
        {"a failing string tail", Cons(Ch('a'), fail), "\"a\" ++ {_FAIL}"},
        {"a failing character", Cons(Ch('a'), Cons(fail, chars("b"))), "\"a\" ++ [{_FAIL}, 'b']"},
        {"a failing operand", op(plusOp, fail, I(2)), "{_FAIL} :+ 2"},
        {"a failure shown as it stands", A(G(nameError), {Cons(Ch('a'), A(G(inc), {I(1)}))}),
         "{error \"a\" ++ inc 1}"},
        {"a failing function's arguments", A(G(nameSel), {G(just), G(nothing), A(G(inc), {I(1)})}),
         "{_SEL Just Nothing 2}"},
    };
    expectShown(cases);
}

TEST_F(ValuePrinter, StringEscapesThatWouldRunIntoTheNextCharacter) {
    // \& goes in where the next character would be read as part of the escape: code 128 before 1
    // would read as 1281, and \SO before H as \SOH. A complete \SOH needs none before another H.
    // The C++ literals are split for a like reason, since a hex escape there takes in the hex
    // digits that follow it.
    const std::vector<Case> cases = {
        {"a numeric escape then a digit", chars("\x01" "2"), "\"\\SOH2\""},
        {"a numeric escape then a digit, second", chars("a\x80" "1"), "\"a\\128\\&1\""},
        {"a numeric escape first", chars("\x80" "1"), "\"\\128\\&1\""},
        {"a numeric escape then a letter", chars("\x80" "a"), "\"\\128a\""},
        {"a numeric escape at the end", chars("a\x80"), "\"a\\128\""},
        {"two numeric escapes", chars("\x80\x81" "2"), "\"\\128\\129\\&2\""},
        {"SO then H", chars("\x0e" "H"), "\"\\SO\\&H\""},
        {"SO then H, second", chars("a\x0e" "H"), "\"a\\SO\\&H\""},
        {"SO then another letter", chars("\x0e" "I"), "\"\\SOI\""},
        {"SOH then H", chars("\x01" "H"), "\"\\SOHH\""},
        {"a digit after a plain character", chars("a1"), "\"a1\""},
        {"an escape with a failing rest", Cons(Ch(0x80), G(nameFail)), "\"\\128\" ++ {_FAIL}"},
        {"an escape before a failing character", Cons(Ch(0x80), Cons(G(nameFail), G(nameNil))),
         "\"\\128\" ++ [{_FAIL}]"},
        {"an escape before a computed digit", Cons(Ch(0x80), A(G(nameIf), {G(nameTrue), chars("7"), G(nameNil)})),
         "\"\\128\\&7\""},
    };
    expectShown(cases);
    // The same inside braces, where nothing is evaluated.
    EXPECT_EQ(shown(A(G(nameError), {chars("\x80" "1\x0e" "H")})), "{error \"\\128\\&1\\SO\\&H\"}");
}

TEST_F(ValuePrinter, WithoutEvaluation) {
    // With nothing evaluated, a tail that is neither a cons nor the empty list cannot be opened
    // and is printed after ++. The failing name appears without braces, because it is not run and
    // so does not fail.
    const std::vector<Case> cases = {
        {"an application", A(G(inc), {I(1)}), "inc 1"},
        {"a constructor's arguments", justOf(A(G(inc), {I(1)})), "Just (inc 1)"},
        {"a list of applications", L({A(G(inc), {I(1)})}), "[inc 1]"},
        {"an unevaluated tail", Cons(I(1), A(G(foo), {I(2)})), "[1] ++ foo 2"},
        {"an unevaluated string tail", Cons(Ch('a'), A(G(foo), {I(2)})), "\"a\" ++ foo 2"},
        {"a string with something else", Cons(Ch('a'), L({I(1)})), "\"a\" ++ [1]"},
        {"a failing name", G(nameFail), "_FAIL"},
    };
    expectShown(cases, 0, nameNPrint);
}

TEST_F(ValuePrinter, AnInfiniteListShowsAtOnce) {
    // ones = 1 : ones, built as a circle.
    int height = sp;
    // The slot supplies the provisional tail for the cell below and later holds the finished list.
    push(nameNil);
    Cell c = ap(nameCons, mkInt(1));
    Cell ones = ap(c, top());
    // Closes the circle: the tail, the empty list until now, becomes the cell itself.
    snd(ones) = ones;
    top() = ones;
    G printed = A(G(namePrint), {I(0), G(ones), G(nameNil)});
    // The prefix is exactly 12 characters, four elements with their commas. It can be had only if
    // the printer delivers text while it walks the list; one that looked for the end first would
    // not return.
    EXPECT_EQ(prefixOf(printed, 12), "[1, 1, 1, 1,");
    sp = height;
}

// What follows a failure depends on where it is: after a failing character the rest of the string
// is still written, but a failing tail leaves nothing to go on with. An element that is no
// character is put in braces like a failure, and a tail that is no list ends the output without a
// word.
TEST_F(ValuePrinter, OutputStringWritesWhatItCanAndBracesTheRest) {
    const std::vector<Case> cases = {
        {"a plain string", chars("abc"), "abc"},
        {"a failing string", G(nameFail), "{_FAIL}"},
        {"a failing tail ends the output", Cons(Ch('a'), G(nameFail)), "a{_FAIL}"},
        {"a failing character is skipped", Cons(Ch('a'), Cons(G(nameFail), chars("b"))), "a{_FAIL}b"},
        {"an element that is no character", Cons(I(5), chars("b")), "{5}b"},
        {"a tail that is no list", Cons(Ch('a'), I(1)), "a"},
    };
    for (const Case& c : cases) {
        int height = sp;
        build(c.graph);
        outputString(stdout);
        // outputString must take the graph that build pushed off the stack and leave nothing of
        // its own there.
        EXPECT_EQ(sp, height) << c.what;
        EXPECT_EQ(consoleText(), c.expected) << c.what;
        // An EXPECT that fails does not end the loop, so the stack is reset here to keep one bad
        // case from shifting the later ones.
        sp = height;
    }
}

TEST_F(ValuePrinter, AbandonReportsTheFailingGraphOrTheErrorText) {
    const std::vector<Case> cases = {
        {"a failing name", G(nameFail), "\nProgram error: {_FAIL}\n"},
        {"an error", A(G(nameError), {G::literal("boom")}), "\nProgram error: boom\n"},
        {"a failing selection", A(G(nameSel), {G(just), G(nothing), I(1)}), "\nProgram error: {_SEL Just Nothing 1}\n"},
        // A failure in the message is shown in braces, though f is on.
        {"an error whose text fails", A(G(nameError), {Cons(Ch('a'), G(nameFail))}), "\nProgram error: a{_FAIL}\n"},
        {"an error whose text is an error",
         A(G(nameError), {Cons(Ch('a'), A(G(nameError), {G::literal("inner")}))}),
         "\nProgram error: a{error \"inner\"}\n"},
        {"a failure while printing", L({I(1), G(nameFail)}), "[1, \nProgram error: {_FAIL}\n"},
    };
    // With this on, a failure ends the program with a report instead of being shown in braces by
    // the printer. The table therefore expects reports even for graphs that the earlier tests
    // print in full.
    failOnError = 1;
    for (const Case& c : cases) {
        // This failure has to happen in the middle of printing, so the graph goes through shown.
        // The text written before it, "[1, ", stays in front of the report.
        if (std::string(c.what) == "a failure while printing") {
            EXPECT_EQ(errorFrom([&] { shown(c.graph); }), c.expected) << c.what;
            continue;
        }
        EXPECT_EQ(reportOf(c.graph), c.expected) << c.what;
        // The message of an error is written with failures shown in braces, as in a{_FAIL}, so the
        // setting has to be put back once the report is done.
        EXPECT_EQ(failOnError, 1) << "f is on again: " << c.what;
    }
    // The first argument becomes the heading: "Program execution" gives "Program execution
    // error:", where the cases above have "Program error:".
    EXPECT_EQ(errorFrom([] { abandon("Program execution", nameFail); }),
              "\nProgram execution error: {_FAIL}\n");
}

// x = error x: the message needs x again, whose failure shows in braces instead of starting
// a second report.
TEST_F(ValuePrinter, AnErrorThatNeedsItselfIsReportedOnce) {
    Name x = newName(findText("x"));
    // With arity 0 x is a constant, so evaluating it runs the code below without arguments.
    name(x).arity = 0;
    beginCode();
    // codeStart is read after beginCode and before the instructions are emitted, so that x begins
    // at the first of them.
    name(x).code = codeStart;
    // The argument x goes first and the function error after it, and the application of one
    // argument then joins the two into error x.
    emitInstrCell(OP_CELL, x);
    emitInstrCell(OP_CELL, nameError);
    emitMakeApplication(1);
    emitInstr0(OP_RETURN);
    fixAddrs();
    failOnError = 1;
    // The first failure starts the report, whose message is x itself. Evaluating it fails with
    // error x again, and that second failure becomes the text in braces.
    EXPECT_EQ(reportOf(G(x)), "\nProgram error: {error x}\n");
}

}  // namespace
