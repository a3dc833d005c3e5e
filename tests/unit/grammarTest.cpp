// Tests of the grammar and its driver: every construct of scripts and expressions, the layout's error rules, syntax errors and the cell-stack mirror.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "frontend/tokens.h"
#include "grammar.h"
#include "tests/unit/parseSupport.h"

namespace {

// Runs source text through the parser and compares what it leaves behind, written out as text,
// with expected strings. A typed line leaves its tree in inputExpr, while a script leaves its
// parts in shared lists such as valDefns, classDefns and scriptImports, which are read after the
// parse and are not returned by it. Lists such as valDefns grow at the front, so the last
// declaration comes first, and tests either reverse them or expect that order. Since these results
// are shared state, the tables of scripts and of errors reset the input before each case. Two
// tests send trees back through the expression and type printers, and further ones check line
// cells, error texts, stack depth and token codes.
class Grammar : public ParseTest {
protected:
    static std::string fixture(const char* name) {
        // Binary mode keeps the bytes of the file as they are, with no line-end translation on
        // platforms that do one. The directory comes from the build through KOLU_SOURCE_DIR, so
        // the tests don't depend on the working directory.
        std::ifstream in(std::string(KOLU_SOURCE_DIR "/tests/fixtures/parse/") + name, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    // The value declarations in source order, one written-out declaration each.
    static std::vector<std::string> declsInOrder() {
        std::vector<std::string> out;
        // valDefns holds the last declaration first, so putting each one at the front of the
        // vector restores source order: g, f in the list becomes f, g.
        for (Cell l = valDefns; l != NIL; l = snd(l)) out.insert(out.begin(), dumpDecl(fst(l)));
        return out;
    }
};

// ------------------------------------------------ the driver

TEST_F(Grammar, GeneratedTokenCodesAreTheReadersCodes) {
    // Two sets of constants name the same tokens, one from the generated parser and one used by
    // the reader. A token passes between them as a bare number, so a code that differed would make
    // the grammar see a different token.
    const struct {
        int generated, reader;
    } codes[] = {
        {BISON_TK_EXPR, TK_EXPR},           {BISON_TK_SCRIPT, TK_SCRIPT},   {BISON_TK_CASE, TK_CASE},
        {BISON_TK_OF, TK_OF},               {BISON_TK_DATA, TK_DATA},       {BISON_TK_TYPE, TK_TYPE},
        {BISON_TK_IF, TK_IF},               {BISON_TK_THEN, TK_THEN},       {BISON_TK_ELSE, TK_ELSE},
        {BISON_TK_WHERE, TK_WHERE},         {BISON_TK_LET, TK_LET},         {BISON_TK_IN, TK_IN},
        {BISON_TK_INFIX, TK_INFIX},         {BISON_TK_INFIXL, TK_INFIXL},   {BISON_TK_INFIXR, TK_INFIXR},
        {BISON_TK_PRIMITIVE, TK_PRIMITIVE}, {BISON_TK_NEWTYPE, TK_NEWTYPE}, {BISON_TK_DEFAULT, TK_DEFAULT},
        {BISON_TK_DERIVING, TK_DERIVING},   {BISON_TK_DO, TK_DO},           {BISON_TK_CLASS, TK_CLASS},
        {BISON_TK_INSTANCE, TK_INSTANCE},   {BISON_TK_REPEAT, TK_REPEAT},   {BISON_TK_FORALL, TK_FORALL},
        {BISON_TK_VAROP, TK_VAROP},         {BISON_TK_VARID, TK_VARID},     {BISON_TK_NUMLIT, TK_NUMLIT},
        {BISON_TK_CHARLIT, TK_CHARLIT},     {BISON_TK_STRINGLIT, TK_STRINGLIT}, {BISON_TK_CONOP, TK_CONOP},
        {BISON_TK_CONID, TK_CONID},         {BISON_TK_SELECTOR, TK_SELECTOR}, {BISON_TK_COLONCOLON, TK_COLONCOLON},
        {BISON_TK_DOTDOT, TK_DOTDOT},       {BISON_TK_LARROW, TK_LARROW},   {BISON_TK_RARROW, TK_RARROW},
        {BISON_TK_IMPLIES, TK_IMPLIES},     {BISON_TK_MODULE, TK_MODULE},   {BISON_TK_IMPORT, TK_IMPORT},
        {BISON_TK_HIDING, TK_HIDING},       {BISON_TK_QUALIFIED, TK_QUALIFIED}, {BISON_TK_AS, TK_AS},
        {BISON_YYerror, 256},               {BISON_YYEOF, 0},
    };
    // The last two rows compare with plain numbers: 256 is Bison's code for the error token and 0
    // its code for end of input.
    for (const auto& c : codes) EXPECT_EQ(c.generated, c.reader);
    // The table has 42 token rows plus the two for error and end of input, so 44 - 2 must equal
    // the span from TK_EXPR to TK_AS. This relies on the codes being consecutive with those two at
    // the ends; a token added between them without a row here fails the count.
    EXPECT_EQ(TK_AS - TK_EXPR + 1, static_cast<int>(std::size(codes)) - 2) << "every reader code is checked";
}

TEST_F(Grammar, DeepNestingOverflowsTheParserStacks) {
    // n nested parentheses need n + 4 states at the innermost one (the first state, the
    // start token, the parentheses, the operand and its closing parenthesis); 150 fit.
    auto nested = [](int n) { return std::string(n, '(') + "x" + std::string(n, ')'); };
    // 146 parentheses need 146 + 4 = 150 states, which exactly fills the stack. The parentheses
    // leave no cell of their own, so the tree is just x.
    EXPECT_EQ(expr(nested(146)), "x");
    // One more level needs 151 states, the first depth that fails. Together with the line above
    // this pins the limit from both sides, so changing the stack size or the grammar's nesting
    // states means working out these depths again.
    EXPECT_EQ(lineError(nested(147)), errorLine("Parser overflow"));
    EXPECT_EQ(lineError(nested(150)), errorLine("Parser overflow"));
}

// ------------------------------------------------ expressions

TEST_F(Grammar, ExpressionsBuildTheirTrees) {
    // Several forms have no node of their own and come out as ordinary applications: a right
    // section (+ x) becomes flip applied to + and x, and a range becomes a call of one of the
    // enumFrom family. (- x) is a negation, not a section. Bindings are listed last first, so let
    // { x = 1; y = 2; } gives y before x, whereas case alternatives, guards and do steps keep
    // source order. A record nests one field per level, (x = 1, y = 2) ending in EmptyRec, and an
    // empty let leaves just its body.
    const struct {
        const char* line;
        const char* tree;
    } cases[] = {
        {"f x y", "(f x y)"},
        {"a + b * c", "(+ a (* b c))"},
        {"(x +)", "(+ x)"},
        {"(+ x)", "(%flip + x)"},
        {"(`div` 2)", "(%flip div 2)"},
        {"(- x)", "(%negate x)"},
        {"(a +) . (+ b)", "(. (+ a) (%flip + b))"},
        {"(1, 2, 3)", "((,,) 1 2 3)"},
        {"(,,)", "(,,)"},
        {"()", "%()"},
        {"[]", "%[]"},
        {"[1, 2]", "[1, 2]"},
        {"[x]", "[x]"},
        {"[1 ..]", "(%enumFrom 1)"},
        {"[1, 3 ..]", "(%enumFromThen 1 3)"},
        {"[1 .. 9]", "(%enumFromTo 1 9)"},
        {"[1, 3 .. 9]", "(%enumFromThenTo 1 3 9)"},
        {"[x | x <- xs, even x, let y = x]", "[x | [(<- x xs), (guard (even x)), (let [(y (= x))])]]"},
        {"\\x y -> x", "(\\ [x, y] x)"},
        {"\\x -> x + 1 :: Int", "(\\ [x] (:: (+ x 1) Int))"},
        {"let x = 1 in x", "(let [(x (= 1))] x)"},
        {"let {} in x", "x"},
        {"let { x = 1; y = 2; } in x", "(let [(y (= 2)), (x (= 1))] x)"},
        {"if a then b else c", "(if a b c)"},
        {"if a then b else c + d", "(if a b (+ c d))"},
        {"case x of { 1 -> a; _ | g -> b | h -> c }", "(case x [(1 -> (= a)), (_ -> (| (g = b) (h = c)))])"},
        {"case x of y -> z where z = y", "(case x [(y -> (where [(z (= y))] (= z)))])"},
        {"do { x <- f; g x }", "(do [(<- x f)] (g x))"},
        {"do x <- f; let { y = x }; if y; g y", "(do [(<- x f), (let [(y (= x))]), (guard y)] (g y))"},
        {"do { f :: IO (); g }", "(do [(exp (:: f (IO %())))] g)"},
        {"(x = 1, y = 2)", "(#x 1 (#y 2 %EmptyRec))"},
        {"(x = 1 | r)", "(#x 1 r)"},
        {"#x r", "((select #x) r)"},
        {"C {a = 1, b}", "(C {[a=1, b]})"},
        {"C {}", "(C {[]})"},
        {"r {a = 2}", "(r {[a=2]})"},
        {"x@(Just y)", "x@(Just y)"},
        {"~x", "~x"},
        {"_", "_"},
        {"(:+)", ":+"},
        {"(.) f", "(. f)"},
        {"(!) a", "(! a)"},
        {"(-) 1", "(- 1)"},
        {"x :: Int", "(:: x Int)"},
        {"f :: Eq a => a -> Bool", "(:: f (=> [(Eq a)] (%(->) a Bool)))"},
        {"f :: [a] -> (a, b) -> ()", "(:: f (%(->) (%[] a) (%(->) ((,) a b) %())))"},
        {"f :: (->) a", "(:: f (%(->) a))"},
        {"f :: [] Int", "(:: f (%[] Int))"},
        {"f :: (,) a b", "(:: f ((,) a b))"},
        {"f :: r\\x => (x :: Int, y :: a | r) -> Int", "(:: f (=> [(#x r)] (%(->) (#x Int (#y a r)) Int)))"},
        {"'c'", "'c'"},
        {"\"str\"", "\"str\""},
        {"1.5", "1.5"},
        {"x + y where x = 1", "(let [(x (= 1))] (+ x y))"},
        {"hiding qualified as", "(hiding qualified as)"},
    };
    // The source line is the failure message, since a tree alone doesn't tell which row of the
    // table broke.
    for (const auto& c : cases) EXPECT_EQ(expr(c.line), c.tree) << c.line;
}

TEST_F(Grammar, ExpressionsPrintBackInSourceSyntax) {
    // The expression printer reads the parser's trees; the fixities tell it where
    // parentheses go, so a resolved chain prints as it was written.
    const struct {
        // The printed text isn't always the typed text, because the tree no longer holds the
        // sugar: [1 ..] returns as enumFrom 1, (+ x) as flip (+) x, and blocks are shortened to
        // {...}. Minus shows how far negation reaches: - a * b negates the whole product, while -
        // 5 + b negates just the literal, which is folded to -5 and printed in parentheses as an
        // operand.
        const char* line;
        const char* printed;
    } cases[] = {
        {"f x y", "f x y"},
        {"f (g x)", "f (g x)"},
        {"a + b * c", "a + b * c"},
        {"(a + b) * c", "(a + b) * c"},
        {"a - b - c", "a - b - c"},
        {"a - (b - c)", "a - (b - c)"},
        {"a : b : c", "a : b : c"},
        {"f . g $ x", "f . g $ x"},
        {"a `div` b", "div a b"},
        {"(x +)", "(x +)"},
        {"(+ x)", "flip (+) x"},
        {"(- x)", "negate x"},
        {"- 5 + b", "(-5) + b"},
        {"- a * b", "negate (a * b)"},
        {"(1, 2, 3)", "(1,2,3)"},
        {"(,,)", "(,,)"},
        {"()", "()"},
        {"[]", "[]"},
        {"[1, 2]", "[1,2]"},
        {"[(1, 'x')]", "[(1,'x')]"},
        {"[1 ..]", "enumFrom 1"},
        {"[1, 3 .. 9]", "enumFromThenTo 1 3 9"},
        {"[x | x <- xs, even x]", "[ x | x<-xs, even x ]"},
        {"\\x y -> x", "\\x y -> x"},
        {"\\x -> x + 1 :: Int", "\\x -> x + 1 :: Int"},
        {"if a then b else c", "if a then b else c"},
        {"let x = 1 in x", "let {...} in x"},
        {"case x of { 1 -> a }", "case x of {...}"},
        {"do { x <- f; g x }", "do {...}"},
        {"(x = 1, y = 2)", "(x=1, y=2)"},
        {"(x = 1 | r)", "(x=1 | r)"},
        {"#x", "#x"},
        {"C {a = 1, b}", "C{a = 1, b}"},
        {"r {a = 2}", "r{a = 2}"},
        {"x@(Just y)", "x@(Just y)"},
        {"~x", "~x"},
        {"x :: Int", "x :: Int"},
        {"'c'", "'c'"},
        {"\"a\\nb\"", "\"a\\nb\""},
        {"1.5", "1.5"},
    };
    for (const auto& c : cases) {
        parseLine(c.line);
        // The result is dropped on purpose: reading the console text also empties it, so the next
        // read holds nothing but the output of printExp.
        consoleText();
        printExp(stdout, inputExpr);
        EXPECT_EQ(consoleText(), c.printed) << c.line;
    }
}

// ------------------------------------------------ scripts

TEST_F(Grammar, EveryConstructOfTheFixtureScript) {
    // One parse fills each list checked below, so the expectations in this test all depend on the
    // same fixture file and a change there can touch several of them.
    parseText(fixture("allConstructs.hs"));
    // A right side is tagged by its shape: = for a plain one, | for a list of guarded ones, and
    // where around either. Inside where the bindings are last first, which is why w comes before z
    // for f, but the guards stay in source order because they are tried in that order. An infix
    // definition is headed by its operator, as in (<+> a b), just like a prefix one.
    const std::vector<std::string> decls = {
        "(:: [f] (=> [(Eq a), (Show b)] (%(->) a (%(->) b (%[] ((,) a b))))))",
        "((f x y) (where [(w (= 2)), (:: [w] Int), (z (= 1))] (| ((== x x) = [((,) x y)]) (otherwise = %[]))))",
        "(g (= (\\ [x, (Just y), ~((,) a b), z@[_]] (case x [(0 -> (= y)), (n -> (where [(q (= 3))] (| ((> n 0) = a) "
        "(otherwise = b)))), (_ -> (= z))]))))",
        "((h xs) (= (do [(<- x xs), (let [(y (= (+ x 1)))]), (guard (> y 0))] (return ((,) x y)))))",
        "(seqs (= ((,,,,) (%enumFrom 1) (%enumFromThen 1 3) (%enumFromTo 1 9) (%enumFromThenTo 1 3 9) "
        "[(* x y) | [(<- x [1, 2]), (let [(y (= x))]), (guard (odd y))]])))",
        "(sections (= ((,,,,,,,,) (%flip + 1) (+ 1) (%flip div 2) (div 2) -1 (subtract 1) (%flip : %[]) ((,) 1 2) "
        "(,,))))",
        "(negation (= ((,,,) (+ (%negate x) y) (* a (%negate b)) -5 (- x (%negate y)))))",
        "(records (= ((,,,,) (#a 1 (#b 'c' %EmptyRec)) (#a 1 r) ((select #a) (#a 2 %EmptyRec)) "
        "(R {[field1=1, field2]}) (r {[field1=3]}))))",
        "(annotated (= ((,,) (:: x Int) (\\ [y] (:: y Bool)) (:: + (=> [(Num a)] (%(->) a (%(->) a a)))))))",
        "(strings (= ((,,,,) \"string\" 'c' 1.5 42 \"\")))",
        "(local (= (let [(b (= 2)), (a (= 1))] (+ a b))))",
        "(cond (= (if a b c)))",
        "((<+> a b) (= (plus a b)))",
        "((=== (::: x xs) ys) (= True))",
        "(infixOps (= (=== (::: a (::: b c)) d)))",
    };
    // Whole vectors are compared, so a missing, extra or misplaced declaration fails as well as a
    // wrong tree.
    EXPECT_EQ(declsInOrder(), decls);
    // A context stands before the constructor list, and a type without constructors has an empty
    // list, as Void does. Strict fields carry a ! and fields declared together share one type, as
    // field1 and field2 do. The restricted synonym also keeps its in list, where an entry may be a
    // signature, as for unOpaque, or a bare name, as for mkOpaque.
    EXPECT_EQ(tycons(),
              "data (T a) = [(A a), (B !Int (Maybe a)), (::: a (T a)), (:+ !Int a), (R {[([field1, field2] :: Int), "
              "([poly] :: (forall [b] (%(->) b b)))]})] deriving [Eq, Show]; "
              "data (Set a) = [(Eq a)] => [(Set (%[] a))] deriving [Show]; "
              "data Void = [] deriving []; "
              "data (Empty a) = [(Eq a), (Show a)] => [] deriving []; "
              "newtype N = [(N Int)] deriving []; "
              "newtype (W a) = [(Ord a)] => [(W (forall [b] (%(->) b a)))] deriving []; "
              "data Rank2 = [(Rank2 (forall [s] (%(->) (%[] s) Int)) !Int)] deriving []; "
              "type (Pair a) = ((,) a a); "
              "type Fun = (%(->) Int (%(->) Bool Char)); "
              "type (Row r) = (#x Int (#y Bool r)); "
              "type Closed = (#x Int %EmptyRow); "
              "restricted Opaque = (%[] Int) in [(:: [unOpaque] (%(->) Opaque (%[] Int))), mkOpaque]");
    // Each class reads as context, head and members. The names within one signature are last first
    // too, like the members themselves. The predicate (#x r) is the tree of a constraint written
    // r\x, which says that row r has no field x.
    EXPECT_EQ(dumpHeaded(classDefns),
              "[(Eq a)] => (Container f a) where [((notMember x c) (= (not (member x c)))), "
              "(:: [notMember, member] (%(->) a (%(->) (f a) Bool))), (:: [insert] (%(->) a (%(->) (f a) (f a)))), "
              "(:: [empty] (f a))]; "
              "[(Show a), (#x r)] => (Labelled a r) where []");
    // An instance without a context still has one in its tree, the empty list, so both instances
    // have the same shape.
    EXPECT_EQ(dumpHeaded(instDefns),
              "[] => (Container %[] Int) where [(insert (= :)), (empty (= %[]))]; [(Eq a)] => (Eq (T a)) where []");
    // 44 here and 46 below are rows of the fixture file, so adding or removing lines above those
    // declarations in it means updating these numbers.
    EXPECT_EQ(defaultLine, 44);
    EXPECT_EQ(dumpList(defaultDefns, dump), "[Integer, Double]");
    // An entry is (line, (names, type)), so the lambda skips the line and writes the two remaining
    // parts. A name is either bare, like primMinus, or paired with a string, like primPlus with
    // "primPlusInt".
    EXPECT_EQ(dumpList(primDefns, [](Cell p) { return dumpList(fst(snd(p)), dump) + " :: " + dump(snd(snd(p))); }),
              "[[(! \"primIndex\")] :: (%(->) (%[] a) (%(->) Int a)), "
              "[primMinus, (primPlus \"primPlusInt\")] :: (%(->) Int (%(->) Int Int))]");
    EXPECT_EQ(intOf(fst(fst(primDefns))), 46) << "a primitive declaration keeps its line cell";
    // Imports are last first, so Prelude at the end was the first one written. A quoted file name
    // stays a string and is not turned into a name.
    EXPECT_EQ(dumpList(scriptImports, dump), "[\"Quoted.hs\", Hidden, Other, List, Prelude]");
    EXPECT_EQ(dumpList(opDefns, dump), "[===, :::, <+>, plus]");
    // A fixity is one number, the associativity flag combined with the precedence by a bitwise or,
    // so infixl 6 reads back as ASSOC_LEFT | 6. Operators in backquotes get theirs the same way,
    // as plus shows.
    EXPECT_EQ(syntaxOf(findText("<+>")), ASSOC_LEFT | 6);
    EXPECT_EQ(syntaxOf(findText("plus")), ASSOC_LEFT | 6);
    EXPECT_EQ(syntaxOf(findText(":::")), ASSOC_RIGHT | 5);
    EXPECT_EQ(syntaxOf(findText("===")), ASSOC_NONE | 4);
}

// The first expected lines show what the printers change: type variables print with an underscore,
// as _a, and local bindings shrink to {...}. The operator lines print without parentheses because
// ::: (5) binds tighter than === (4).
TEST_F(Grammar, TheFixtureScriptPrintsBackInSourceSyntax) {
    // Each value declaration and type signature of the fixture, written out with the
    // expression and type printers: the trees the actions build are the ones they read.
    parseText(fixture("allConstructs.hs"));
    std::vector<std::string> printed;
    // Unwraps a right side from the outside in. The where layer comes first in the tree but last
    // in the source, so its text is held back until the guards or the plain expression have been
    // printed.
    auto rhs = [](Cell r) {
        std::string where;
        if (isTagged(r, TAG_LET)) {
            where = " where {...}";
            // The pair under the tag is (bindings, right side). Stepping to its second half leaves
            // a guarded or plain right side, which the code below handles as if there had been no
            // where.
            r = snd(snd(r));
        }
        if (isTagged(r, TAG_GUARDED)) {
            // Each element is (line, (guard, expression)), and the line cell is skipped. For f
            // this gives " | x == x = [(x,y)]" and then " | otherwise = []".
            for (Cell gs = snd(r); gs != NIL; gs = snd(gs)) {
                TextWinPrintf(" | ");
                printExp(stdout, fst(snd(fst(gs))));
                TextWinPrintf(" = ");
                printExp(stdout, snd(snd(fst(gs))));
            }
        } else {
            TextWinPrintf(" = ");
            // A plain right side is (line, expression), so the second half is what gets printed.
            printExp(stdout, snd(r));
        }
        TextWinPrintf("%s", where.c_str());
    };
    for (Cell ds = valDefns; ds != NIL; ds = snd(ds)) {
        Cell d = fst(ds);
        // Empties the console text so that the read at the end of the loop body returns this
        // declaration alone.
        consoleText();
        // Signatures share valDefns with the definitions but have another shape: below the tag
        // lies (line, (names, type)), hence the longer chains of snd here than in the other
        // branch.
        if (isTagged(d, SPEC_TYPE_SIGNATURE)) {
            for (Cell vs = fst(snd(snd(d))); vs != NIL; vs = snd(vs)) {   // last first
                printExp(stdout, fst(vs));
                if (snd(vs) != NIL) TextWinPrintf(", ");
            }
            TextWinPrintf(" :: ");
            printType(stdout, snd(snd(snd(d))));
        } else {
            // The left side is built as an expression, an application of the function or operator
            // to its patterns, so the expression printer can write it, as in "a <+> b".
            printExp(stdout, fst(d));
            rhs(snd(d));
        }
        // The list runs from the last declaration to the first; inserting at the front puts the
        // output back in source order.
        printed.insert(printed.begin(), consoleText());
    }
    // A context keeps the order in which it was written.
    const std::vector<std::string> expected = {
        "f :: (Eq _a, Show _b) => _a -> _b -> [(_a,_b)]",
        "f x y | x == x = [(x,y)] | otherwise = [] where {...}",
        "g = \\x (Just y) ~(a,b) z@[_] -> case x of {...}",
        "h xs = do {...}",
        "seqs = (enumFrom 1,enumFromThen 1 3,enumFromTo 1 9,enumFromThenTo 1 3 9,[ x * y | x<-[1,2], let {...}, odd y ])",
        "sections = (flip (+) 1,(1 +),flip div 2,div 2,-1,subtract 1,flip (:) [],(1,2),(,,))",
        "negation = (negate x + y,a * negate b,-5,x - negate y)",
        "records = ((a=1, b='c'),(a=1 | r),#a (a=2),R{field1 = 1, field2},r{field1 = 3})",
        "annotated = (x :: Int,\\y -> y :: Bool,(+) :: Num _a => _a -> _a -> _a)",
        "strings = (\"string\",'c',1.5,42,\"\")",
        "local = let {...} in a + b",
        "cond = if a then b else c",
        "a <+> b = a `plus` b",
        "x ::: xs === ys = True",
        "infixOps = a ::: b ::: c === d",
    };
    EXPECT_EQ(printed, expected);
}

TEST_F(Grammar, ModulesHeadersAndEmptyScripts) {
    // The expected lists are last first, so f then g reads as g, f. Layout is set by the first
    // token of a block: two lines both indented by two are two declarations, while a line indented
    // deeper than the first, as "  + 2", continues it. With explicit braces the indentation
    // doesn't matter and the semicolon separates. The two modules in one text add to a single
    // list, and import or fixity lines leave nothing in it, though the fixities do shape the
    // trees.
    const struct {
        const char* text;
        const char* decls;
    } cases[] = {
        {"", "[]"},
        {"-- nothing but a comment\n{- and another -}\n", "[]"},
        {"f = 1\ng = 2\n", "[(g (= 2)), (f (= 1))]"},
        {"  f = 1\n  g = 2\n", "[(g (= 2)), (f (= 1))]"},
        {"f = 1\n  + 2\n", "[(f (= (+ 1 2)))]"},
        {"module M where\nf = 1\n", "[(f (= 1))]"},
        {"module M where\n    f = 1\n    g = 2\n", "[(g (= 2)), (f (= 1))]"},
        {"module M where {\nf = 1;\n   g = 2 }\n", "[(g (= 2)), (f (= 1))]"},
        {"module M (f) where\n", "[]"},
        {"module \"m.hs\" where\nimport N\n", "[]"},
        {"module A where\nf = 1\nmodule B where\ng = 2\n", "[(g (= 2)), (f (= 1))]"},
        {"infixr 5 +|\nf = 1\n", "[(f (= 1))]"},
        // Without a precedence an operator gets 9: above the 8 of *|, so b <| c binds first.
        {"infixl <|\ninfixl 8 *|\nf = a *| b <| c <| d\n", "[(f (= (*| a (<| (<| b c) d))))]"},
        {"import A\ninfixr 5 +/\nf = a +/ b +/ c\n", "[(f (= (+/ a (+/ b c))))]"},
        {"h = (do f\n        g)\n", "[(h (= (do [(exp f)] g)))]"},
        {"f = let x = 1 in x\n", "[(f (= (let [(x (= 1))] x)))]"},
        {"f x\n  | x = 1\n  | y = 2\n", "[((f x) (| (x = 1) (y = 2)))]"},
        {"f = g where\n  g = 1\nh = 2\n", "[(h (= 2)), (f (where [(g (= 1))] (= g)))]"},
        {"f = g where {}\n", "[(f (= g))]"},
        {"data T\nf = 1\n", "[(f (= 1))]"},
    };
    for (const auto& c : cases) {
        // The reset lets each text start afresh, so the declarations of one row don't end up in
        // the expected list of the next.
        input(CTRL_RESET);
        EXPECT_EQ(script(c.text), c.decls) << c.text;
    }
}

TEST_F(Grammar, ValueDeclarationsKeepTheirLines) {
    parseText("f x\n  | x = 1\n  | y\n  = 2\ng = 3\n");
    // ((f x) (TAG_GUARDED, [(line of '=', (guard, e)) ...])) and (g (line, 3)), last first.
    Cell g = fst(valDefns);
    Cell f = fst(snd(valDefns));
    // g is on the fifth row of the text, and its plain right side starts with that line cell.
    EXPECT_EQ(intOf(fst(snd(g))), 5);
    // The first snd drops the left side (f x) and the second drops the tag, leaving the list of
    // guarded right sides.
    Cell guards = snd(snd(f));
    EXPECT_EQ(intOf(fst(fst(guards))), 2);
    // The guard y is on row 3 but its = is on row 4, so 4 shows that the recorded line is that of
    // the = sign.
    EXPECT_EQ(intOf(fst(fst(snd(guards)))), 4);
    parseLine("\\x -> x");
    // A lambda is a tag over (patterns, (line, body)), so this chain reaches the line cell of its
    // body.
    EXPECT_EQ(intOf(fst(snd(snd(inputExpr)))), 0) << "a typed line is row 0";
}

TEST_F(Grammar, AbandonedForImportsTheParseLeavesTheImports) {
    chaseImports = 1;   // neither A nor B is in the script list: the script waits for both
    Cell left = parseText("import A\nimport B\ndata T = T\nf = 1\n");
    // The value of the parse is the import list cell itself, which tells the caller which scripts
    // to load before this one can be read in full.
    EXPECT_EQ(left, scriptImports);
    EXPECT_EQ(dumpList(scriptImports, dump), "[B, A]");
    // The text does declare T and f after its imports, so empty lists here mean that the parse
    // stopped before them and did not merely find nothing.
    EXPECT_EQ(tyconDefns, NIL) << "nothing after the imports reaches static analysis";
    EXPECT_EQ(valDefns, NIL);
}

// ------------------------------------------------ syntax errors

TEST_F(Grammar, SyntaxErrorsNameTheirContext) {
    // The context in a message comes from the construct whose rule catches the error, so the same
    // bad token reads differently by place: a 3 is reported in a module definition, a type
    // expression or an import declaration. Fixity declarations must come before the first ordinary
    // declaration, which is why infixl after f = 1 fails. The last rows are well-formed for the
    // grammar but rejected by its actions, such as a do block ending in a generator, a precedence
    // of 10, or == chained without associativity.
    const struct {
        bool typed;   // a typed line, else a script
        const char* text;
        const char* message;
    } cases[] = {
        {true, "(+ f x)", "Syntax error in expression (unexpected symbol \"x\")"},
        {true, "f )", "Syntax error in input (unexpected `)')"},
        {true, "let x = 1 in", "Syntax error in expression (unexpected end of input)"},
        {true, "case x of { 1 }", "Syntax error in case expression (unexpected token)"},
        // A brace and the do keyword are described as "token".
        {true, "[{", "Syntax error in expression (unexpected token)"},
        {true, "x :: do", "Syntax error in type expression (unexpected token)"},
        {false, "f x\n", "Syntax error in declaration (unexpected token)"},
        {false, "f = 1\ninfixl 6 +|\n", "Syntax error in input (unexpected keyword \"infixl\")"},
        {false, "module M where {\nf = 1;\ninfixl 6 +|\n}\n", "Syntax error in definition (unexpected keyword \"infixl\")"},
        {false, "module M where {\nf = let x = 1 in x\n", "Syntax error in definition (unexpected end of input)"},
        {false, "module 3 where\n", "Syntax error in module definition (unexpected numeric literal)"},
        {false, "import 3\n", "Syntax error in import declaration (unexpected numeric literal)"},
        {false, "type 3 = Int\n", "Syntax error in type defn lhs (unexpected numeric literal)"},
        {false, "data T = 3\n", "Syntax error in data type definition (unexpected numeric literal)"},
        {false, "primitive 3 :: Int\n", "Syntax error in primitive defn (unexpected numeric literal)"},
        {false, "type T = 3\n", "Syntax error in type expression (unexpected numeric literal)"},
        {true, "x :: 3", "Syntax error in type expression (unexpected numeric literal)"},
        // Errors that no rule of the construct catches come down to the start: "input".
        {false, "f :: 3\n", "Syntax error in input (unexpected numeric literal)"},
        // A script's implicit block opens only at its first token; an error that recovery
        // pops back to the script's start fails there and the rest is not read as a body.
        {false, "infixl 6\nf = 1\n", "Syntax error in input (unexpected `;')"},
        {false, "infixr 5 3\nf = 1\n", "Syntax error in input (unexpected numeric literal)"},
        {false, "class a\n", "Syntax error in input (unexpected token)"},
        {false, "f = 1\nclass a\n", "Syntax error in input (unexpected token)"},
        {false, "newtype a = A a\n", "Syntax error in input (unexpected `=')"},
        {false, "class Int => Coll a\n", "Syntax error in class expression (unexpected `=>')"},
        {false, "instance (Eq, Show a) => C a\n", "Syntax error in class expression (unexpected token)"},
        {true, "do { x <- f }", "Last generator in do {...} must be an expression"},
        {true, "do { let x = 1 }", "Last generator in do {...} must be an expression"},
        {false, "infixl 10 +|\n", "Precedence value must be an integer in the range [0..9]"},
        {false, "infixl 1.5 +|\n", "Precedence value must be an integer in the range [0..9]"},
        {false, "data T Int = A\n", "Illegal left hand side in type definition"},
        {false, "newtype N (a b) = N Int\n", "Illegal left hand side in type definition"},
        {true, "a == b == c", "Ambiguous use of operator \"==\" with \"==\""},
    };
    for (const auto& c : cases) {
        input(CTRL_RESET);
        // The flag picks the start of the grammar: a typed line is parsed as one expression, a
        // text from a file as a script.
        std::string shown = c.typed ? lineError(c.text) : scriptError(c.text);
        // A substring is enough here because the report also carries a prefix, which for a script
        // names the file and line.
        EXPECT_TRUE(contains(shown, c.message)) << c.text << "\n" << shown;
        // Exactly one newline means exactly one report. After recovering from an error the parser
        // must not go on to complain about the rest of the same input.
        EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 1) << "one report: " << shown;
    }
}

TEST_F(Grammar, ErrorsReportTheReadersRow) {
    // The blank second row counts and the correct section on row 3 passes, so the error is placed
    // on row 4, where x follows the operand of (+ f.
    EXPECT_EQ(scriptError("f = 1\n\ng = (1 +)\nh = (+ f x)\n"),
              "ERROR \"t.hs\" (line 4): Syntax error in expression (unexpected symbol \"x\")\n");
}

TEST_F(Grammar, AcceptedInputsLeaveTheCellStackMirrored) {
    // checkParseMirror (on in every test here) compares the cell stack with the parser's
    // value stack at each reduction; a whole script and lines with each error rule that
    // recovers (the implicit open and the implicit close) run through it.
    parseText(fixture("allConstructs.hs"));
    // Most of these blocks have no closing brace, so something else has to end them: the keyword
    // in, a closing parenthesis, the comma of a comprehension, or the end of the line. The second
    // line mixes an explicit block with an implicit one inside its body.
    const char* lines[] = {"let x = 1 in x", "let { x = 1 } in let y = 2 in x + y", "(do f; g) + 1",
                           "[y | let y = 1, z <- ys]", "case x of 1 -> 2"};
    // What counts here is that each line gets through the reductions with the mirror check on; the
    // resulting trees are compared in the tests above.
    for (const char* l : lines) EXPECT_NO_THROW(parseLine(l)) << l;
}

}  // namespace
