// Tests of type, data, newtype and restricted type declarations: constructors, selectors, synonyms, Eval instances.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/primitives.h"
#include "tests/unit/declSupport.h"

namespace {

class TypeDecls : public DeclTest {
protected:
    // The types every script here may use, on lines 1 and 2.
    static inline const std::string types = "data Int\ndata Bool = False | True\n";

    // A selector's (constructor, position) list.
    static std::string fieldsOf(const char* selector) {
        std::string out = "[";
        // Walks the selector's defn, a list whose items pair a constructor with the 1-based
        // position of the field in it. Out holds just the bracket before the first item, so the
        // size test puts a comma between items and none in front.
        for (Cell l = name(nm(selector)).defn; l != NIL; l = snd(l)) {
            if (out.size() > 1) out += ", ";
            out += "(" + std::string(textToStr(name(fst(fst(l))).text)) + ", " + std::to_string(intOf(snd(fst(l)))) + ")";
        }
        return out + "]";
    }
    // The strict positions of a constructor, or "lazy" when it has none.
    static std::string strictOf(const char* c) {
        Cell defn = name(nm(c)).defn;
        // A constructor without strict fields has itself as its defn. Another value that is not a
        // pair, such as the nameId a newtype's constructor gets, comes out as "?" and so cannot
        // pass for lazy.
        if (!isPair(defn)) return defn == nm(c) ? "lazy" : "?";
        std::string out;
        // With strict fields, the first half of the pair lists their positions, counted from 1.
        // For MkT a !Bool the list holds just 2, and the result is "2".
        for (Cell ks = fst(defn); ks != NIL; ks = snd(ks)) out += (out.empty() ? "" : " ") + std::to_string(intOf(fst(ks)));
        return out;
    }
};

TEST_F(TypeDecls, ConstructorsAreNumberedAndTyped) {
    declare(types + "data P = P Int\ndata Colour = Red | Green | Blue\ndata T a = MkT a !Bool | Int :+ a\n"
                    "data C a => Q a = Q a | U Int\ndata E = MkE a\nnewtype N a = N [a]\n");
    // The expected numbers depend on how many constructors the type has: a sole one gets 3, as P
    // and MkE do, while several count up from 4 in source order, so Red, Green and Blue are 4, 5
    // and 6. Arity counts the fields and not the context, which is why Q has arity 1 although its
    // type starts with C a.
    const struct {
        const char* constructor;
        int number;
        int arity;
        int line;
        const char* type;
    } cases[] = {
        {"P", 3, 1, 3, "Int -> P"},
        {"Red", 4, 0, 4, "Colour"},
        {"Green", 5, 0, 4, "Colour"},
        {"Blue", 6, 0, 4, "Colour"},
        {"MkT", 4, 2, 5, "forall [*] / a -> Bool -> T a"},
        {":+", 5, 2, 5, "forall [*] / Int -> a -> T a"},
        {"Q", 4, 1, 6, "forall [*] / => / C a => a -> Q a"},
        {"U", 5, 1, 6, "forall [*] / Int -> Q a"},   // no offset in its fields: no context
        {"MkE", 3, 1, 7, "forall [*] / exists 1 / a -> E"},
        {"N", 3, 1, 8, "forall [*] / [a] -> N a"},
    };
    for (const auto& c : cases) {
        // This check is fatal because the lines below would otherwise read the table's entry 0 and
        // report misleading differences.
        ASSERT_NE(nm(c.constructor), 0) << c.constructor;
        EXPECT_EQ(name(nm(c.constructor)).number, c.number) << c.constructor;
        EXPECT_EQ(name(nm(c.constructor)).arity, c.arity) << c.constructor;
        EXPECT_EQ(name(nm(c.constructor)).line, c.line) << c.constructor;
        EXPECT_EQ(typeOf(c.constructor), c.type) << c.constructor;
    }
    EXPECT_EQ(strictOf("MkT"), "2");
    EXPECT_EQ(strictOf("P"), "lazy");
    EXPECT_EQ(name(nm("N")).defn, nameId) << "a newtype's constructor is the identity";
    EXPECT_EQ(namesOf(tycon(tc("Colour")).defn), "[Red, Green, Blue]");
}

TEST_F(TypeDecls, RecordsMakeSelectors) {
    // Field x is shared by both constructors of R, which is allowed within one type and makes one
    // selector with two entries. Field y belongs to A alone.
    declare(types + "data R = A { x, y :: Int } | B { x :: Int }\ndata S = S { s :: Bool }\n");
    // The type's defn holds the constructors first and then the selectors, with x listed once.
    EXPECT_EQ(namesOf(tycon(tc("R")).defn), "[A, B, x, y]");
    // The entry of the later constructor comes first: B is ahead of A, and x is field 1 in both.
    EXPECT_EQ(fieldsOf("x"), "[(B, 1), (A, 1)]");
    EXPECT_EQ(fieldsOf("y"), "[(A, 2)]");
    EXPECT_EQ(name(nm("x")).number, NUMBER_SELECTOR);
    EXPECT_EQ(name(nm("A")).arity, 2);
    EXPECT_EQ(typeOf("A"), "Int -> Int -> R");
    // Stops the test on an empty list, since the next checks take its head and tail.
    ASSERT_NE(selDefns, NIL);
    // The declarations are checked newest first.
    EXPECT_EQ(namesOf(fst(selDefns)), "[x, y]");
    // S is declared last and so checked first; R's group is added in front of it afterwards.
    EXPECT_EQ(namesOf(fst(snd(selDefns))), "[s]");
    // The same order shows here: R is handled last, and B is its last constructor with labels, so
    // B's entry is at the head.
    EXPECT_EQ(fst(fst(labelledConstrs)), nm("B"));
}

TEST_F(TypeDecls, DeclarationErrors) {
    const struct {
        const char* declarations;
        int line;
        const char* message;
    } cases[] = {
        // The declarations are checked newest first: a clash is found at the older one.
        {"data Int", 3, "Repeated definition of type constructor \"Int\""},
        {"data C = C", 3, "\"C\" used as both class and type constructor"},
        {"data T a a = Mk a", 3, "Repeated type variable \"a\" on left hand side"},
        {"type T = [T]", 3, "Recursive type synonym \"T\""},
        {"type A = B\ntype B = A", 3, "Type synonyms \"A\" and \"B\" are mutually recursive"},
        {"data T = T (forall a. a -> a) deriving (Show)", 3,
         "Cannot derive instances for types with polymorphic components"},
        {"data E = MkE a deriving (Show)", 3, "Cannot derive instances for types with existentially typed components"},
        {"data E = MkE { f :: a }", 3, "Cannot use selectors with existentially typed components"},
        {"data T = A | A", 3, "Repeated definition for constructor function \"A\""},
        {"data T = True", 2, "Repeated definition for constructor function \"True\""},
        {"data R = A { x :: Int, x :: Bool }", 3, "Repeated field name \"x\" for constructor \"A\""},
        {"data R = A { x :: Int }\ndata S = B { x :: Int }", 3, "Repeated definition for selector \"x\""},
        {"data R = A { negate :: Int }", 3, "Repeated definition for selector \"negate\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(declError(types + c.declarations + "\n"), errorAt(c.line, c.message)) << c.declarations;
        // Every round declares Int and Bool again, and a second definition of a type is itself an
        // error, as the first row shows. The earlier round's declarations must therefore be gone.
        again();
    }
}

TEST_F(TypeDecls, SynonymsExpandFully) {
    // A uses Pair before its declaration, so the expected "(Int,Int)" also depends on Pair being
    // handled first, whatever the source order.
    declare(types + "type A = Pair Int\ntype Pair a = (a, a)\ntype F = Maybe\ndata Maybe a = Nothing | Just a\n");
    EXPECT_EQ(printed(printType, tycon(tc("A")).defn), "(Int,Int)") << "a body is expanded after what it uses";
    // Opened before the cells below are built, as they are held only by C++ locals.
    ConsGCScope scanning(1);
    const struct {
        Cell type;
        const char* expanded;
    } cases[] = {
        {ap(tc("Pair"), tc("Bool")), "(Bool,Bool)"},
        {ap(tc("F"), tc("Int")), "Maybe Int"},   // the extra argument stays applied
        {ap(typeList, tc("A")), "[(Int,Int)]"},
        {tc("Pair"), "Pair"},                     // too few arguments: left alone
    };
    for (const auto& c : cases) EXPECT_EQ(printed(printType, fullExpand(c.type)), c.expanded) << c.expanded;
}

TEST_F(TypeDecls, RestrictedSynonymsStayOpaqueOutsideTheirBindings) {
    declare(types + "type T = Int in f, g\n");
    ASSERT_NE(typeInDefns, NIL);
    // Each item of typeInDefns starts with the synonym's type constructor.
    Tycon t = fst(fst(typeInDefns));
    EXPECT_EQ(t, tc("T"));
    EXPECT_EQ(printed(printType, tycon(t).defn), "Int");
    ConsGCScope scanning(1);
    Cell bound = fullExpand(t);
    EXPECT_EQ(bound, t) << "a restricted synonym is not expanded";
    // Marking T as an ordinary synonym by hand gives clearTypeIns something to undo; otherwise the
    // next check would pass even if the call left T untouched.
    tycon(t).what = TYCON_SYNONYM;
    clearTypeIns();
    EXPECT_EQ(tycon(t).what, TYCON_SYNONYM_RESTRICTED);
    EXPECT_EQ(typeInDefns, NIL);
}

TEST_F(TypeDecls, NewTypesGetEvalInstancesFollowingTheirRepresentation) {
    std::string script = types +
            "newtype N = N Int\n"
            "newtype M a = M a\n"
            "type R = Int in f\n"
            "type RM = Maybe in f\ndata Maybe a = Nothing | Just a\n"
            "newtype L a = L [a]\n"
            "newtype W = W (forall a. a -> a)\n"
            "type S a = a\nnewtype X a = X (S a)\n"
            "newtype Y a b = Y (Z b)\nnewtype Z x = Z x\n"
            "newtype A a = A (B a)\nnewtype B a = B (K a)\nnewtype K2 a = K2 a\nnewtype K a = K (K2 a)\n"
            "newtype P = P Q\nnewtype Q = Q P\n"
            "data D a = D a\n";
    // The second argument lists the types in dependency order, each group after those it uses: Z
    // before Y, and K2, K, B before A, though the script declares them the other way round in
    // part. Semicolons separate the groups, and P and Q share one because each is made of the
    // other.
    EXPECT_EQ(orError([&] {
                  declare(script, "Int; Bool; N; M; R; Maybe; RM; L; W; S; X; Z; Y; K2; K; B; A; P Q; D");
                  return std::string();
              }),
              "");
    // A newtype needs what its representation needs. For A the chain runs through B, K and K2 down
    // to the variable a, giving Eval a; Y a b holds only Z b, so just b counts. N stops at Int, a
    // data type, and needs nothing. D is a data type too, so its context is empty although it has
    // a field of type a.
    const struct {
        const char* type;
        const char* context;
    } cases[] = {
        {"N", "()"}, {"M", "Eval a"}, {"R", "()"},
        {"RM", "none"},   // it stands for a type constructor, not a type {"L", "()"}, {"W", "none"}, {"X", "Eval a"},
        {"Y", "Eval b"},   // declared before the newtype it is made of
        {"Z", "Eval a"}, {"A", "Eval a"}, {"B", "Eval a"}, {"K", "Eval a"}, {"K2", "Eval a"},
        {"P", "()"}, {"Q", "()"},   // mutually recursive
        {"D", "()"}, {"Int", "()"},
    };
    for (const auto& c : cases) EXPECT_EQ(evalContext(c.type), c.context) << c.type;
}

TEST_F(TypeDecls, StrictFieldsMustBeEvaluable) {
    // A strict field needs Eval for its type. Here that is Eval a, which the empty context of S
    // cannot supply.
    EXPECT_EQ(declError(types + "data S a = S !a\n"),
              errorAt(3, "Illegal datatype strictness annotation:\n*** Constructor : S\n*** Context     : ()\n"
                         "*** Required    : Eval a\n"));
    again();
    // Stating Eval a on the declaration makes the same field legal. Bool needs no such context, as
    // its own Eval instance asks for nothing.
    declare(types + "data Eval a => S a = S !a\ndata T = MkT Int !Bool\n");
    EXPECT_EQ(strictOf("S"), "1");
    EXPECT_EQ(strictOf("MkT"), "2");
}

}  // namespace
