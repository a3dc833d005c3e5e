// Tests of expression inference over the fixture prelude: the types of prompt expressions and the reports of ill-typed ones.
#include <gtest/gtest.h>

#include "frontend/parseEntry.h"
#include "runtime/gc.h"
#include "tests/prelude/preludeSupport.h"
#include "typecheck/assume.h"
#include "typecheck/entail.h"
#include "typecheck/groups.h"
#include "typecheck/infer.h"
#include "typecheck/typeCheck.h"

namespace {

// Runs expressions through type inference and compares the printed type, or the error report, with
// a table. In typeOf, checkLine leaves the checked expression in inputExpr, typeExpr types it, the
// predicates are reduced, and the result is copied out as a scheme and printed. InferScriptTest
// first checks a script, so that its types and classes are in scope for the expression. Two tests
// call typeExpr by hand on a pattern, and one gives whole scripts to typeCheckScript. The
// checker's state is global, so typeOf and the hand-driven tests clear the substitution and the
// binding stacks first, and again() separates the cases of a table.
class InferTest : public PreludeTest {
protected:
    // The type of the prompt expression line: inferred in one binding frame, its predicates
    // reduced by instances (and, when asked, every ambiguous variable defaulted, as an
    // evaluation does), then generalised; or the error report that ends it.
    std::string typeOf(const std::string& line, bool defaulting = false) {
        // A fault found before inference, such as an undefined variable, is returned as it is and
        // inference does not start.
        std::string checked = checkLine(line);
        if (!checked.empty()) return checked;
        return orError([&] {
            ConsGCScope scanning(1);
            emptySubstitution();
            clearBindingStacks();
            outstandingPreds = NIL;
            enterBindingFrame();
            openPendingBtyvs();
            inputExpr = typeExpr(0, inputExpr);
            // typeExpr leaves its result in two globals, a type and the offset of its variables.
            // Both are saved at once, so that nothing the predicate steps do to the globals can
            // change the type that is generalised.
            Type t = typeIs;
            int o = typeOff;
            leavePendingBtyvs();
            // The predicates are simplified before any defaulting, which then sees what is left.
            // For \x -> x == 1 the operator asks for Eq a and the literal for Num a; the expected
            // type shows Num a alone, since Eq a follows from it.
            solveLacksPreds(0);
            elimProvablePreds();
            reduceByInstances();
            if (defaulting) {
                // applyDefaults takes its candidate types from defaultDefns, so the standard list
                // is put there for this one call and the previous list is put back afterwards.
                Cell saved = defaultDefns;
                defaultDefns = stdDefaults;
                clearMarks();
                resetGenerics();
                // A variable that was given a type turns its predicates into ones on that type,
                // which instances can now remove. For 1 == 2 the variable becomes Int, Num Int and
                // Eq Int disappear, and the result is Bool with no context. When nothing was
                // defaulted, a second reduction would find nothing new.
                if (applyDefaults(NIL)) reduceByInstances();
                defaultDefns = saved;
            }
            clearMarks();
            resetGenerics();
            // The type and then the predicates are copied with one numbering, reset just before
            // and not in between. A variable found in both therefore has the same letter on the
            // two sides of the =>, and letters start again from a in each case.
            Type copied = copyType(t, o);
            List context = copyPredList(outstandingPreds);
            Type scheme = makeScheme(context, copied);
            // The frame and the substitution can go now because the scheme is a copy that no
            // longer refers to the variables bound in them.
            leaveBindingFrame();
            emptySubstitution();
            return printed(printType, scheme);
        });
    }
};

// The type text is either a printed type or an error report. The tests compare it whole, except
// the one on existential variables, which compares just the start.
struct TypeCase {
    const char* expression;
    const char* type;
};

// Runs without defaulting, so a literal keeps its class context: 1 is Num a => a, not Int. A
// predicate that no instance covers is kept in the context instead of being an error, which is why
// (==) 'a' prints Eq Char.
TEST_F(InferTest, ExpressionsHaveTheirPrincipalTypes) {
    const TypeCase cases[] = {
        {"True", "Bool"},
        {"'c'", "Char"},
        {"\"abc\"", "String"},
        {"1", "Num a => a"},
        {"1.5", "Fractional a => a"},
        {"[True, False]", "[Bool]"},
        {"[]", "[a]"},
        {"Just", "a -> Maybe a"},
        {"Just 'x'", "Maybe Char"},
        {"(==)", "Eq a => a -> a -> Bool"},
        {"(==) 'a'", "Eq Char => Char -> Bool"},   // the fixture has no Eq Char instance
        {"(==) (1 :: Int)", "Int -> Bool"},
        {"\\x -> x", "a -> a"},
        {"\\f x -> f (f x)", "(a -> a) -> a -> a"},
        {"\\x y -> x", "a -> b -> a"},
        {"if True then 'a' else 'b'", "Char"},
        {"case Just 'a' of { Nothing -> False; Just c -> True }", "Bool"},
        {"\\xs -> case xs of { [] -> Nothing; (y:ys) -> Just y }", "[a] -> Maybe a"},
        {"(True, 'a')", "(Bool,Char)"},
        {"(,) 'a'", "a -> (Char,a)"},
        {"let twice g y = g (g y) in twice (\\c -> c) 'a'", "Char"},
        {"let i y = y in (i 'a', i True)", "(Char,Bool)"},
        {"[ y | x <- \"ab\", let y = (x, x) ]", "[(Char,Char)]"},
        {"[ x | x <- \"abc\" ]", "[Char]"},
        {"[ (x, y) | x <- [True], y <- \"ab\" ]", "[(Bool,Char)]"},
        {"[ x | Just x <- [Nothing, Just 'a'] ]", "[Char]"},
        {"\\m -> do { x <- m; return x }", "Monad a => a b -> a b"},
        {"\\p@(x, y) -> p", "(a,b) -> (a,b)"},
        {"\\x -> x == 1", "Num a => a -> Bool"},
        {"(\\x -> x :: Char)", "Char -> Char"},
    };
    for (const TypeCase& c : cases) {
        EXPECT_EQ(typeOf(c.expression), c.type) << c.expression;
        again();
    }
}

// The candidates are Int and then Double. A variable is defaulted when its predicates include a
// numeric class, name the variable itself and stay within the standard classes; the last rows each
// break one of these conditions and keep their context. In a row such as 1, Int already fits, so
// Double is not tried.
TEST_F(InferTest, DefaultingPicksTheFirstStandardTypeWithInstances) {
    const TypeCase cases[] = {
        {"1", "Int"},
        {"1.5", "Fractional a => a"},   // neither default has a Fractional instance here
        {"1 == 2", "Bool"},
        {"\\x -> x == 1", "Int -> Bool"},
        {"\\x -> x", "a -> a"},   // no class, nothing to default
        {"\\x -> x == x", "Eq a => a -> Bool"},   // no numeric class
        {"showsPrec 0 1", "[Char] -> [Char]"},
        {"[1] == []", "(Num a, Eq [a]) => Bool"},   // a predicate on [a], not on a itself
        {"\\x -> (x == 1, c x)", "(Num a, C a) => a -> (Bool,Bool)"},   // a class outside the lists
    };
    for (const TypeCase& c : cases) {
        // The class has to be declared again for each case because again() drops it, and before
        // typeOf so that c is in scope when the line is checked.
        EXPECT_EQ(check("class C a where c :: a -> Bool\n"), "");
        EXPECT_EQ(typeOf(c.expression, true), c.type) << c.expression;
        again();
    }
}

// The whole report is compared, down to the blank line at its end, so a change of spacing or of
// the printed expression shows up here. The term is the part that failed: in the list it is 'x',
// since True has already fixed the element type as Bool.
TEST_F(InferTest, IllTypedExpressionsAreReported) {
    const TypeCase cases[] = {
        {"if 'c' then True else False",
         "ERROR: Type error in conditional\n*** expression     : if 'c' then True else False\n"
         "*** term           : 'c'\n*** type           : Char\n*** does not match : Bool\n\n"},
        {"[True, 'x']",
         "ERROR: Type error in list\n*** expression     : [True,'x']\n*** term           : 'x'\n"
         "*** type           : Char\n*** does not match : Bool\n\n"},
        {"case 'a' of { True -> 'b' }",
         "ERROR: Type error in case pattern\n*** term           : True\n*** type           : Bool\n"
         "*** does not match : Char\n\n"},
        {"[ x | x <- 'a' ]",
         "ERROR: Type error in generator\n*** term           : 'a'\n*** type           : Char\n"
         "*** does not match : [a]\n\n"},
        {"\\x -> x x",
         "ERROR: Type error in application\n*** expression     : x x\n*** term           : x\n"
         "*** type           : a -> b\n*** does not match : a\n"
         "*** because        : unification would give infinite type\n\n"},
        {"[ x | x <- \"a\", 'b' ]",
         "ERROR: Type error in boolean qualifier\n*** term           : 'b'\n*** type           : Char\n"
         "*** does not match : Bool\n\n"},
    };
    for (const TypeCase& c : cases) {
        EXPECT_EQ(typeOf(c.expression), c.type) << c.expression;
        again();
    }
}

// Adding a label needs a row without it, written a\a: label a, then row variable a. EmptyRec
// satisfies this at once, so no context is left. With an unknown record r the condition stays in
// the type, and applying that function to a record that already has label a fails on the
// constraint (a::Char)\a. In the type of #b, the label b and the row variable b are likewise
// different things that share a letter.
TEST_F(InferTest, ExtensibleRecordsCarryTheirLabels) {
    const TypeCase cases[] = {
        {"(a = True | EmptyRec)", "Rec (a::Bool)"},
        {"#a (b = 'c' | (a = True | EmptyRec))", "Bool"},
        {"#b", "b\\b => Rec (b::a | b) -> a"},
        {"\\r -> (a = True | r)", "a\\a => Rec a -> Rec (a::Bool | a)"},
        {"(\\r -> (a = True | r)) (a = 'c' | EmptyRec)", "ERROR: Cannot satisfy constraint (a::Char)\\a\n\n"},
    };
    for (const TypeCase& c : cases) {
        EXPECT_EQ(typeOf(c.expression), c.type) << c.expression;
        again();
    }
}

// Letters are given to the two types of a mismatch in the order they are copied out: the
// expected type first, except in the 16-bit build.
TEST_F(InferTest, MismatchLettersFollowTheCopyingOrder) {
#ifdef KOLU_MODEL16
    const char* types = "*** type           : a -> [a]\n*** does not match : b -> Maybe b\n\n";
#else
    const char* types = "*** type           : b -> [b]\n*** does not match : a -> Maybe a\n\n";
#endif
    // Just comes first and sets the element type to a function returning Maybe; the lambda returns
    // a list, so the two clash in their results. Each side has one variable of its own, which
    // makes the order of the letters visible.
    EXPECT_EQ(typeOf("[Just, \\x -> [x]]"),
              std::string("ERROR: Type error in list\n*** expression     : [Just,\\x -> [x]]\n"
                          "*** term           : \\x -> [x]\n") + types);
}

// A do block needs a MonadZero dictionary only when a statement can fail.
TEST_F(InferTest, DoBlocksAskForMonadZeroOnlyWhenAStatementCanFail) {
    // A pattern can fail when some constructor in it has alternatives. Just x and the nested True
    // can, so they ask for MonadZero; a plain variable, or a pair of variables with or without ~,
    // cannot, so Monad is enough.
    struct {
        const char* block;
        const char* type;
    } cases[] = {
        {"\\m -> do { x <- m; return x }", "Monad a => a b -> a b"},
        {"\\m -> do { Just x <- m; return x }", "MonadZero a => a (Maybe b) -> a b"},   // Monad comes through the superclass,
        {"\\m b -> do { x <- m; b; return x }", "Monad a => a b -> a c -> a b"},
        {"\\m -> do { (x, ~y) <- m; return y }", "Monad a => a (b,c) -> a c"},
        {"\\m -> do { (x, True) <- m; return x }", "MonadZero a => a (b,Bool) -> a b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(typeOf(c.block), c.type) << c.block;
        again();
    }
}

// Each pattern scope has its own frame of scoped type variables: an inner scope that is left
// first (the case, typed before the annotated argument) keeps the outer names in scope.
TEST_F(InferTest, ScopedTypeVariablesOutliveInnerPatternScopes) {
    // A variable in a pattern annotation must still be a variable of its own when the scope ends.
    // Comparing x with an Int turns a into Int, and x == y merges a and b, so both are reported
    // although the expressions would be well typed without the annotations.
    const TypeCase cases[] = {
        {"\\(x :: a) -> (\\u v -> u) (x :: a) (case x of y -> y)", "a -> a"},
        {"\\(x :: a) (y :: b) -> (y :: b)", "a -> b -> b"},
        {"\\(x :: a) -> x == (1 :: Int)",
         "ERROR: Type annotation uses variable a where a more specific type Int was inferred\n"},
        {"\\(x :: a) (y :: b) -> x == y",
         "ERROR: Type annotation uses distinct variables a and b where a single variable was inferred\n"},
    };
    for (const TypeCase& c : cases) {
        EXPECT_EQ(typeOf(c.expression), c.type) << c.expression;
        again();
    }
}

// A Skolem variable of an existential constructor must not leave its pattern's scope: not
// through the result, not through a later parameter, not into an enclosing variable.
TEST_F(InferTest, ExistentialVariablesStayInTheirPatterns) {
    // In MkE a the variable is not a parameter of E, so matching on MkE x gives x a fresh type of
    // its own. Returning Bool leaves no trace of that type and is accepted. In the case with w ==
    // x, the comparison gives the outer w the type of x, and w outlives the pattern, hence the
    // report on enclosing assumptions.
    const TypeCase cases[] = {
        {"\\(MkE x) -> x",
         "ERROR \"t.hs\": Existentially quantified variable in result type\nvariable     : "},
        {"\\(MkE x) k -> k x",
         "ERROR \"t.hs\": Existentially quantified variable in result type"},
        {"\\y -> case y of { MkE x -> (\\z -> z) x }", "ERROR \"t.hs\": Existentially quantified variable in result type"},
        {"\\f -> case f of { MkE x -> True }", "E -> Bool"},
        {"\\w y -> case y of { MkE x -> (\\u v -> True) (w == x) 'c' }",
         "ERROR \"t.hs\": Existentially quantified variable from pattern MkE x appears in enclosing assumptions\n"},
        {"\\g -> case g of { MkE x -> \\h -> h == x }",
         "ERROR \"t.hs\": Existentially quantified variable in result type"},
    };
    for (const TypeCase& c : cases) {
        EXPECT_EQ(check("data E = MkE a\n"), "") << c.expression;
        std::string got = typeOf(c.expression);
        // The result is cut to the length of the expected text, because some reports go on with
        // details the table leaves out. The full text is printed when the case fails.
        EXPECT_EQ(got.substr(0, std::string(c.type).size()), c.type) << c.expression << "\n" << got;
        again();
    }
}

// An empty script leaves the expression with the fixture prelude alone.
struct ScriptCase {
    const char* script;
    const char* expression;
    const char* type;   // or the start of the error report
};

// Checks each script, then types its expression; the report is compared by its start.
class InferScriptTest : public InferTest {
protected:
    // The array arrives as a pointer, so its length is passed beside it. A script that does not
    // check cleanly fails the case by itself, and the expression is still tried.
    void run(const ScriptCase* cases, std::size_t n) {
        for (std::size_t i = 0; i < n; i++) {
            const ScriptCase& c = cases[i];
            EXPECT_EQ(check(c.script), "") << c.script;
            std::string got = typeOf(c.expression);
            EXPECT_EQ(got.substr(0, std::string(c.type).size()), c.type) << c.expression << "\n" << got;
            again();
        }
    }
};

// Letters in the result are numbered afresh, so an annotation b -> b prints as a -> a. The body
// may need no more than the annotation grants: x == x needs Eq a, which is missing from a -> Bool
// but follows from Ord a. In the last case Eq [a] is first reduced to Eq a by the script's
// instance, and the given context then covers it.
TEST_F(InferScriptTest, AnnotationsAreCheckedAgainstTheirSchemes) {
    const ScriptCase cases[] = {
        {"", "(\\x -> x) :: b -> b", "a -> a"},
        {"", "('a' :: a)",
         "ERROR \"t.hs\": Inferred type is not general enough\n*** Expression    : 'a'\n"
         "*** Expected type : a\n*** Inferred type : Char\n"},
        {"", "(\\x -> x == x) :: a -> Bool",
         "ERROR \"t.hs\": Cannot justify constraints in type annotation\n*** expression    : \\x -> x == x\n"
         "*** type          : a -> Bool\n*** given context : ()\n*** constraints   : Eq a\n"},
        {"", "(\\x -> x == x) :: Ord a => a -> Bool", "Ord a => a -> Bool"},
        // An instance reduces a predicate of the annotation's own variables, whatever was
        // checked before in the session.
        {"instance Eq a => Eq [a]\n", "(\\x -> [x] == [x]) :: Eq a => a -> Bool", "Eq a => a -> Bool"},
    };
    run(cases, std::size(cases));
}

TEST_F(InferScriptTest, PolymorphicFieldsAndFieldLabels) {
    // A constructor needs arguments up to its last polymorphic field: one for MkT, whose first
    // field is polymorphic, and three for MkU, whose third is. The remaining fields may be left
    // out, so MkT (\x -> x) is a function of type Bool -> T.
    const char* rank2 = "data T = MkT (forall a. a -> a) Bool\n";
    // In R the parameter a occurs in fx alone, so updating fx from a Char to True gives an R Bool.
    // In S both fields share it; replacing sx alone would leave sy a Char, and the update is a
    // type error.
    const char* rec = "data R a = R { fx :: a, fy :: Char }\ndata S a = S { sx :: a, sy :: a }\n";
    const ScriptCase cases[] = {
        {rank2, "MkT (\\x -> x) True", "T"},
        {rank2, "MkT (\\x -> x)", "Bool -> T"},
        {rank2, "MkT", "ERROR \"t.hs\": Use of MkT requires at least 1 argument\n"},
        {"data U = MkU Bool Bool (forall a. a -> a)\n", "MkU True",
         "ERROR \"t.hs\": Use of MkU requires at least 3 arguments\n\n"},
        {"data U = MkU Bool Bool (forall a. a -> a)\n", "MkU True False",
         "ERROR \"t.hs\": Use of MkU in MkU True False requires at least 3 arguments\n\n"},
        {rank2, "MkT (\\x -> 'a')", "ERROR \"t.hs\": Inferred type is not general enough"},
        {rank2, "\\(MkT f b) -> (f 'a', f b)", "T -> (Char,Bool)"},
        {rank2, "\\(MkT (Just f) b) -> b",
         "ERROR \"t.hs\": Argument Just f in pattern MkT (Just f) b where a variable is required\n\n"},
        {rec, "R { fx = True, fy = 'a' }", "R Bool"},
        {"data P = P { pf :: forall a. a -> a, pb :: Bool }\n", "(P { pf = \\x -> x, pb = True }) { pb = False }",
         "ERROR \"t.hs\": Sorry, record update syntax cannot currently be used for datatypes with polymorphic "
         "components\n"},
        {rec, "R { fx = True, fy = True }", "ERROR \"t.hs\": Type error in value construction"},
        {rec, "(R { fx = 'a', fy = 'b' }) { fx = True }", "R Bool"},
        {rec, "(S { sx = 'a', sy = 'b' }) { sx = True }", "ERROR \"t.hs\": Type error in update"},
    };
    run(cases, std::size(cases));
}

// The left side of a pattern binding is typed against the group's own assumptions, where
// nothing would check an existential variable: such a constructor is refused outright.
TEST_F(InferScriptTest, PatternBindingsRefuseExistentialConstructors) {
    EXPECT_EQ(check("data E = MkE a\n"), "");
    std::string got = orError([&] {
        ConsGCScope scanning(1);
        emptySubstitution();
        clearBindingStacks();
        enterBindingFrame();
        Cell x = pair(TAG_VARID, static_cast<Cell>(findText("x")));
        // The variable must have an assumption in the group before the pattern is typed, as the
        // members of a binding group do. The pattern is then built by hand as MkE applied to x.
        addDefnAssum(x, NIL);
        Cell pattern = ap(findName(findText("MkE")), x);
        patternMode = 2;
        typeExpr(3, pattern);
        patternMode = 0;
        return std::string("typed");
    });
    // The report leaves the lambda from inside typeExpr, so the assignment of 0 after it does not
    // run. This check must come before the reset, which is what puts the mode back.
    EXPECT_EQ(patternMode, 2) << "the error leaves the pattern half typed";
    typeChecker(CTRL_RESET);
    EXPECT_EQ(patternMode, 0) << "the reset starts the next command in expression mode";
    EXPECT_EQ(got, "ERROR \"t.hs\" (line 3): Existentially quantified variable from pattern MkE x appears in "
                   "enclosing assumptions\n");
    EXPECT_EQ(existentialStack, NIL);
}

// In a pattern binding a polymorphic field binds a group member; a field whose scheme has a
// context cannot be bound so.
TEST_F(InferScriptTest, PatternBindingsOfPolymorphicFields) {
    struct {
        const char* script;
        const char* result;
    } cases[] = {
        {"data W = MkW (forall a. a -> a)\n", "a -> a"},
        {"data W = MkW (forall a. Eq a => a -> Bool)\n",
         "ERROR \"t.hs\" (line 3): Cannot use pattern binding for f as a component with a qualified type\n\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(check(c.script), "");
        std::string got = orError([&] {
            ConsGCScope scanning(1);
            emptySubstitution();
            clearBindingStacks();
            enterBindingFrame();
            Cell f = pair(TAG_VARID, static_cast<Cell>(findText("f")));
            addDefnAssum(f, NIL);
            // The assumption just added is the first one of the top group, and its second half
            // holds the number of f's type variable. It is read here, while f is known to be in
            // that place.
            int v = intOf(snd(fst(fst(groupAssumStack))));
            Cell pattern = ap(findName(findText("MkW")), f);
            patternMode = 2;
            typeExpr(3, pattern);
            patternMode = 0;
            clearMarks();
            // Offset 0 counted from v is f's own type variable, so the copy shows what typing the
            // pattern bound it to. For a field of type forall a. a -> a that is an instance of the
            // scheme, printed as a -> a.
            return printed(printType, copyType(mkOffset(0), v));
        });
        EXPECT_EQ(got, c.result) << c.script;
        again();
    }
}

// Whole scripts through the type checker: the scope faults hold for bindings too.
TEST_F(InferTest, BindingsKeepPatternScopesApart) {
    // Here the signatures and left-hand sides of f take part too. A parameter whose declared type
    // is a forall must stand on the left of the equation, as a variable or wildcard: f i is
    // accepted and can use i at Char and Bool, while f = \i -> True and f (Just i) are refused.
    const struct {
        const char* script;
        std::string result;   // f's scheme, or the report
    } cases[] = {
        {"konst k z = k\nf (x :: a) = konst (x :: a) (case x of y -> y)\n", "a -> a"},
        {"f (x :: a) (y :: b) = (y :: b)\n", "a -> b -> b"},
        {"f (x :: a) = x == 'c'\n",
         errorAt(1, "Type annotation uses variable a where a more specific type Char was inferred")},
        {"data E = MkE a\nf (MkE x) k = k x\n",
         "ERROR \"t.hs\" (line 2): Existentially quantified variable in result type\nvariable     : _"},
        {"data E = MkE a\n(MkE x) = MkE 'c'\nf = x\n",
         errorAt(2, "Existentially quantified variable from pattern MkE x appears in enclosing assumptions")},
        {"data E = MkE a\nf y = case y of MkE x -> True\n", "E -> Bool"},
        {"f :: (forall a. a -> a) -> (Char, Bool)\nf i = (i 'c', i True)\n", "(forall a. a -> a) -> (Char,Bool)"},
        {"f :: (forall a. a -> a) -> Bool\nf = \\i -> True\n", errorAt(2, "Definition requires at least 1 parameters on lhs")},
        {"f :: (forall a. a -> a) -> Bool\nf (Just i) = True\n",
         errorAt(2, "Argument Just i used where a variable or wildcard is required\n")},
        {"f :: (forall a. a -> a) -> Bool\nf i = i\n",
         errorAt(2, "Type error in explicitly typed binding\n*** term           : f\n"
                    "*** type           : (forall a. a -> a) -> a -> a\n"
                    "*** does not match : (forall a. a -> a) -> Bool\n")},
    };
    for (const auto& c : cases) {
        std::string got = orError([&] {
            ConsGCScope scanning(1);
            typeCheckScript(c.script);
            // Puts the stack back to empty before f is looked up, since the script's run is over.
            sp = -1;
            Name f = findName(findText("f"));
            return f == 0 ? std::string("(no f)") : printed(printType, name(f).type);
        });
        EXPECT_EQ(got.substr(0, c.result.size()), c.result) << c.script << "\n" << got;
        again();
    }
}

}  // namespace
