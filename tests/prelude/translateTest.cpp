// Tests of the translator over a prelude: scripts and prompt expressions checked, type-checked and translated to core forms.
#include <gtest/gtest.h>

#include <string>

#include "frontend/parseEntry.h"
#include "runtime/primitives.h"
#include "tests/prelude/compileSupport.h"
#include "tests/prelude/preludeSupport.h"
#include "tests/unit/coreForms.h"
#include "typecheck/translate.h"
#include "typecheck/typeCheck.h"
#include "typecheck/wellKnown.h"

namespace {

class Translate : public PreludeTest {
protected:
    // Reads, checks and type-checks script as t.hs, then translates every group of its
    // definitions; the core form of the group that defines v, or the error report.
    std::string groupOf(const std::string& script, const char* v) {
        return orError([&] {
            ConsGCScope scanning(1);
            typeCheckScript(script);
            std::string found = "(no binding " + std::string(v) + ")";
            for (List gs = valDefns; gs != NIL; gs = snd(gs)) {
                fst(gs) = translateBindings(fst(gs));
                for (List bs = fst(gs); bs != NIL; bs = snd(bs))
                    if (snd(fst(fst(bs))) == findText(v)) found = coreBindings(fst(gs));
            }
            sp = -1;
            return found;
        });
    }

