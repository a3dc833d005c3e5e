// Tests of the expression printer and of the type, context, predicate and kind printers.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "runtime/printDeps.h"
#include "runtime/printer.h"
#include "tests/unit/tablesSupport.h"
#include "toplevel/machdep.h"

namespace {

// ---------------------------------------------------------------- building trees

Cell var(const char* s) { return pair(TAG_VARID, findText(s)); }
Cell op(const char* s) { return pair(TAG_VAROP, findText(s)); }
Cell con(const char* s) { return pair(TAG_CONID, findText(s)); }
Cell conop(const char* s) { return pair(TAG_CONOP, findText(s)); }
// Application is curried, so f x y is (f x) y and the function sits at the bottom of the left
// spine.
Cell ap2(Cell f, Cell x, Cell y) { return ap(ap(f, x), y); }
Cell infix(const char* o, Cell x, Cell y) { return ap2(op(o), x, y); }
Cell list1(Cell x) { return cons(x, NIL); }
Cell list2(Cell x, Cell y) { return cons(x, cons(y, NIL)); }
Cell list3(Cell x, Cell y, Cell z) { return cons(x, cons(y, cons(z, NIL))); }
// A tuple is its constructor applied to the components, which is why the cases below can also give
// it too few or too many arguments.
Cell tuple2(Cell x, Cell y) { return ap2(mkTuple(2), x, y); }
// The text is given in stored form. As findText receives a C string, a NUL inside it has to be
// written as a backslash and '0'.
Cell str(const char* stored) { return pair(TAG_STRING, findText(stored)); }
// An Int sits between the parameters and the body. It has to be there for the shape, but no
// expected text shows it.
Cell lambda(Cell params, Cell body) { return pair(TAG_LAMBDA, pair(params, pair(mkInt(1), body))); }
Cell label(const char* s) { return mkExt(findText(s)); }

// An Integer from its decimal value, in this build's digit base.
Cell integer(long long n) {
    // Zero has a cell of its own. The loop below would make an empty digit list for it.
    if (n == 0) return SPEC_BIG_ZERO;
    bool negative = n < 0;
    // The negation is done in unsigned arithmetic, because the magnitude of the lowest long long
    // does not fit in a long long.
    unsigned long long m = negative ? -static_cast<unsigned long long>(n) : n;
    Cell digits = NIL, last = NIL;
    // The digits come out with the least significant first. In base 10000, for example, 10007
    // would give 7 and then 1, and the printer would have to supply the zeros between them.
    for (; m != 0; m /= model::bigBase) {
        // A digit is stored as a small Int cell, that is, with MIN_SMALL_INT added to it.
        Cell d = cons(static_cast<Cell>(MIN_SMALL_INT + m % model::bigBase), NIL);
        // New links go on at the end, through last, so the list keeps the order in which the
        // digits are produced.
        if (last == NIL) digits = d;
        else snd(last) = d;
        last = d;
    }
    // The sign is only in the tag; the digits are those of the magnitude.
    return pair(negative ? TAG_BIG_NEGATIVE : TAG_BIG_POSITIVE, digits);
}

// Takes what has been printed to stdstr so far. The length comes from StrInx and not from a
// closing NUL, and setting it back to 0 empties the buffer for the next print.
std::string lineOf() {
    std::string s(stdstrbuff, StrInx);
    StrInx = 0;
    return s;
}

std::string shown(Cell e) {
    // Drops anything that an earlier print left in the buffer, so that the result holds this
    // expression alone.
    StrInx = 0;
    printExp(stdstr, e);
    return lineOf();
}

// A case holds a function that makes its tree, not the tree itself, so the trees are built one at
// a time and the vector of cases holds no cells waiting to be printed.
struct Case {
    const char* expected;
    std::function<Cell()> build;
};

// Fixities of the prelude's usual operators, declared afresh above each test's mark.
class Printer : public TablesTest {
protected:
    Name dictionary = 0;   // a name of number 2

