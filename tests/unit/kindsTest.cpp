// Tests of kind inference: the kinds of type constructors, synonyms, rows and polymorphic components, and kind errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/declSupport.h"

namespace {

class Kinds : public DeclTest {
protected:
    // The types every script here may use, on lines 1 to 3.
    static inline const std::string types = "data Int\ndata Maybe a = Nothing | Just a\ndata Either a b = L a | R b\n";

    // The first argument type of constructor c's type, past its markers.
    static Type firstArgument(const char* c) {
        Type t = name(nm(c)).type;
        // A marked type is a tag paired with (information, body), so two steps of snd reach the
        // body whichever marker it is. Markers can be stacked, as in a forall around a rank2,
        // hence the loop.
        while (isTagged(t, TAG_FORALL) || isTagged(t, TAG_QUALIFIED_TYPE) || isTagged(t, TAG_EXISTENTIAL) ||
               isTagged(t, TAG_RANK2))
            t = snd(snd(t));
        // A function type is ap(ap(arrow, argument), result), so fst drops the result and snd
        // takes the argument. The constructor must have at least one argument, otherwise there is
        // no arrow here to take apart.
        return snd(fst(t));
    }
};

TEST_F(Kinds, KindsOfDeclaredTypes) {
    const struct {
        const char* declarations;
        const char* groups;   // dependencies first; empty: one group per declaration in order
        // Pairs of a type's name and its printed kind. Mutually recursive cases list both types,
        // since a use in one declaration can fix the kind of the other: in U g = U (g (T g)), g is
        // applied to a type, which makes it * -> * for T as well.
        std::vector<std::pair<const char*, const char*>> kinds;
    } cases[] = {
        {"data T f a = T (f a)", "", {{"T", "(* -> *) -> * -> *"}}},
        {"data P a = P", "", {{"P", "* -> *"}}},   // an unconstrained parameter defaults to *
        {"data T a = T (a, Int)", "", {{"T", "* -> *"}}},
        {"data C a => T a = T a | U Int", "", {{"T", "* -> *"}}},
        {"data Rose f a = Rose a (f (Rose f a))", "", {{"Rose", "(* -> *) -> * -> *"}}},
        {"type F = Maybe\ndata U = U (F Int)", "", {{"F", "* -> *"}, {"U", "*"}}},
        {"type K a b = a", "", {{"K", "* -> * -> *"}}},
        {"type R r = Rec (x :: Int | r)", "", {{"R", "row -> *"}}},
        {"data T f = T (forall a. a -> f a)", "", {{"T", "(* -> *) -> *"}}},
        {"data T = T U\ndata U = U T", "Int Maybe Either; T U", {{"T", "*"}, {"U", "*"}}},
        {"data T f = T (U f) | Leaf\ndata U g = U (g (T g))", "Int Maybe Either; T U",
         {{"T", "(* -> *) -> *"}, {"U", "(* -> *) -> *"}}},
    };
    for (const auto& c : cases) {
        std::string groups = c.groups;
        // The lambda returns an empty string when declare succeeds, so anything else in error is
        // the message of a failure.
        std::string error = orError([&] {
            declare(types + c.declarations + "\n", groups);
            return std::string();
        });
        EXPECT_EQ(error, "") << c.declarations;
        for (const auto& [t, kind] : c.kinds) EXPECT_EQ(kindOf(t), kind) << c.declarations << ": " << t;
        again();
    }
}

TEST_F(Kinds, PolymorphicComponentsGetTheirKindsFilled) {
    declare(types + "data T f = T (forall a. a -> f a)\n");
    // The printed type shows the kinds of the outer forall only. The inner forall is printed
    // without its list, which is why the next check digs out the argument and reads the list from
    // the cell.
    EXPECT_EQ(typeOf("T"), "forall [* -> *] / rank2 1 / (forall b. b -> a b) -> T a");
    EXPECT_EQ(kindsList(fst(snd(firstArgument("T")))), "[*]");
}

TEST_F(Kinds, FieldsDeclaredTogetherEachHaveTheirOwnKinds) {
    EXPECT_EQ(orError([&] { declare(types + "data Two = Two { f, g :: forall a. a -> a }\n"); return std::string(); }), "");
    Type t = name(nm("Two")).type;   // rank2 2 / f's type -> g's type -> R
    // The steps below rely on exactly this shape, so a different one has to stop the test before
    // they run.
    ASSERT_EQ(layers(t), "rank2 2 / ");
    // The two inner snd steps pass the rank2 marker to f -> (g -> R). From there snd(fst(...)) is
    // the left side of the arrow, and one more snd, as for g, moves to the right side first.
    Type f = snd(fst(snd(snd(t))));
    Type g = snd(fst(snd(snd(snd(t)))));
    // These compare cells, not structure: both types print alike, yet they must be separate copies
    // although the script writes the signature once for both fields.
    EXPECT_NE(f, g);
    EXPECT_NE(fst(snd(f)), fst(snd(g))) << "each kinds list is filled once";
    EXPECT_EQ(kindsList(fst(snd(f))), "[*]");
    EXPECT_EQ(kindsList(fst(snd(g))), "[*]");
}

TEST_F(Kinds, AClassGetsTheKindsOfItsParameters) {
    // class Functorial f where m :: f a -> a, as the class checks leave it for kind inference.
    declare(types);
    ConsGCScope scanning(1);
    Class c = newClass(findText("Functorial"));
    cclass(c).line = 9;
    cclass(c).arity = 1;
    // Offset 0 is the class parameter f, both in the head and in the member's type; offset 1 is
    // the member's own variable a.
    cclass(c).head = ap(c, mkOffset(0));
    Cell self = ap(c, mkOffset(0));
    Cell arrow = ap(typeArrow, ap(mkOffset(0), mkOffset(1)));
    Cell body = ap(arrow, mkOffset(1));
    Cell qualified = pair(TAG_QUALIFIED_TYPE, pair(cons(self, NIL), body));
    // The list holds one NIL for each of the two variables, f and a. Inference replaces them in
    // place, so the local scheme can be read again after the call.
    Cell scheme = pair(TAG_FORALL, pair(copy(2, NIL), qualified));
    Cell signature = pair(mkInt(9), pair(NIL, scheme));
    cclass(c).members = cons(signature, NIL);
    inferGroupKinds(cons(c, NIL));
    // f is applied to a, and f a is the argument of an arrow, so f must be * -> * and a must be *.
    // The class records only its parameter's kind, while the member's list has both.
    EXPECT_EQ(printed(printKinds, cclass(c).kinds), "* -> *");
    EXPECT_EQ(kindsList(fst(snd(scheme))), "[* -> *, *]");
}

TEST_F(Kinds, KindErrorsInShortAndInFull) {
    const struct {
        const char* declarations;
        const char* groups;
        int line;
        const char* brief;
        const char* full;
    } cases[] = {
        {"data Bad = Bad (Maybe Maybe)", "", 4, "Illegal type \"Maybe Maybe\" in constructor application\n",
         "Kind error in constructor application\n*** expression     : Maybe Maybe\n*** constructor    : Maybe\n"
         "*** kind           : * -> *\n*** does not match : *\n"},
        {"data Bad = Bad (Int Int)", "", 4, "Illegal type \"Int Int\" in constructor application\n",
         "Kind error in constructor application\n*** expression     : Int Int\n*** constructor    : Int\n"
         "*** kind           : *\n*** does not match : * -> *\n"},
        {"data T a = T (a a)", "", 4, "Illegal type \"a a\" in constructor application\n",
         "Kind error in constructor application\n*** expression     : a a\n*** constructor    : a\n"
         "*** kind           : * -> *\n*** does not match : *\n*** because        : unification would give infinite kind\n"},
        {"data T = T (forall a. Either a)", "", 4, "Illegal type in polymorphic type\n",
         "Kind error in polymorphic type\n*** constructor    : Either a\n*** kind           : * -> *\n"
         "*** does not match : *\n"},
        {"data T = T S\ntype S = Maybe", "Int Maybe Either; T S", 5, "Illegal type in synonym definition\n",
         "Kind error in synonym definition\n*** constructor    : Maybe\n*** kind           : * -> *\n"
         "*** does not match : *\n"},
        {"f :: Maybe", "", 4, "Illegal type in type expression\n",
         "Kind error in type expression\n*** constructor    : Maybe\n*** kind           : * -> *\n"
         "*** does not match : *\n"},
    };
    // The same scripts run twice, since kindExpert changes only how an error is worded, not
    // whether or where it is reported.
    for (int expert = 0; expert <= 1; expert++) {
        for (const auto& c : cases) {
            kindExpert = expert;
            std::string script = types + c.declarations + "\n";
            std::string groups = c.groups;
            // rfind with position 0 can match only at the start, so this is a prefix test. A type
            // signature goes through sig, the other cases through declError with their groups.
            bool signature = std::string(c.declarations).rfind("f ::", 0) == 0;
            std::string shown = signature ? sig(script) : declError(script, groups);
            EXPECT_EQ(shown, errorAt(c.line, expert ? c.full : c.brief)) << c.declarations << (expert ? " (in full)" : "");
            again();
        }
    }
}

TEST_F(Kinds, SynonymsAndRowsNeedTheirArguments) {
    const struct {
        const char* declarations;
        const char* message;
    } cases[] = {
        {"type S a = [a]\ndata V = V S", "Not enough arguments for type synonym \"S\""},
        {"data T r = T ((x :: Int | r) Int)", "Illegal use of row in (x::Int | a) Int\n"},
    };
    for (const auto& c : cases) {
        std::string shown = declError(types + c.declarations + "\n");
        int line = std::string(c.declarations).find('\n') == std::string::npos ? 4 : 5;
        EXPECT_EQ(shown, errorAt(line, c.message)) << c.declarations;
        again();
    }
}

}  // namespace