    // The translation of line as the prompt's expression (defaults applied), or the error.
    std::string line(const std::string& text) {
        return orError([&] {
            ConsGCScope scanning(1);
            typeLine(text + "\n");
            parseInput(TK_EXPR);
            checkExp();
            defaultDefns = evalDefaults;
            typeCheckExp(true);
            inputExpr = translate(inputExpr);
            sp = -1;
            return coreForm(inputExpr);
        });
    }
};

// Helpers for hand-built terms: the type checker never leaves some forms (a do block without
// MonadZero evidence around a refutable generator, a construction of a constructor with strict
// fields, which field labels cannot declare), so those cases are built directly.
Cell var(const char* s) { return pair(TAG_VARID, findText(s)); }
Cell tagged(int tag, Cell a, Cell b) { return pair(tag, pair(a, b)); }
Name nameNamed(const char* s) { return findName(findText(s)); }

TEST_F(Translate, ScriptsBecomeCoreForms) {
    struct Case {
        const char* script;
        const char* binding;
        const char* expected;
    } cases[] = {
        // A where of three dependency groups: nested lets in dependency order.
        {"f x = g x where { g y = h y ; h z = z ; k = 'c' }", "f",
         "{ f [x] = let { h [z] = z } in let { g [y] = h y } in let { k [] = 'c' } in g x }"},
        {"f x = let { y = 'a'; z = y } in z", "f", "{ f [x] = let { y [] = 'a' } in let { z [] = y } in z }"},
        // otherwise is True; the where goes around the guarded right-hand side.
        {"f x | x = 'a' | otherwise = 'b' where y = 'c'", "f",
         "{ f [x] = let { y [] = 'c' } in guarded { x -> 'a'; True -> 'b' } }"},
        // A refutable generator gets the skipping alternative; a variable or a tuple does not.
        {"data T = A | B Char\nf xs = [ y | B y <- xs ]", "f",
         "{ f [xs] = let { v$1 [[]] = []; v$1 [(:) (B y) v$2] = (:) y (v$1 v$2); v$1 [(:) _ v$2] = v$1 v$2 } in v$1 xs }"},
        {"g xs = [ y | y <- xs ]", "g",
         "{ g [xs] = let { v$1 [[]] = []; v$1 [(:) y v$2] = (:) y (v$1 v$2) } in v$1 xs }"},
        {"f xs ys = [ (x, y) | (x, z) <- xs, z, let y = x, Just w <- ys ]", "f",
         "{ f [xs, ys] = let { v$1 [[]] = []; v$1 [(:) ((,) x z) v$2] = if z then let { y [] = x } in "
         "let { v$3 [[]] = v$1 v$2; v$3 [(:) (Just w) v$4] = (:) ((,) x y) (v$3 v$4); v$3 [(:) _ v$4] = v$3 v$4 } "
         "in v$3 ys else v$1 v$2 } in v$1 xs }"},
        // Do blocks: an expression statement binds _, a failure-free generator has no fallback,
        // a refutable one falls back on zero.
        {"f m = do { m ; (x, y) <- m ; return x }", "f",
         "{ f [d$1, m] = let { v$1 [_] = let { v$2 [(,) x y] = return d$1 x } in (>>=) d$1 m v$2 } in (>>=) d$1 m v$1 }"},
        {"instance Monad Maybe\ninstance MonadZero Maybe\nf m = do { Just x <- m; let { y = x }; return y }", "f",
         "{ f [d$1, m] = let { v$1 [Just x] = let { y [] = x } in return (sc0.MonadZero d$1) y; v$1 [_] = zero d$1 } "
         "in (>>=) (sc0.MonadZero d$1) m v$1 }"},
        // Construction by field labels: fields not given are undefined; a newtype's N {} is
        // undefined itself, not the identity applied to nothing.
        {"data D = D Int Bool\nf = D {}", "f", "{ f [] = D undefined undefined }"},
        {"data R = R { a :: Int, b :: Bool } | Q { b :: Bool }\nf = R { b = True }", "f",
         "{ f [] = R undefined True }"},
        {"newtype N = N Char\nf = N {}", "f", "{ f [] = undefined }"},
        {"newtype N = N Char\nf = N 'c'", "f", "{ f [] = 'c' }"},
        // Update: one alternative per constructor with the field, in reverse order.
        {"data R = R { a :: Int, b :: Bool } | Q { b :: Bool }\nf r = r { b = True }", "f",
         "{ f [r] = let { v$1 [Q v$2, v$3] = Q v$3; v$1 [R v$4 v$5, v$3] = R v$4 v$3 } in v$1 r True }"},
        // strict and seq lose their Eval dictionary, also when it is a parameter.
        {"f :: Int -> Int\nf x = strict g x where g y = y", "f", "{ f [x] = let { g [y] = y } in _strict g x }"},
        {"f x y = seq x y", "f", "{ f [d$1, x, y] = _seq x y }"},
        // A one-slot class's member applied to its dictionary is the dictionary.
        {"class C a where { c :: a -> Char }\ninstance C Bool where c _ = 'x'\ng x = c x", "g",
         "{ g [d$1, x] = d$1 x }"},
        // Pattern bindings become the variable bindings that select from the value.
        {"(p, q) = ('a', 'b')", "p", "{ q [] = _SEL (,) v$1 2; p [] = _SEL (,) v$1 1; v$1 [] = (,) 'a' 'b' }"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(groupOf(c.script, c.binding), c.expected) << c.script;
        again();
    }
}

TEST_F(Translate, PromptExpressionsBecomeCoreForms) {
    struct Case {
        const char* line;
        const char* expected;
    } cases[] = {
        {"[]", "[]"},
        {"[True]", "(:) True []"},
        {"['a', 'b']", "(:) 'a' ((:) 'b' [])"},
        {"otherwise", "True"},
        {"\\x -> x", "let { v$1 [x] = x } in v$1"},
        {"case True of { True -> 'a'; False -> 'b' }", "let { v$1 [True] = 'a'; v$1 [False] = 'b' } in v$1 True"},
        {"if otherwise then 'a' else 'b'", "if True then 'a' else 'b'"},
        {"seq True False", "_seq True False"},
        {"let { x = 'a' } in x", "let { x [] = 'a' } in x"},
        {"[ x | x <- [True], x ]",
         "let { v$1 [[]] = []; v$1 [(:) x v$2] = if x then (:) x (v$1 v$2) else v$1 v$2 } in v$1 ((:) True [])"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(line(c.line), c.expected) << c.line;
        again();
    }
}

TEST_F(Translate, HandBuiltForms) {
    ASSERT_EQ(check("data S = S !Int Int\n"), "");
    ConsGCScope scanning(1);
    Name s = nameNamed("S");
    ASSERT_TRUE(isPair(name(s).defn)) << "S has a wrapper for its strict field";
    Cell m = var("m"), z = var("z"), e = var("e"), l = var("l");
    Cell justX = ap(nameJust, var("x"));
    Cell generator = tagged(TAG_GENERATOR, justX, l);
    Cell guard = pair(TAG_GUARD_QUALIFIER, var("g"));
    struct Case {
        Cell term;
        const char* expected;
    } cases[] = {
        // Without MonadZero evidence a refutable generator has no fallback: the match fails.
        {tagged(TAG_DO, pair(m, 0), pair(e, cons(generator, NIL))), "let { v$1 [Just x] = e } in (>>=) m l v$1"},
        {tagged(TAG_DO, pair(m, z), pair(e, cons(guard, NIL))), "if g then e else zero z"},
        // Construction and update build their result with the strict wrapper; the update's
        // pattern keeps the constructor.
        {tagged(TAG_FIELD_CONSTRUCTION, s, NIL), "v$1 undefined undefined"},
        {tagged(TAG_FIELD_UPDATE, e, pair(cons(s, NIL), NIL)), "let { v$1 [S v$2 v$3] = v$4 v$2 v$3 } in v$1 e"},
        {ap(nameInd, ap(nameId, e)), "e"},
        {pair(TAG_LABEL_SELECTOR, mkExt(findText("lab"))), "_recSel"},
    };
    for (const Case& c : cases) EXPECT_EQ(coreForm(translate(c.term)), c.expected);
}

// Walks the spine of a translated list, counting its elements; -1 when it is not (:) chains ending in [].
int consLength(Cell xs) {
    int n = 0;
    for (; xs != nameNil; xs = snd(xs), n++)
        if (whatIs(xs) != WHAT_APPLICATION || whatIs(fst(xs)) != WHAT_APPLICATION || fst(fst(xs)) != nameCons)
            return -1;
    return n;
}

TEST_F(Translate, LongListsTakeNoFramePerElement) {
    ConsGCScope scanning(1);
    BulkAllocation bulk;
#ifdef KOLU_MODEL16
    const int n = 2000;
#else
    const int n = 10000;
#endif
    List elements = NIL;
    for (int i = 0; i < n; i++) elements = cons(mkChar('a'), elements);
    Cell literal = pair(TAG_LIST, elements);
    Cell chain = nameNil;   // the same list written with (:)
    for (int i = 0; i < n; i++) {
        Cell head = ap(nameCons, mkChar('b'));
        chain = ap(head, chain);
    }
    char here;
    char* saved = nativeStackLimit;
    nativeStackLimit = &here - 16 * 1024;   // far less room than a frame per element needs
    std::string report = orError([&] {
        literal = translate(literal);
        chain = translate(chain);
        return std::string();
    });
    nativeStackLimit = saved;
    EXPECT_EQ(report, "");
    EXPECT_EQ(consLength(literal), n);
    EXPECT_EQ(consLength(chain), n);
}

TEST_F(Translate, DeepNestingIsAnOrdinaryError) {
    ConsGCScope scanning(1);
    BulkAllocation bulk;
    Cell t = var("x");
    // The small heap holds fewer levels; either way they need far more than the room below.
    const int levels = KOLU_SMALL_MODEL ? 1000 : 3000;
    for (int i = 0; i < levels; i++) {
        Cell branches = pair(var("y"), var("z"));
        t = tagged(TAG_IF, t, branches);
    }
    char here;
    char* saved = nativeStackLimit;
    nativeStackLimit = &here - 16 * 1024;   // far less room than the nesting needs
    std::string report = orError([&] {
        translate(t);
        return std::string();
    });
    nativeStackLimit = saved;
    EXPECT_EQ(report, "ERROR: Control stack overflow\n");
}

// Every form the translator makes is one the later passes take: these scripts compile whole.
class TranslateThenCompile : public CompileTest {};

TEST_F(TranslateThenCompile, EveryTranslatedFormCompiles) {
    const char* scripts[] = {
        "f x = g x where { g y = h y ; h z = z ; k = 'c' }",
        "f x | x = 'a' | otherwise = 'b' where y = 'c'",
        "data T = A | B Char\nf xs = [ y | B y <- xs ]\ng xs = [ (x, y) | (x, z) <- xs, z, let y = x ]",
        "instance Monad Maybe\ninstance MonadZero Maybe\nf m = do { Just x <- m; let { y = x }; m; return y }",
        "data R = R { a :: Int, b :: Bool } | Q { b :: Bool }\nf = R { b = True }\ng r = r { b = True }",
        "newtype N = N Char\nf = N {}\ng = N 'c'",
        "data S = S !Int Int\nf x = S x x",
        "f :: Int -> Int\nf x = strict g x where g y = y\nh x y = seq x y",
        "(p, Just q) = ('a', Nothing)\nf = \\x -> case x of { [] -> p; (y:_) -> y }",
        "f = ['a', 'b', 'c']",
    };
    for (const char* s : scripts) {
        EXPECT_EQ(compiled(s), "") << s;
        again();
    }
}

}   // namespace