    void SetUp() override {
        TablesTest::SetUp();
        // Associativity and precedence are combined in one value. The expected texts depend on
        // these numbers: with + at 6 and * at 7, a + b * c needs no parentheses but (a + b) * c
        // does.
        addSyntax(0, findText("+"), ASSOC_LEFT | 6);
        addSyntax(0, findText("-"), ASSOC_LEFT | 6);
        addSyntax(0, findText("*"), ASSOC_LEFT | 7);
        addSyntax(0, findText("^"), ASSOC_RIGHT | 8);
        addSyntax(0, findText(":"), ASSOC_RIGHT | 5);
        addSyntax(0, findText("=="), ASSOC_NONE | 4);
        // This declaration is what makes an identifier print between its arguments in backquotes.
        // max has no fixity here and so prints in front of them.
        addSyntax(0, findText("div"), ASSOC_LEFT | 7);
        dictionary = newName(findText("dNumInt"));
        // The number marks the name as a dictionary, which the printer goes by when it leaves
        // arguments out.
        name(dictionary).number = NUMBER_DICTIONARY;
        // This has to come before the assignments below. TearDown reads the values back by index,
        // so a global added here needs the same place there.
        saved = {typeArrow, typeList, typeNoRow, nameNoRec, nameFromInt, nameFromInteger,
                 nameFromDouble};
        // The cases build their trees from these globals, so each gets a name or type constructor
        // of its own: nameNoRec ends a record, typeNoRow ends a row, and nameFromInt wraps a
        // literal.
        nameNoRec = newName(findText("EmptyRec"));
        nameFromInt = newName(findText("fromInt"));
        nameFromInteger = newName(findText("fromInteger"));
        nameFromDouble = newName(findText("fromDouble"));
        typeArrow = newTycon(findText("(->)"));
        typeList = newTycon(findText("[]"));
        typeNoRow = newTycon(findText("EmptyRow"));
    }
    void TearDown() override {
        // The globals go back before the base class cleans up, so that none of them still refers
        // to a name or type constructor made for this test.
        typeArrow = saved[0];
        typeList = saved[1];
        typeNoRow = saved[2];
        nameNoRec = saved[3];
        nameFromInt = saved[4];
        nameFromInteger = saved[5];
        nameFromDouble = saved[6];
        TablesTest::TearDown();
    }

    void expectAll(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            Cell e = c.build();
            EXPECT_EQ(shown(e), c.expected);
        }
    }

private:
    std::vector<Cell> saved;
};

// ---------------------------------------------------------------- expressions

TEST_F(Printer, ApplicationsAndOperatorsGetParenthesesOnlyWhereNeeded) {
    Cell f = var("f"), g = var("g");
    // At equal precedence the associativity decides. The left-associative - puts a right operand
    // in parentheses, the right-associative ^ a left one, and == with no associativity even a left
    // one. A negative number is bare on its own but in parentheses as an operand or argument.
    expectAll({
        {"f x y", [&] { return ap2(f, var("x"), var("y")); }},
        {"g (f x y)", [&] { return ap(g, ap2(f, var("x"), var("y"))); }},
        {"a + b * c", [&] { return infix("+", var("a"), infix("*", var("b"), var("c"))); }},
        {"(a + b) * c", [&] { return infix("*", infix("+", var("a"), var("b")), var("c")); }},
        {"a - b - c", [&] { return infix("-", infix("-", var("a"), var("b")), var("c")); }},
        {"a - (b - c)", [&] { return infix("-", var("a"), infix("-", var("b"), var("c"))); }},
        {"a ^ b ^ c", [&] { return infix("^", var("a"), infix("^", var("b"), var("c"))); }},
        {"(a ^ b) ^ c", [&] { return infix("^", infix("^", var("a"), var("b")), var("c")); }},
        {"(a == b) == c", [&] { return infix("==", infix("==", var("a"), var("b")), var("c")); }},
        {"x : xs", [&] { return ap2(conop(":"), var("x"), var("xs")); }},
        {"f (a + b)", [&] { return ap(f, infix("+", var("a"), var("b"))); }},
        {"a `div` b", [&] { return ap2(var("div"), var("a"), var("b")); }},
        {"max a b", [&] { return ap2(var("max"), var("a"), var("b")); }},
        {"(+)", [&] { return op("+"); }},
        {"(x +)", [&] { return ap(op("+"), var("x")); }},
        {"(f x +)", [&] { return ap(op("+"), ap(f, var("x"))); }},
        {"(x + y) z", [&] { return ap(infix("+", var("x"), var("y")), var("z")); }},
        {"f ((x + y) z)", [&] { return ap(f, ap(infix("+", var("x"), var("y")), var("z"))); }},
        {"a + (-3)", [&] { return infix("+", var("a"), mkInt(-3)); }},
        {"-3", [&] { return mkInt(-3); }},
        {"f (-3) 4", [&] { return ap2(f, mkInt(-3), mkInt(4)); }},
        {"_", [] { return Cell(SPEC_WILDCARD); }},
        {"xs@(x : y)",
         [&] { return pair(TAG_AS_PATTERN, pair(var("xs"), ap2(conop(":"), var("x"), var("y")))); }},
        {"~(a,b)", [&] { return pair(TAG_LAZY_PATTERN, tuple2(var("a"), var("b"))); }},
        {"#name", [&] { return pair(TAG_LABEL_SELECTOR, label("name")); }},
        {"^x", [&] { return pair(TAG_INDIRECT, var("x")); }},
    });
}

