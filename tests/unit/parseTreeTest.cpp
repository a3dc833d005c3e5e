// Tests of parse-tree construction: infix resolution with unary minus, tuples, the checks, fixity declarations, token descriptions and the cell-stack mirror's steps.
#include <gtest/gtest.h>

#include <string>

#include "frontend/layout.h"
#include "frontend/tokens.h"
#include "tests/unit/parseSupport.h"

namespace {

// Checks the trees that the parser builds, the input it refuses and the helpers behind both,
// mostly through tables of source text and expected text. Lines and scripts go through the
// fixture, which returns a dumped tree or an error report. Other tests call makeTuple,
// checkPrecedence, describeToken or the stack functions directly, and so must arrange the globals
// these use, such as yychar, yylval and sp. The tests that change the parser's lookahead put it
// back, and tables of failing scripts reset the input between entries.
class ParseTree : public ParseTest {};

// ------------------------------------------------ infix resolution

TEST_F(ParseTree, OperatorChainsResolveByFixity) {
    // + - infixl 6, * infixl 7, ^ infixr 8, == infix 4, ++ : infixr 5, $ infixr 0, . infixr 9,
    // +++ infixr 6, <^> infix 6; <+> and `max` are undeclared (infix 9).
    const struct {
        const char* line;
        const char* tree;
    } cases[] = {
        {"a + b * c", "(+ a (* b c))"},
        {"a * b + c", "(+ (* a b) c)"},
        {"a - b - c", "(- (- a b) c)"},
        {"a ^ b ^ c", "(^ a (^ b c))"},
        {"a ++ b + c", "(++ a (+ b c))"},
        {"a : b : c ++ d", "(: a (: b (++ c d)))"},
        {"f $ g $ h . k $ x", "($ f ($ g ($ (. h k) x)))"},
        {"a == b + c * d ^ e", "(== a (+ b (* c (^ d e))))"},
        {"a `op` b", "(op a b)"},
        {"a <+> b", "(<+> a b)"},
        {"- a + b", "(+ (%negate a) b)"},
        {"- a * b", "(%negate (* a b))"},
        {"- a == b", "(== (%negate a) b)"},
        {"- a ^ b", "(%negate (^ a b))"},
        {"- a <+> b", "(%negate (<+> a b))"},
        {"- 5 + b", "(+ -5 b)"},
        {"- 5 * b", "(%negate (* 5 b))"},
        {"a * - 5", "(* a -5)"},
        {"a * - b + c", "(+ (* a (%negate b)) c)"},
        {"a + - b * c", "(+ a (%negate (* b c)))"},
        {"a - - b", "(- a (%negate b))"},
        {"- 1.5", "-1.5"},
        {"- x", "(%negate x)"},
        {"- (- x)", "(%negate (%negate x))"},
        {"f x + g y", "(+ (f x) (g y))"},
        {"\\x -> x + 1", "(\\ [x] (+ x 1))"},
        {"a + \\x -> x", "(+ a (\\ [x] x))"},
        {"a + if b then c else d + e", "(+ a (if b c (+ d e)))"},
    };
    for (const auto& c : cases) EXPECT_EQ(expr(c.line), c.tree) << c.line;
}

// A chain is ambiguous when neighbouring operators have equal precedence and do not both associate
// the same way to the left or to the right. So +++ (infixr 6) clashes with + (infixl 6) in either
// order, and a non-associative operator clashes with itself. Unary minus, at infixl 6, clashes
// with +++ and <^> but not with +.
TEST_F(ParseTree, AmbiguousChainsAreErrors) {
    const struct {
        const char* line;
        const char* message;
    } cases[] = {
        {"a == b == c", "Ambiguous use of operator \"==\" with \"==\""},
        {"a +++ b + c", "Ambiguous use of operator \"+++\" with \"+\""},
        {"a + b +++ c", "Ambiguous use of operator \"+\" with \"+++\""},
        {"a <+> b <+> c", "Ambiguous use of operator \"<+>\" with \"<+>\""},
        {"a `max` b `max` c", "Ambiguous use of operator \"max\" with \"max\""},
        {"a <^> b <^> c", "Ambiguous use of operator \"<^>\" with \"<^>\""},
        {"- a +++ b", "Ambiguous use of unary minus with \"+++\""},
        {"- a <^> b", "Ambiguous use of unary minus with \"<^>\""},
    };
    for (const auto& c : cases) EXPECT_EQ(lineError(c.line), errorLine(c.message)) << c.line;
}

TEST_F(ParseTree, NegatedLiteralsFoldWithoutWrapping) {
    // The literal is read as a positive number and negated afterwards, so the largest int is the
    // extreme case for folding.
    EXPECT_EQ(expr("- " + std::to_string(model::maxInt)), std::to_string(-model::maxInt));
    EXPECT_EQ(expr("- 0"), "0");
    EXPECT_EQ(expr("(- 7)"), "-7");
}

// ------------------------------------------------ tuples

TEST_F(ParseTree, TuplesUpToTheWidestConstructor) {
    // Builds a tuple of n components: 3 gives "(x, x, x)".
    auto components = [](int n) {
        std::string s = "(x";
        for (int i = 1; i < n; i++) s += ", x";
        return s + ")";
    };
    // Counts commas, not components: n commas name the constructor of n + 1 components, so
    // commas(widest) is already one too wide.
    auto commas = [](int n) { return "(" + std::string(static_cast<std::size_t>(n), ',') + ")"; };
    const int widest = model::maxTupleComponents;
    const std::string tooWide = errorLine("Tuple with more than " + std::to_string(widest) + " components");

    parseLine(components(widest));
    // The head is compared before argCount is read, because getHead counts the arguments while it
    // walks down the applications.
    EXPECT_EQ(getHead(inputExpr), mkTuple(widest));
    EXPECT_EQ(argCount, widest);
    EXPECT_EQ(lineError(components(widest + 1)), tooWide);

    parseLine(commas(widest - 1));
    EXPECT_EQ(inputExpr, mkTuple(widest));
    EXPECT_EQ(lineError(commas(widest)), tooWide);

    // The type is left without its closing bracket, so that the same prefix serves both the widest
    // tuple, Int and widest - 1 times a, and the one with a component too many.
    std::string typeOf = "x :: (Int";
    for (int i = 1; i < widest; i++) typeOf += ", a";
    parseLine(typeOf + ")");
    // The parsed line is an annotation, a tagged pair of expression and type, so snd(snd(...))
    // reaches the type.
    EXPECT_EQ(getHead(snd(snd(inputExpr))), mkTuple(widest)) << "the annotation's tuple type";
    EXPECT_EQ(lineError(typeOf + ", a)"), tooWide);
    EXPECT_EQ(lineError("x :: " + commas(widest) + " a"), tooWide);
}

TEST_F(ParseTree, MakeTupleReusesTheListCells) {
    // The list holds the components last first, the order in which makeTuple expects them.
    Cell three = cons(mkInt(3), cons(mkInt(2), cons(mkInt(1), NIL)));
    // Being on the stack keeps the list reachable for the collector during the test; the drop at
    // the end balances it.
    push(three);
    // The cells are noted beforehand because makeTuple overwrites the links between them.
    Cell cells[3] = {three, snd(three), snd(snd(three))};
    Cell t = makeTuple(three);
    // The cell that held 3 becomes the outermost application, the one with 2 its function part,
    // and the one with 1 the innermost, applied to (,,). The list's three cells are thus enough
    // for the tuple's three applications.
    EXPECT_EQ(t, cells[0]);
    EXPECT_EQ(dump(t), "((,,) 1 2 3)");
    EXPECT_EQ(fst(t), cells[1]);
    EXPECT_EQ(fst(fst(t)), cells[2]);
    drop();
}

// ------------------------------------------------ the checks

TEST_F(ParseTree, DoBlockEndsInAnExpression) {
    // The last statement is taken out of the list and becomes the result, which is why d stands
    // after the brackets and a block of one expression has an empty list.
    EXPECT_EQ(expr("do { a; b <- c; d }"), "(do [(exp a), (<- b c)] d)");
    EXPECT_EQ(expr("do { a }"), "(do [] a)");
    // These end in a generator, a let and a guard, none of which can supply the value of the
    // block.
    const char* bad[] = {"do { a <- b }", "do { a; let b = c }", "do { a; if b }"};
    for (const char* line : bad)
        EXPECT_EQ(lineError(line), errorLine("Last generator in do {...} must be an expression")) << line;
}

TEST_F(ParseTree, TypeLeftHandSides) {
    // Repeated variables are static analysis's to find.
    EXPECT_EQ(script("data T a a = A\n"), "[]");
    EXPECT_EQ(tycons(), "data (T a a) = [A] deriving []");
    // The type's name may be followed by plain variables only: a constructor, a list type and an
    // application are each refused, also when a good variable comes first, as in T a Int.
    const char* bad[] = {"data T Int = A\n", "data T [a] = A\n", "newtype N (a b) = N Int\n", "data T a Int\n"};
    for (const char* text : bad) {
        // The script before this one stopped in the middle of a parse, so the input is reset to
        // start the next from a clean state.
        input(CTRL_RESET);
        EXPECT_TRUE(contains(scriptError(text), "Illegal left hand side in type definition")) << text;
    }
}

TEST_F(ParseTree, ClassExpressions) {
    EXPECT_EQ(script("class (Eq a, r\\x) => Coll a\n"), "[]");
    // The constraint r\x comes out as the label x applied to the row r, hence (#x r).
    EXPECT_EQ(dumpHeaded(classDefns), "[(Eq a), (#x r)] => (Coll a) where []");
    const struct {
        const char* text;
        const char* message;
    } bad[] = {
        {"class Int => Coll a\n", "Syntax error in class expression (unexpected `=>')"},
        {"class C\n", "Syntax error in class expression (unexpected token)"},
        {"instance C\n", "Syntax error in class expression (unexpected token)"},
        {"class (C, D a) => E a\n", "Syntax error in class expression (unexpected token)"},
    };
    for (const auto& c : bad) {
        input(CTRL_RESET);
        // The second scriptError belongs to the failure message, and gtest evaluates that only
        // when the check fails, so a passing entry is parsed once.
        EXPECT_TRUE(contains(scriptError(c.text), c.message)) << c.text << scriptError(c.text);
    }
}

// ------------------------------------------------ fixities

TEST_F(ParseTree, FixityDeclarations) {
    EXPECT_EQ(script("infixl +|, -|\ninfixr 0 `seq`\ninfix 4 ~=\nf = 1\n"), "[(f (= 1))]");
    EXPECT_EQ(syntaxOf(findText("+|")), ASSOC_LEFT | 9) << "no precedence: 9";
    EXPECT_EQ(syntaxOf(findText("-|")), ASSOC_LEFT | 9);
    EXPECT_EQ(syntaxOf(findText("seq")), ASSOC_RIGHT | 0);
    EXPECT_EQ(syntaxOf(findText("~=")), ASSOC_NONE | 4);
    // Declarations are listed last first, but the operators within one declaration keep their
    // written order, so +| still precedes -|.
    EXPECT_EQ(dumpList(opDefns, dump), "[~=, seq, +|, -|]");
    input(CTRL_RESET);
    // The operator ~~ gets infix 4 from the first line, so the second line's infixl 3 contradicts
    // it. The fixity given to ! before the error remains and is checked next.
    EXPECT_TRUE(contains(scriptError("infix 4 !, ~~\ninfixl 3 ~~\nf = 1\n"),
                         "Attempt to redefine syntax of operator \"~~\""));
    EXPECT_EQ(syntaxOf(findText("!")), ASSOC_NONE | 4) << "a reserved symbol is an operator too";
    input(CTRL_RESET);
    EXPECT_TRUE(contains(scriptError("infixl 6 +|+\n"), "Syntax error in input (unexpected token)"))
        << "fixity declarations alone make no module body";
}

TEST_F(ParseTree, PrecedenceMustBeASmallInt) {
    const char* bad[] = {"infixl 10 +|\n", "infixr 1.5 +|\n", "infix 1000 +|\n"};
    for (const char* text : bad) {
        input(CTRL_RESET);
        EXPECT_TRUE(contains(scriptError(text), "Precedence value must be an integer in the range [0..9]")) << text;
    }
    // This compares cells, not numbers, so it relies on mkInt giving equal cells for equal small
    // ints. Both ends of the range are let through unchanged.
    EXPECT_EQ(checkPrecedence(mkInt(0)), mkInt(0));
    EXPECT_EQ(checkPrecedence(mkInt(9)), mkInt(9));
}

TEST_F(ParseTree, DefaultSyntaxOfSymbolsOnly) {
    const struct {
        const char* text;
        int fixity;
    } cases[] = {
        {"+", DEFAULT_OP_SYNTAX}, {"<+>", DEFAULT_OP_SYNTAX}, {":+", DEFAULT_OP_SYNTAX},
        {"\xd7", DEFAULT_OP_SYNTAX}, {"max", 0}, {"Just", 0}, {"_x", 0}, {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(defaultSyntax(findText(c.text)), c.fixity) << c.text;
    EXPECT_EQ(defaultSyntax(inventText()), 0);
}

// ------------------------------------------------ token descriptions

TEST_F(ParseTree, TokensAreDescribedForTheMessages) {
    // describeToken takes no arguments and reads yychar and yylval, so both are saved here and
    // restored after the loop.
    const Cell saved = yylval;
    const struct {
        int token;
        Cell value;
        const char* description;
    } cases[] = {
        {0, NIL, "end of input"},
        {'(', NIL, "`('"},
        {'|', NIL, "`|'"},
        {'_', NIL, "`_'"},
        {',', NIL, "comma"},
        {'\\', NIL, "backslash (lambda)"},
        {'`', NIL, "backquote"},
        {'~', NIL, "tilde"},
        {'{', NIL, "token"},
        {'}', NIL, "token"},
        {TK_DO, NIL, "token"},
        {TK_REPEAT, NIL, "token"},
        {-2, NIL, "token"},
        {TK_CASE, NIL, "keyword \"case\""},
        {TK_INFIXR, NIL, "keyword \"infixr\""},
        {TK_FORALL, NIL, "keyword \"forall\""},
        {TK_IMPORT, NIL, "keyword \"import\""},
        {TK_HIDING, NIL, "symbol \"hiding\""},
        {TK_AS, NIL, "symbol \"as\""},
        {TK_VARID, pair(TAG_VARID, findText("foo")), "symbol \"foo\""},
        {TK_CONOP, pair(TAG_CONOP, findText(":+")), "symbol \":+\""},
        {TK_NUMLIT, mkInt(1), "numeric literal"},
        {TK_CHARLIT, mkChar('c'), "character literal"},
        {TK_STRINGLIT, NIL, "string literal"},
        {TK_SELECTOR, pair(TAG_LABEL_SELECTOR, mkExt(findText("name"))), "selector \"#name\""},
        {TK_COLONCOLON, NIL, "`::'"},
        {TK_DOTDOT, NIL, "`..'"},
        {TK_LARROW, NIL, "`<-'"},
        {TK_RARROW, NIL, "`->'"},
        {TK_IMPLIES, NIL, "`=>'"},
    };
    const int savedChar = yychar;
    for (const auto& c : cases) {
        // A value is given only where the description may need one, as for the name in symbol
        // "foo"; keywords and punctuation are described from the token number. The -2 is Bison's
        // mark for having no lookahead.
        yychar = c.token;
        yylval = c.value;
        EXPECT_STREQ(describeToken(), c.description) << c.token;
    }
    yychar = savedChar;
    yylval = saved;
}

TEST_F(ParseTree, LongestSymbolIsDescribedWhole) {
    // The longest name a token may have must appear uncut, together with the words and quotes
    // around it.
    std::string name(MAX_TOKEN_LEN, 'v');
    EXPECT_EQ(lineError("(+ f " + name + ")"),
              errorLine("Syntax error in expression (unexpected symbol \"" + name + "\")"));
}

// ------------------------------------------------ the cell-stack mirror's steps

TEST_F(ParseTree, ParseValuesKeepTheLookaheadOnTop) {
    // The stack holds a cell for each grammar value, plus one on top for the lookahead token if
    // one has been read. Reducing must replace the entries below that one.
    const int savedChar = yychar;
    const struct {
        bool lookahead;
        int n;
        const char* after;
    } cases[] = {
        {false, 0, "1 2 3 4 V"}, {false, 2, "1 2 V"}, {false, 4, "V"},
        {true, 0, "1 2 3 V 4"},  {true, 3, "V 4"},
    };
    for (const auto& c : cases) {
        // Setting sp to -1 empties the stack, so every case starts from the same four entries.
        sp = -1;
        for (int i = 1; i <= 4; i++) push(mkInt(i));
        yychar = c.lookahead ? TK_VARID : -2;
        // The number 100 marks the new value, shown as V. With a lookahead and n = 3, entry 4 is
        // set aside, 1 2 3 give way to V, and 4 returns on top: "V 4". With n = 0 nothing is
        // removed and V slips in beneath the 4.
        keepParseValue(c.n, mkInt(100));
        std::string shown;
        for (int i = 0; i <= sp; i++) shown += (i ? " " : "") + (intOf(cellStack[i]) == 100 ? std::string("V") : std::to_string(intOf(cellStack[i])));
        EXPECT_EQ(shown, c.after) << c.n;
    }
    sp = -1;
    for (int i = 1; i <= 4; i++) push(mkInt(i));
    yychar = TK_VARID;
    // Of 1 2 3 4 the 4 belongs to the lookahead, so the two values dropped are 2 and 3, leaving 1
    // 4.
    dropParseValues(2);
    EXPECT_EQ(sp, 1);
    EXPECT_EQ(intOf(cellStack[0]), 1);
    EXPECT_EQ(intOf(cellStack[1]), 4) << "the lookahead's entry stays on top";
    // With false the entry beneath the lookahead's goes, here the 1; with true it is the
    // lookahead's own, which empties the stack.
    dropParseEntry(false);
    EXPECT_EQ(sp, 0);
    EXPECT_EQ(intOf(cellStack[0]), 4);
    dropParseEntry(true);
    EXPECT_EQ(sp, -1);
    yychar = savedChar;
}

}  // namespace
