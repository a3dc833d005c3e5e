// Tests of the resolution of type expressions: signatures, contexts, polymorphic components and their errors.
#include <gtest/gtest.h>

#include <string>

#include "tests/unit/declSupport.h"

namespace {

class TypeExprs : public DeclTest {
protected:
    // The types every script here declares, on lines 1 to 3; a signature goes on line 4.
    static inline const std::string types = "data Int\ndata Bool = False | True\ndata Maybe a = Nothing | Just a\n";

    // n type variables applied to each other, a0 a1 .. a(n-1).
    static std::string manyVars(int n, const char* stem = "a") {
        std::string s;
        // The number keeps the names distinct, so a long list cannot fail for a repeated variable
        // instead of its length. For n = 3 the result is "a0 a1 a2", which reads equally as
        // parameters, constructor fields or a type application.
        for (int i = 0; i < n; i++) s += (i ? " " : "") + std::string(stem) + std::to_string(i);
        return s;
    }
};

TEST_F(TypeExprs, SignaturesAreQuantifiedOverTheirVariablesInOrder) {
    // Variables are numbered by first appearance and printed as a, b and so on, whatever the
    // source calls them. In "f a -> a" the f comes first, so it prints as a with kind * -> *. In
    // "b -> (forall a. a -> b) -> b" the outer b prints as a and the bound a as b. The number
    // after rank2 is the position of the polymorphic argument, 1 or 2 in these rows.
    const struct {
        const char* signature;
        const char* scheme;
    } cases[] = {
        {"f :: a -> b -> a", "forall [*, *] / a -> b -> a"},
        {"f :: Int -> Bool", "Int -> Bool"},   // no variables: not wrapped
        {"f :: f a -> a", "forall [* -> *, *] / a b -> b"},
        {"f :: (a, Maybe b) -> ()", "forall [*, *] / (a,Maybe b) -> ()"},
        {"f :: C a => a -> Bool", "forall [*] / => / C a => a -> Bool"},
        {"f :: C (Maybe a) => [a] -> a", "forall [*] / => / C (Maybe a) => [a] -> a"},
        {"f :: (forall a. a -> a) -> Int", "rank2 1 / (forall a. a -> a) -> Int"},
        {"g :: Int -> (forall a. [a] -> Int) -> Bool", "rank2 2 / Int -> (forall a. [a] -> Int) -> Bool"},
        {"f :: b -> (forall a. a -> b) -> b", "forall [*] / rank2 2 / a -> (forall b. b -> a) -> a"},
        {"f :: (forall a. C a => a -> a) -> Int", "rank2 1 / (forall a. C a => a -> a) -> Int"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sig(types + c.signature + "\n"), c.scheme) << c.signature;
        again();
    }
}

TEST_F(TypeExprs, SignatureErrors) {
    // C takes one argument of kind *, while a lacks predicate needs a row. The last two rows hold
    // the same conflict in opposite orders: the predicate read first fixes the kind of r, and the
    // second one is reported. In "C a => Int" the variable a occurs only in the context, so
    // nothing could ever determine it.
    const struct {
        const char* signature;
        const char* message;
    } cases[] = {
        {"f :: a -> Foo", "Undefined type constructor \"Foo\""},
        {"f :: D a => a", "Undefined class \"D\""},
        {"f :: C a b => a -> b", "Wrong number of arguments for class \"C\""},
        {"f :: C a => Int", "Ambiguous type signature in type declaration\n*** ambiguous type : C a => Int\n"},
        {"f :: Maybe", "Illegal type in type expression\n"},
        {"f :: (C r, r\\x) => r -> Int", "Illegal type in lacks predicate\n"},
        {"f :: (r\\x, C r) => Rec r -> Int", "Illegal type in class constraint\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sig(types + c.signature + "\n"), errorAt(4, c.message)) << c.signature;
        again();
    }
}

TEST_F(TypeExprs, AnAmbiguousSignatureNamesWhatItIsAssignedTo) {
    // Passing f as the second argument adds the "assigned to" line to the message; the same
    // signature without it, in the test above, ends after the ambiguous type.
    Cell f = pair(TAG_VARID, findText("f"));
    EXPECT_EQ(sig(types + "f :: C a => Int\n", f),
              errorAt(4, "Ambiguous type signature in type declaration\n*** ambiguous type : C a => Int\n"
                         "*** assigned to    : f\n"));
}

TEST_F(TypeExprs, PolymorphicComponentErrors) {
    // A bound variable found nowhere is reported as unused, but one found only in the context, as
    // in "forall a. C a => Int", counts as used and is reported as ambiguous.
    const struct {
        const char* declaration;
        const char* message;
    } cases[] = {
        {"data T = T (forall a, a. a -> a)", "Duplicated quantified variable a"},
        {"data T a = Mk (forall a. a -> a)", "Local quantifier for a hides an outer use"},
        {"data T = T (forall a, b. a -> a)", "Locally quantified variable b is not used"},
        {"data T = T (forall a. C a => Int)", "Ambiguous type signature in type component\n*** ambiguous type : C a => Int\n"},
        {"type T = a", "Undefined type variable \"a\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(declError(types + c.declaration + "\n"), errorAt(4, c.message)) << c.declaration;
        again();
    }
}

TEST_F(TypeExprs, ALacksPredicateTakesOneRow) {
    // The grammar only writes r\x; a predicate with more arguments is refused all the same.
    ConsGCScope scanning(1);
    Cell r = pair(TAG_VARID, findText("r"));
    Cell s = pair(TAG_VARID, findText("s"));
    Cell vars = cons(r, cons(s, NIL));
    // One lacks predicate on label x with two arguments, r and s, both of them in the variable
    // list so that only the count is wrong.
    Cell lacks = ap(ap(mkExt(findText("x")), r), s);
    EXPECT_TRUE(contains(reported([&] { depPredExp(7, vars, lacks); }),
                         "Wrong number of arguments for lacks predicate"));
    Cell one = ap(mkExt(findText("x")), r);
    // The predicate is resolved in place: the same cell comes back, with its argument r replaced
    // by offset 0, its position in vars.
    EXPECT_EQ(depPredExp(7, vars, one), one);
    EXPECT_EQ(snd(one), mkOffset(0));
}

TEST_F(TypeExprs, AVariableScopedByAnAnnotationWinsOverTheVariableList) {
    ConsGCScope scanning(1);
    // This cell and the a built further down have the same text but are different cells, so
    // comparing cells shows which of the two a lookup found.
    Cell scoped = pair(TAG_VARID, findText("a"));
    Cell kind = mkInt(7);
    Cell entry = pair(scoped, kind);
    Cell frame = cons(entry, NIL);
    // btyvars is a list of frames, each a list of pairs of a variable and its kind; here it has
    // one frame with one entry.
    btyvars = cons(frame, NIL);
    Cell a = pair(TAG_VARID, findText("a"));
    Cell b = pair(TAG_VARID, findText("b"));
    Cell vars = cons(a, cons(b, NIL));
    EXPECT_EQ(depTypeVar(1, vars, findText("a")), scoped);
    // The scoped a still takes up position 0 of vars, so b is offset 1.
    EXPECT_EQ(depTypeVar(1, vars, findText("b")), mkOffset(1));
    Cell t = ap(ap(typeArrow, a), b);
    List free = collectTypeVars(t, NIL, NIL);
    ASSERT_EQ(length(free), 1) << "a scoped variable is not one of the type's own";
    EXPECT_EQ(fst(free), b);
    EXPECT_EQ(kindAtom(0, scoped), kind) << "its kind is kept in its entry";
    // The frame belongs to this test alone, and btyvars is a global that would go on referring to
    // it.
    btyvars = NIL;
}

TEST_F(TypeExprs, DependenciesAreTheScriptsOwnTypesEachOnce) {
    declare(types);
    ConsGCScope scanning(1);
    Cell maybe = pair(TAG_CONID, findText("Maybe"));
    // Stands for Maybe Int -> Maybe [], with two separate cells naming Maybe, so a single
    // dependency means that duplicates are found by the type constructor and not by the cell. The
    // bare list constructor is an argument of the wrong kind for Maybe, which does not matter to
    // collecting names.
    Cell t = ap(ap(typeArrow, ap(maybe, tc("Int"))), ap(pair(TAG_CONID, findText("Maybe")), typeList));
    tyconDefns = cons(tc("Maybe"), NIL);   // Int is not the current script's
    currentDeps = NIL;
    depTypeExp(1, NIL, t);
    ASSERT_NE(currentDeps, NIL);
    EXPECT_EQ(fst(currentDeps), tc("Maybe"));
    EXPECT_EQ(snd(currentDeps), NIL);
    tyconDefns = NIL;
}

TEST_F(TypeExprs, AVariableListHoldsAtMostAllOffsets) {
    // Offsets start at 0 and the limit itself is already too many, so the longest list has one
    // variable fewer than MAX_TYPE_VARS.
    const int most = MAX_TYPE_VARS - 1;
    EXPECT_FALSE(contains(sig(types + "f :: " + manyVars(most) + "\n"), "ERROR")) << "the largest list is accepted";
    again();
    // The first three rows go one over the limit in a signature, a left-hand side and a
    // constructor's fields. In the last the left-hand side is just full, and the b bound inside
    // the component is the one too many, so the message names the component.
    const struct {
        std::string text;
        const char* where;
    } cases[] = {
        {"f :: " + manyVars(most + 1) + "\n", "type declaration"},
        {"data T " + manyVars(most + 1) + "\n", "type declaration"},
        {"data T = T " + manyVars(most + 1) + "\n", "type declaration"},
        {"data T " + manyVars(most) + " = T (forall b. b -> b)\n", "type component"},
    };
    for (const auto& c : cases) {
        // Only the signature row starts with f; the others start with "data" and go through
        // declError.
        bool signature = c.text[0] == 'f';
        std::string shown = signature ? sig(types + c.text) : declError(types + c.text);
        EXPECT_EQ(shown, errorAt(4, std::string("Too many type variables in ") + c.where + "\n")) << c.where;
        again();
    }
}

}  // namespace