TEST_F(Printer, TheOperatorOfAnApplicationOfThreeIsPutInParentheses) {
    // The operator takes its first two arguments infix, and the third is applied to that whole. As
    // an argument of f the application then gets a second pair of parentheses.
    Cell threeArgs = ap(ap2(op("+"), var("x"), var("y")), var("z"));
    EXPECT_EQ(shown(threeArgs), "(x + y) z");
    EXPECT_EQ(shown(ap(var("f"), threeArgs)), "f ((x + y) z)");
}

TEST_F(Printer, LambdasConditionalsAndLocalDefinitions) {
    Cell f = var("f");
    // A lambda, conditional, let or annotation is put in parentheses as an argument. The contents
    // of let, case and do print as {...}, so NIL or a bare variable is enough in their place.
    expectAll({
        {"\\x y -> x", [&] { return lambda(list2(var("x"), var("y")), var("x")); }},
        {"f (\\x -> x)", [&] { return ap(f, lambda(list1(var("x")), var("x"))); }},
        {"\\(a,b) -> a", [&] { return lambda(list1(tuple2(var("a"), var("b"))), var("a")); }},
        {"if c then a else (if d then e else g)",
         [&] {
             // The conditional in the else branch gets parentheses too, although Haskell would
             // read it the same way without them.
             Cell inner = pair(TAG_IF, pair(var("d"), pair(var("e"), var("g"))));
             return pair(TAG_IF, pair(var("c"), pair(var("a"), inner)));
         }},
        {"f (if c then a else b)",
         [&] { return ap(f, pair(TAG_IF, pair(var("c"), pair(var("a"), var("b"))))); }},
        {"let {...} in x", [&] { return pair(TAG_LET, pair(NIL, var("x"))); }},
        {"f (let {...} in x)", [&] { return ap(f, pair(TAG_LET, pair(NIL, var("x")))); }},
        {"case x of {...}", [&] { return pair(TAG_CASE, pair(var("x"), NIL)); }},
        {"do {...}", [&] { return pair(TAG_DO, pair(var("x"), NIL)); }},
        {"x :: Int", [&] { return pair(TAG_TYPE_ANNOTATION, pair(var("x"), con("Int"))); }},
        {"f (x :: Int)",
         [&] { return ap(f, pair(TAG_TYPE_ANNOTATION, pair(var("x"), con("Int")))); }},
    });
}

TEST_F(Printer, ListsTuplesComprehensionsAndRecords) {
    // A tuple constructor with too few arguments shows the gaps, as in (a,) and (,,). With one too
    // many, the full tuple is printed first and the extra argument is applied to it.
    expectAll({
        {"[1,2,3]", [] { return pair(TAG_LIST, list3(mkInt(1), mkInt(2), mkInt(3))); }},
        {"[]", [] { return pair(TAG_LIST, NIL); }},
        {"(a,b)", [] { return tuple2(var("a"), var("b")); }},
        {"(a,)", [] { return ap(mkTuple(2), var("a")); }},
        {"(,,)", [] { return Cell(mkTuple(3)); }},
        {"(a,b) c", [] { return ap(tuple2(var("a"), var("b")), var("c")); }},
        {"f ((a,b) c)", [] { return ap(var("f"), ap(tuple2(var("a"), var("b")), var("c"))); }},
        {"f (a,b)", [] { return ap(var("f"), tuple2(var("a"), var("b"))); }},
        {"[ x | x<-xs, p x, let {...} ]",
         [] {
             Cell quals = list3(pair(TAG_GENERATOR, pair(var("x"), var("xs"))),
                                pair(TAG_GUARD_QUALIFIER, ap(var("p"), var("x"))),
                                pair(TAG_LET_QUALIFIER, NIL));
             return pair(TAG_COMPREHENSION, pair(var("x"), quals));
         }},
        {"C{x, y = 1, z}",
         [] {
             // The three forms of a field: a bare variable prints as it is, a pair prints as y =
             // 1, and a pair of a variable with itself is shortened to z.
             Cell binds = list3(var("x"), ap(var("y"), mkInt(1)), ap(var("z"), var("z")));
             return pair(TAG_FIELD_CONSTRUCTION, pair(con("C"), binds));
         }},
        {"r{x = f y}",
         [] {
             Cell binds = list1(ap(var("x"), ap(var("f"), var("y"))));
             // An update has one more part than a construction, between the record and its fields.
             // It is NIL here and does not show in the text.
             return pair(TAG_FIELD_UPDATE, pair(var("r"), pair(NIL, binds)));
         }},
        {"(l=1, m=2)", [] { return ap2(label("l"), mkInt(1), ap2(label("m"), mkInt(2), nameNoRec)); }},
        {"(l=1, m=2 | r)",
         [] { return ap2(label("l"), mkInt(1), ap2(label("m"), mkInt(2), var("r"))); }},
    });
}

