// Tests of patterns and bindings: pattern checks and rewrites, scoped type variables, equations and signatures turned into bindings.
#include <gtest/gtest.h>

#include <string>

#include "tests/unit/declSupport.h"

namespace {

// Feeds small scripts and hand-built cells to the declaration binder and the pattern checker, then
// compares the printed result or the reported error with an expected text. Most tests are tables:
// each script is put after the shared types, bound, compared, and followed by again() before the
// next one. bind turns declarations into the list valDefns, and bindArguments then checks and
// rewrites the argument patterns held there, so it has to run second. The other tests call
// checkPat, bindPat or bindPats directly and set up or inspect the globals patVars, scopeVars and
// btyvars themselves.
class Bindings : public DeclTest {
protected:
    // The types every script here may use, on lines 1 to 3; a script's own lines start at 4.
    static inline const std::string types = "data Int\ndata Bool = False | True\ndata Maybe a = Nothing | Just a\n";
};

// In the expected texts a constructor resolved to its Name carries a %, while variables and tuple
// constructors print plain. The rewrites show up as new shapes: n+1 becomes an adder (+1) applied
// to n, and a record pattern without a tail gets %EmptyRec as its rest, so both record forms end
// up with the same three parts.
TEST_F(Bindings, ArgumentPatternsAreCheckedAndRewritten) {
    const struct {
        const char* script;
        const char* bindings;
    } cases[] = {
        {"f [] = 0\nf (x:xs) = x", "[f = [%[]] (= 0) | [(%: x xs)] (= x)]"},
        {"f (Just x) y = x", "[f = [(%Just x), y] (= x)]"},
        {"f (Just (Just z)) Nothing = z", "[f = [(%Just (%Just z)), %Nothing] (= z)]"},
        {"f (n+1) = n", "[f = [((+1) n)] (= n)]"},
        {"f ('a', \"b\", _, 12) () = 0", "[f = [((,,,) 'a' \"b\" _ 12), %()] (= 0)]"},
        {"f all@(~(a, b)) = a", "[f = [all@~((,) a b)] (= a)]"},
        {"f [a, b] = a", "[f = [[a, b]] (= a)]"},
        {"f (x = a | r) = a", "[f = [(#x a r)] (= a)]"},
        {"f (x = a) = a", "[f = [(#x a %EmptyRec)] (= a)]"},
        {"x <+> Nothing = x", "[<+> = [x, %Nothing] (= x)]"},
        {"f (x :: Int) = x", "[f = [(:: x %Int)] (= x)]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bindings(types + c.script + "\n"), c.bindings) << c.script;
        again();
    }
}

TEST_F(Bindings, PatternErrors) {
    const struct {
        const char* script;
        int line;
        const char* message;
    } cases[] = {
        {"f 1.5 = 0", 4, "Illegal pattern syntax"},
        {"f (,) = 0", 4, "Illegal pattern syntax"},
        {"f (x + 1.5) = 0", 4, "Second argument in (n+k) pattern must be an integer"},
        {"f (n+m) = n", 4, "Second argument in (n+k) pattern must be an integer"},
        {"f (n+0) = n", 4, "Integer k in (n+k) pattern must be > 0"},
        {"f ((,) a b c) = a", 4, "Illegal tuple pattern"},
        {"f ((x = a | r) b) = a", 4, "Illegal record pattern"},
        {"f x x = 0", 4, "Repeated variable \"x\" in pattern"},
        {"f (x, Just x) = 0", 4, "Repeated variable \"x\" in pattern"},
        {"f x@(Just x) = 0", 4, "Repeated variable \"x\" in pattern"},
        {"f (Foo x) = 0", 4, "Undefined constructor function \"Foo\""},
        {"f (-x) = x", 4, "\"negate\" is not a constructor function"},
        {"f Just = 0", 4, "Constructor function \"Just\" needs 1 args in pattern"},
        {"f (Just x y) = 0", 4, "Constructor function \"Just\" needs 1 args in pattern"},
        {"f (True x) = 0", 4, "Constructor function \"True\" needs 0 args in pattern"},
        {"f (x :: C a => a) = x", 4, "Illegal type in pattern annotation"},
        {"g = 1\nf x\n  | x = 1\n  | True = 2\nf (y, y) = 3", 8, "Repeated variable \"y\" in pattern"},
    };
    for (const auto& c : cases) {
        // Both steps run inside the lambda because an error may come from either: bind meets the
        // declarations, and the argument patterns are checked by bindArguments.
        EXPECT_EQ(reported([&] {
                      bind(types + c.script + "\n");
                      bindArguments();
                  }),
                  errorAt(c.line, c.message))
            << c.script;
        again();
    }
}

TEST_F(Bindings, LiteralsBeyondAnIntAreNoIncrement) {
    ConsGCScope scanning(1);
    Cell n = pair(TAG_VARID, findText("n"));
    Cell plus = pair(TAG_VAROP, findText("+"));
    Cell big = pair(TAG_BIG_POSITIVE, NIL);
    // Same shape as a parsed n + k, that is ((+ n) k), but with a big-number cell as k. Such a k
    // must get the message that 1.5 gets and must not be taken as a small integer.
    Cell p = ap(ap(plus, n), big);
    EXPECT_EQ(reported([&] { checkPat(9, p); }), "ERROR: Second argument in (n+k) pattern must be an integer\n");
}

TEST_F(Bindings, OnlyConstructorNamesArePatterns) {
    ConsGCScope scanning(1);
    Name ordinary = newName(findText("Ordinary"));
    Name constructor = newName(findText("Made"));
    // The number makes this Name a constructor, and the arity of 1 matches the single argument it
    // is given below. The other Name gets no such number and so must be refused.
    name(constructor).number = NUMBER_SOLE_CONSTRUCTOR;
    name(constructor).arity = 1;
    Cell x = pair(TAG_VARID, findText("x"));
    // bindPat starts a new variable list itself; a direct call of checkPat does not go through it,
    // so the list is emptied by hand.
    patVars = NIL;
    Cell made = ap(constructor, x);
    EXPECT_EQ(checkPat(9, made), made) << "a Name already resolved stays";
    EXPECT_EQ(reported([&] { checkPat(9, ordinary); }), "ERROR: \"Ordinary\" is not a constructor function\n");
    // The same name again, now as unresolved text. The message differs from the one for an
    // undefined constructor, which shows that the lookup found the Name and then rejected it.
    Cell text = pair(TAG_CONID, findText("Ordinary"));
    EXPECT_EQ(reported([&] { checkPat(9, text); }), "ERROR: \"Ordinary\" is not a constructor function\n");
}

TEST_F(Bindings, APatternNestedTooDeeplyIsAnError) {
    declare(types);
    ConsGCScope scanning(1);
    Cell p = pair(TAG_VARID, findText("x"));
    // Builds Just (Just (... x)) with 3000 applications from the inside out, so checking it has to
    // descend that many levels.
    for (int i = 0; i < 3000; i++) p = ap(nm("Just"), p);
    // The address of this local stands for the current stack position, from which the lowered
    // limit is measured; the subtraction relies on a stack that grows downwards.
    char here;
    char* saved = nativeStackLimit;
    nativeStackLimit = &here - 64 * 1024;   // far less room than the nesting needs
    patVars = NIL;
    std::string report = reported([&] { checkPat(4, p); });
    // Put back before the comparison, so that whatever runs next has the normal limit again.
    nativeStackLimit = saved;
    EXPECT_EQ(report, "ERROR \"t.hs\": Control stack overflow\n");
}

TEST_F(Bindings, NPlusKKeepsItsCells) {
    bind(types + "f (n+3) = n\n");
    ConsGCScope scanning(1);
    // A binding is (variables, (type, alternatives)) and an alternative is (arguments, right
    // side). The two snd steps pass the variables and the type, and the two fst steps take the
    // first alternative and then its arguments.
    Cell args = fst(fst(snd(snd(fst(valDefns)))));
    Cell outer = fst(args);
    Cell inner = fst(outer);
    // The cells are remembered before this call because the rewrite is done in place. The pattern
    // goes from ((+ n) 3) to ((ADDPAT 3) n): n moves from the inner cell to the outer one, and 3
    // moves the other way.
    bindArguments();
    ASSERT_EQ(fst(fst(snd(snd(fst(valDefns))))), args);
    EXPECT_EQ(fst(args), outer) << "the outer application is kept";
    EXPECT_EQ(fst(outer), inner) << "the inner application becomes the adder";
    EXPECT_EQ(fst(inner), TAG_ADDPAT);
    EXPECT_EQ(snd(inner), 3) << "k is held raw";
    EXPECT_EQ(text(snd(outer)), "n");
}

TEST_F(Bindings, PatternVariablesJoinTheInnermostScopeLastFirst) {
    declare(types + "f (x, Just y) z = x\n");
    ConsGCScope scanning(1);
    Cell args = getArgs(fst(fst(valDefns)));   // f's arguments, from its left-hand side
    Cell outer = pair(TAG_VARID, findText("outer"));
    Cell level = cons(outer, NIL);
    // scopeVars is a list of levels with the innermost first. This single level already holds a
    // variable, so the test can tell adding to it from replacing it.
    scopeVars = cons(level, NIL);
    // patVars keeps the order of appearance, x, y, z, while the scope level gets each variable at
    // its front and therefore reads z, y, x before the older outer.
    bindPats(4, args);
    EXPECT_EQ(dumpList(patVars, dump), "[x, y, z]");
    EXPECT_EQ(dumpList(fst(scopeVars), dump), "[z, y, x, outer]");
    Cell w = pair(TAG_VARID, findText("w"));
    // Builds w : [] from resolved Names, so the check has nothing to rewrite and must hand back
    // the same cell.
    Cell p = ap(nameCons, w);
    p = ap(p, nameNil);
    EXPECT_EQ(bindPat(4, p), p);
    EXPECT_EQ(dumpList(patVars, dump), "[w]") << "each pattern check starts a new list";
    EXPECT_EQ(dumpList(fst(scopeVars), dump), "[w, z, y, x, outer]");
    scopeVars = NIL;
}

// A type variable enters the frame at its first use in an annotation, newest at the front, and
// later uses share that entry: a and then b gives [b, a]. The kinds follow the frame's order, so
// in the second case b comes first with *, and a, applied to Int, has * -> *.
TEST_F(Bindings, AnnotationsScopeTheirTypeVariables) {
    const struct {
        const char* script;
        const char* bindings;
        const char* kinds;   // of the scoped variables, in the frame's order
    } cases[] = {
        {"f (x :: a) = x", "[f = scoped [a] [(:: x a)] (= x)]", "*"},
        {"f (x :: a Int) (y :: b) = x", "[f = scoped [b, a] [(:: x (a %Int)), (:: y b)] (= x)]", "* | * -> *"},
        {"f (x :: a) (y :: [a]) = x", "[f = scoped [a] [(:: x a), (:: y (%[] a))] (= x)]", "*"},
        {"f (Just (x :: (a, b))) = x", "[f = scoped [b, a] [(%Just (:: x ((,) a b)))] (= x)]", "* | *"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bindings(types + c.script + "\n"), c.bindings) << c.script;
        Cell args = fst(fst(snd(snd(fst(valDefns)))));
        // Arguments are wrapped only when their annotations brought in type variables; the wrapper
        // then holds the frame followed by the real arguments. Each frame entry is a pair of
        // variable and kind.
        if (isTagged(args, TAG_BOUNDTYVARS)) {
            std::string kinds;
            for (Cell es = fst(snd(args)); es != NIL; es = snd(es))
                kinds += (kinds.empty() ? "" : " | ") + printed(printKind, snd(fst(es)));
            EXPECT_EQ(kinds, c.kinds) << c.script;
        }
        EXPECT_EQ(btyvars, NIL) << "every frame is left: " << c.script;
        again();
    }
}

// Neighbouring equations for one name join into one binding, even with a signature between them. A
// pattern definition lists its variables, and its type part is a list in the same order, with NIL
// for a variable that has no signature: with only y declared, (x, y) gives [NIL, Int].
TEST_F(Bindings, EquationsAndPatternDefinitionsBecomeBindingsInSourceOrder) {
    const struct {
        const char* script;
        const char* bindings;
    } cases[] = {
        {"f 0 = 1\nf n = n\ng = f", "[f = [0] (= 1) | [n] (= n), g = [] (= f)]"},
        {"f 0 = 1\nf :: Int -> Int\nf n = n", "[f :: Int -> Int = [0] (= 1) | [n] (= n)]"},
        {"(x, y) = (1, 2)\nz = x", "[[x, y] = ((,) x y) (= ((,) 1 2)), z = [] (= x)]"},
        {"[a, b] = c\nc = [1, 2]", "[[a, b] = [a, b] (= c), c = [] (= [1, 2])]"},
        {"Just m = Nothing", "[[m] = (%Just m) (= Nothing)]"},
        {"all@(c, d) = (1, 2)", "[[all, c, d] = all@((,) c d) (= ((,) 1 2))]"},
        {"(x :: Int, y) = (1, 2)", "[[x, y] = ((,) (:: x %Int) y) (= ((,) 1 2))]"},
        {"f x = y where y = x", "[f = [x] (where [(y (= x))] (= y))]"},
        {"f x | x = 1\n    | True = 2", "[f = [x] (| (x = 1) (True = 2))]"},
        {"x, y :: Int\n(x, y) = (1, 2)", "[[x, y] :: [Int, Int] = ((,) x y) (= ((,) 1 2))]"},
        {"y :: Int\n(x, y) = (1, 2)", "[[x, y] :: [NIL, Int] = ((,) x y) (= ((,) 1 2))]"},
        {"f, g :: Int\nf = 1\ng = 2", "[f :: Int = [] (= 1), g :: Int = [] (= 2)]"},
    };
    for (const auto& c : cases) {
        // Only bind runs here, without bindArguments. The left side of a pattern definition is
        // already resolved at this point, as %Just shows, while right sides still print plain
        // names.
        EXPECT_EQ(orError([&] {
                      bind(types + c.script + "\n");
                      return dumpList(valDefns, bindingText);
                  }),
                  c.bindings)
            << c.script;
        again();
    }
}

TEST_F(Bindings, OneSignatureGivesAllItsVariablesOneTypeCell) {
    bind(types + "x, y :: Int -> Int\n(x, y) = (id, id)\nf :: Int -> Int\nf = x\ng, h :: Bool\ng = h\nh = g\n");
    Cell pairBinding = fst(valDefns);
    Cell ts = fst(snd(pairBinding));
    ASSERT_EQ(length(ts), 2);
    // The cells are compared by identity, not by structure. f below has an equal type written in
    // its own signature, and its cell must still be a different one.
    EXPECT_EQ(fst(ts), fst(snd(ts)));
    Cell g = findBinding(findText("g"), valDefns);
    Cell h = findBinding(findText("h"), valDefns);
    ASSERT_NE(g, 0);
    ASSERT_NE(h, 0);
    EXPECT_EQ(fst(snd(g)), fst(snd(h)));
    EXPECT_NE(fst(snd(findBinding(findText("f"), valDefns))), fst(ts)) << "another signature, another check";
    EXPECT_EQ(findBinding(findText("y"), valDefns), pairBinding) << "a pattern binding defines each of its variables";
    EXPECT_EQ(findBinding(findText("z"), valDefns), 0);
}

TEST_F(Bindings, DeclarationErrors) {
    const struct {
        const char* script;
        int line;
        const char* message;
    } cases[] = {
        // The declarations come last first, so a clash is found at the earlier one.
        {"f x = 1\nf x y = 2", 4, "Equations give different arities for \"f\""},
        {"f x = 1\ng = 2\nf y = 3", 4, "\"f\" multiply defined"},
        {"x = 1\n(x, y) = (1, 2)", 4, "\"x\" multiply defined"},
        {"(x, y) = (1, 2)\ny = 1", 4, "\"y\" multiply defined"},
        {"(_, _) = (1, 2)", 4, "No variables defined in lhs pattern"},
        {"Nothing = Nothing", 4, "No variables defined in lhs pattern"},
        {"(x :: a, y) = (1, 2)", 4, "Sorry, no type variables are allowed in pattern binding type annotations"},
        {"~(x, y) = (1, 2)", 4, "Improper left hand side"},
        {"1 = 2", 4, "Improper left hand side"},
        {"_ = 2", 4, "Improper left hand side"},
        {"(x :: Int) = 2", 4, "Improper left hand side"},
        {"f :: Int\ng = 1", 4, "Type declaration for variable \"f\" with no body"},
        {"f :: Int\nf :: Int\nf = 1", 5, "Repeated type declaration for \"f\""},
        {"x :: Int\n(x, y) = (1, 2)\nx, y :: Int", 6, "Repeated type declaration for \"x\""},
        {"f :: C a => Int\nf = 1", 4,
         "Ambiguous type signature in type declaration\n*** ambiguous type : C a => Int\n*** assigned to    : f\n"},
        {"(x, y) = (1, 2)\n(Just x) = Nothing", 4, "\"x\" multiply defined"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bindError(types + c.script + "\n"), errorAt(c.line, c.message)) << c.script;
        again();
    }
}

}  // namespace