TEST_F(Printer, ARowLabelWithOneArgumentIsAnInternalError) {
    // A row label takes a value and the rest of the record, as the cases above give it. With the
    // value alone there is no rest to go on with.
    Cell e = ap(label("l"), mkInt(1));
    std::string shownText = errorFrom([&] { shown(e); });
    // The error left shown before lineOf could empty the buffer, so that is done here.
    StrInx = 0;
    EXPECT_TRUE(contains(shownText, "INTERNAL ERROR: putExt")) << shownText;
}

TEST_F(Printer, DictionaryArgumentsAreLeftOut) {
    // Dictionaries appear in two forms, both left out: a dictionary variable like this one, and an
    // application of a name whose number is NUMBER_DICTIONARY.
    Cell dictVar = pair(TAG_DICT_VAR, inventDictText());
    // Dictionaries are dropped before the arguments are counted, so + with a dictionary and two
    // operands still prints infix, and a lambda with nothing but dictionary parameters prints as
    // its body. An n + 3 pattern needs a dictionary as its first argument; with another expression
    // there it prints as ADDPAT.
    expectAll({
        {"5", [&] { return ap2(nameFromInt, dictVar, mkInt(5)); }},
        {"f", [&] { return ap(var("f"), dictVar); }},
        {"f x", [&] { return ap2(var("f"), ap(dictionary, var("d")), var("x")); }},
        {"a + b", [&] { return ap2(ap(op("+"), dictVar), var("a"), var("b")); }},
        {"\\x -> x", [&] { return lambda(list2(dictVar, var("x")), var("x")); }},
        {"x", [&] { return lambda(list1(dictVar), var("x")); }},
        {"n + 3", [&] { return ap2(pair(TAG_ADDPAT, 3), dictVar, var("n")); }},
        {"ADDPAT", [&] { return ap2(pair(TAG_ADDPAT, 3), var("n"), var("m")); }},
    });
}

TEST_F(Printer, StringsCharactersAndNumbers) {
    // The escape \& appears only where the next character would be read as part of the escape
    // before it: \128 followed by 5 would become \1285, and \SO followed by H would become \SOH.
    // \SO followed by X needs none. Some C++ literals are split because a hexadecimal escape would
    // take in the digit after it.
    expectAll({
        {"\"abc\"", [] { return str("abc"); }},
        {"\"a\\\"b\"", [] { return str("a\"b"); }},
        // Stored form: a backslash pair is one backslash, a backslash and '0' a NUL.
        {"\"a\\\\b\"", [] { return str("a\\\\b"); }},
        {"\"\\NUL1\"", [] { return str("\\01"); }},
        {"\"line\\n\"", [] { return str("line\n"); }},
        {"\"\\128\\&5\"", [] { return str("\x80" "5"); }},
        {"\"\\SO\\&H\"", [] { return str("\x0eH"); }},
        {"\"\\SOX\"", [] { return str("\x0eX"); }},
        {"\"\\DEL1\"", [] { return str("\x7f" "1"); }},
        {"\"\\n1\"", [] { return str("\n1"); }},
        {"'a'", [] { return mkChar('a'); }},
        {"'\\''", [] { return mkChar('\''); }},
        {"'\"'", [] { return mkChar('"'); }},
        {"'\\n'", [] { return mkChar('\n'); }},
        {"0", [] { return Cell(SPEC_BIG_ZERO); }},
        {"10007", [] { return integer(10007); }},
        {"123456789", [] { return integer(123456789); }},
        {"f (-10007)", [] { return ap(var("f"), integer(-10007)); }},
        {"-10007", [] { return integer(-10007); }},
        {"1.5", [] { return mkFloat(1.5); }},
        {"f (-2.0)", [] { return ap(var("f"), mkFloat(-2.0)); }},
    });
}

TEST_F(Printer, DeepNestingIsCutShort) {
    Cell e = var("x");
    // Sixteen lists around x are one too many: all their brackets are printed, but the innermost
    // element becomes dots.
    for (int i = 0; i < 16; i++) e = pair(TAG_LIST, list1(e));
    EXPECT_EQ(shown(e), std::string(16, '[') + "..." + std::string(16, ']'));
    // One list here and fourteen from the loop make fifteen, the deepest nesting that still shows
    // x.
    Cell shallow = pair(TAG_LIST, list1(var("x")));
    for (int i = 0; i < 14; i++) shallow = pair(TAG_LIST, list1(shallow));
    EXPECT_EQ(shown(shallow), std::string(15, '[') + "x" + std::string(15, ']'));
}

// ---------------------------------------------------------------- types

class TypePrinter : public Printer {
protected:
    std::string typeText(Cell t) {
        StrInx = 0;
        printType(stdstr, t);
        return lineOf();
    }
    // Reads typeArrow when called, so it has to run after SetUp has set that global.
    Cell arrow(Cell a, Cell b) { return ap2(typeArrow, a, b); }
    Cell listOf(Cell a) { return ap(typeList, a); }
    // The kinds of n type variables, all of kind *. For n = 2 the list is *, *, and for 0 it is
    // NIL.
    Cell stars(int n) {
        Cell ks = NIL;
        while (n-- > 0) ks = cons(SPEC_STAR, ks);
        return ks;
    }
    // The length of the kind list says how many variables are bound. The body refers to them by
    // offset, not by name.
    Cell forall(int n, Cell body) { return pair(TAG_FORALL, pair(stars(n), body)); }
};

TEST_F(TypePrinter, SchemesArrowsListsAndTuples) {
    // An offset prints as the letter at its remainder by 26, followed by its quotient when that is
    // not 0. Thus 0 is a, 26 is a1, 51 = 26 + 25 is z1, and 52 is a2.
    Cell a = mkOffset(0), b = mkOffset(1);
    Tycon boolT = newTycon(findText("Bool"));
    Tycon maybe = newTycon(findText("Maybe"));
    Class eq = newClass(findText("Eq"));
    std::vector<std::pair<const char*, std::function<Cell()>>> cases = {
        {"(a -> b) -> [a] -> [b]",
         [&] { return forall(2, arrow(arrow(a, b), arrow(listOf(a), listOf(b)))); }},
        {"Eq a => a -> a -> Bool",
         [&] {
             // A qualified type pairs its list of predicates with the type they apply to.
             Cell body = arrow(a, arrow(a, boolT));
             return forall(1, pair(TAG_QUALIFIED_TYPE, pair(list1(ap(eq, a)), body)));
         }},
        {"Maybe (a -> b)", [&] { return ap(maybe, arrow(a, b)); }},
        {"Maybe (Maybe a)", [&] { return ap(maybe, ap(maybe, a)); }},
        {"[Maybe a]", [&] { return listOf(ap(maybe, a)); }},
        {"(a,Bool)", [&] { return ap2(mkTuple(2), a, boolT); }},
        {"(,)", [] { return Cell(mkTuple(2)); }},
        {"(a->)", [&] { return ap(typeArrow, a); }},
        {"a1", [] { return Cell(mkOffset(26)); }},
        {"z1", [] { return Cell(mkOffset(51)); }},
        {"a2", [] { return Cell(mkOffset(52)); }},
        {"_5", [] { return mkInt(5); }},
        {"_t", [] { return var("t"); }},
        {"(bad type)", [] { return Cell(SPEC_WILDCARD); }},
        // A polymorphic field: the inner variable takes the letter after the outer one.
        {"(forall b. b -> a) -> a",
         [&] {
             // Offsets go on counting through nested quantifiers. The outer one binds offset 0, so
             // the variable of the inner one is offset 1 and prints as b. The outermost quantifier
             // is not written, but an inner one is.
             Cell inner = pair(TAG_RANK2, pair(mkInt(1), forall(1, arrow(b, a))));
             return forall(1, arrow(inner, a));
         }},
        {"forall b,c. (b,c)",
         [&] { return forall(1, pair(TAG_FORALL, pair(stars(2), ap2(mkTuple(2), b, mkOffset(2))))); }},
        {"(l::Bool, m::a | b)",
         [&] { return ap2(label("l"), boolT, ap2(label("m"), a, b)); }},
        {"(l::Bool)", [&] { return ap2(label("l"), boolT, typeNoRow); }},
        {"(Eq a => a) -> a",
         [&] { return arrow(pair(TAG_QUALIFIED_TYPE, pair(list1(ap(eq, a)), a)), a); }},
    };
    for (auto& c : cases) EXPECT_EQ(typeText(c.second()), c.first);
}

TEST_F(TypePrinter, ContextsAndPredicates) {
    Cell a = mkOffset(0), b = mkOffset(1);
    Class eq = newClass(findText("Eq"));
    Class show = newClass(findText("Show"));
    Class coll = newClass(findText("Coll"));
    // Like typeText, this empties the buffer, prints and takes the text. The printers differ in
    // what they accept: a list of predicates here, a single one in predText.
    auto contextText = [](Cell ps) {
        StrInx = 0;
        printContext(stdstr, ps);
        return lineOf();
    };
    auto predText = [](Cell p) {
        StrInx = 0;
        printPred(stdstr, p);
        return lineOf();
    };
    // The parentheses depend on the length of the list: an empty context is (), a single predicate
    // has none, and two are enclosed together.
    EXPECT_EQ(contextText(NIL), "()");
    EXPECT_EQ(contextText(list1(ap(eq, a))), "Eq a");
    EXPECT_EQ(contextText(list2(ap(eq, a), ap(show, a))), "(Eq a, Show a)");
    EXPECT_EQ(predText(ap2(coll, a, b)), "Coll a b");
    EXPECT_EQ(predText(ap(eq, ap(typeList, a))), "Eq [a]");
    // The head of a predicate may also be a constructor identifier instead of a class.
    EXPECT_EQ(predText(ap(con("Ord"), a)), "Ord a");
    // A label applied to a row is a lacks predicate, and prints with the row first and the label
    // after a backslash.
    EXPECT_EQ(predText(ap(label("x"), b)), "b\\x");
    // A cell that is no predicate gives a fixed text, not an error.
    EXPECT_EQ(predText(mkInt(3)), "<unknownPredicate>");
}

TEST_F(TypePrinter, Kinds) {
    auto kindText = [](Cell k) {
        StrInx = 0;
        printKind(stdstr, k);
        return lineOf();
    };
    auto kindsText = [](Cell ks) {
        StrInx = 0;
        printKinds(stdstr, ks);
        return lineOf();
    };
    // A function kind is a plain pair of argument and result, without the typeArrow that function
    // types are built from.
    Cell starStar = pair(SPEC_STAR, SPEC_STAR);
    EXPECT_EQ(kindText(SPEC_STAR), "*");
    EXPECT_EQ(kindText(SPEC_ROW), "row");
    // The arrow groups to the right, so a function kind needs parentheses only as an argument, as
    // the next case shows.
    EXPECT_EQ(kindText(pair(SPEC_STAR, starStar)), "* -> * -> *");
    EXPECT_EQ(kindText(pair(starStar, SPEC_STAR)), "(* -> *) -> *");
    // Offsets print as letters and Ints after an underscore, as they do in types.
    EXPECT_EQ(kindText(pair(mkOffset(1), mkInt(4))), "b -> _4");
    EXPECT_EQ(kindText(SPEC_WILDCARD), "(bad kind)");
    EXPECT_EQ(kindsText(NIL), "()");
    EXPECT_EQ(kindsText(list1(starStar)), "* -> *");
    // Several kinds are separated by commas inside one pair of parentheses, where a function kind
    // needs none of its own.
    EXPECT_EQ(kindsText(list2(SPEC_STAR, starStar)), "(*,* -> *)");
}

}  // namespace
