// Tests of unification: variables, synonyms, rows, predicates, instances, schemes and polymorphic fields.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/unit/typeSupport.h"

namespace {

// Two sides to unify, each under its own base.
struct Sides {
    // A type is read with its base: mkOffset(n) inside t1 means variable o1 + n of the store. A
    // side that holds no offsets, such as Int or a variable given by number as mkInt(v), can take
    // base 0.
    Type t1;
    int o1;
    Type t2;
    int o2;
};

// A side is built by a function and not stored ready-made, because run empties the store before it
// calls build. Variables taken earlier would be gone by the time unify saw them.
struct UnifyCase {
    const char* name;
    std::function<Sides()> build;
    bool ok;
    const char* reason;   // unifyFails after a failure (null: no reason)
    const char* result;   // side 1 copied out after a success (null: not checked)
};

// Fixture for the tables of unification cases. SetUp declares the synonyms, over builds two sides
// that share their variables, and run unifies them and compares the verdict, the reason and the
// printed result.
class Unify : public TypeTest {
protected:
    Tycon synId = 0, synK = 0, synL = 0, synFn = 0, synArr = 0, synP = 0, tyT2 = 0;
    // These are positions and not variables, so the same three cells serve in synonym bodies, in
    // schemes and in the sides of a case; the base given with the type decides what they stand
    // for.
    Cell a = mkOffset(0), b = mkOffset(1), c = mkOffset(2);

    // The order matters: the basic types must exist before a right side mentions them, and K must
    // be declared before P, whose right side applies it.
    void SetUp() override {
        TypeTest::SetUp();
        declareBasicTypes();
        synId = synonym("Id", 1, a);             // type Id a = a
        synK = synonym("K", 1, typeIntT);        // type K a = Int
        synL = synonym("L", 1, listOf(a));       // type L a = [a]
        synFn = synonym("Fn", 2, fn(a, b));      // type Fn a b = a -> b
        synArr = synonym("Arr", 0, typeArrow);   // type Arr = (->)
        // P does not drop its parameter itself. That the parameter is a phantom shows only when K,
        // on its right side, is looked through as well.
        synP = synonym("P", 1, ap(synK, a));     // type P a = K a
        tyT2 = addPrimTycon(findText("T2"), simpleKind(2), 2, TYCON_DATATYPE, NIL);
    }

    static Tycon synonym(const char* text, int arity, Type rhs) {
        // The arity counts the parameters written on the left of the synonym, while the kind
        // counts what it can still be applied to. Arr has arity 0 but takes two arguments, so in
        // Arr Int Bool both are surplus to the expansion.
        Kind k = arity == 0 ? simpleKind(2) : simpleKind(arity);   // Arr is (->)'s synonym
        return addPrimTycon(findText(text), k, arity, TYCON_SYNONYM, rhs);
    }

    // Both sides over one block of n fresh variables (offsets 0 .. n-1).
    static Sides over(int n, Type t1, Type t2) {
        // Both sides get the same base, so mkOffset(0) on the left and on the right is one and the
        // same variable.
        int o = newTyvars(n);
        return {t1, o, t2, o};
    }

    // The same over variables of kind row (the tails of rows), but for those listed as fields.
    static Sides overRows(int n, Type t1, Type t2, int fields = 0) {
        Sides s = over(n, t1, t2);
        // The kinds are set after the block is allocated and before unify runs, since a variable
        // is bound only to something of its own kind. Offsets below fields keep the kind that
        // newTyvars gave them.
        for (int i = fields; i < n; i++) tyvars[s.o1 + i].kind = SPEC_ROW;
        return s;
    }

    // Side 2 is compared too unless it prints its fields in another order.
    void run(const std::vector<UnifyCase>& cases, bool bothSides = true) {
        for (auto& k : cases) {
            // The store is emptied before build, not after it, because build allocates and
            // sometimes binds the variables of the case.
            emptySubstitution();
            Sides s = k.build();
            // The marker shows that unify sets unifyFails itself: a success must leave it null,
            // and so must a failure without a reason. A text left from an earlier case cannot pass
            // for the right one.
            unifyFails = "stale";
            bool ok = unify(s.t1, s.o1, s.t2, s.o2);
            EXPECT_EQ(ok, k.ok) << k.name;
            if (ok) {
                EXPECT_EQ(unifyFails, nullptr) << k.name;
                if (k.result != nullptr) EXPECT_EQ(copied(s.t1, s.o1), k.result) << k.name;
                // After a success both sides should denote one type, so both are printed. Tables
                // with synonyms switch this off too, because a side keeps its own spelling: L a
                // with [Int] prints L Int on one side and [Int] on the other.
                if (k.result != nullptr && bothSides) EXPECT_EQ(copied(s.t2, s.o2), k.result) << k.name << " (side 2)";
            } else {
                // EXPECT_STREQ takes two null pointers as equal, so a null reason in the table
                // demands that unify gave none.
                EXPECT_STREQ(unifyFails, k.reason) << k.name;
            }
        }
    }
};

// ------------------------------------------------ variables

TEST_F(Unify, Variables) {
    // The argument and the result of a function share their bindings. In a -> [a] with b -> b the
    // arguments make a and b one variable, and the results then ask for a = [a], which is refused.
    // In a -> b with Int -> a, b becomes Int by way of a.
    run({
        {"a with [a]", [&] { return over(1, a, listOf(a)); }, false, "unification would give infinite type", nullptr},
        {"[a] with a", [&] { return over(1, listOf(a), a); }, false, "unification would give infinite type", nullptr},
        {"a with a", [&] { return over(1, a, a); }, true, nullptr, "a"},
        {"a with b", [&] { return over(2, a, b); }, true, nullptr, "a"},
        {"a -> b with Int -> a", [&] { return over(2, fn(a, b), fn(typeIntT, a)); }, true, nullptr, "Int -> Int"},
        {"a -> [a] with b -> b", [&] { return over(2, fn(a, listOf(a)), fn(b, b)); }, false,
         "unification would give infinite type", nullptr},
        {"Int with Bool", [&] { return over(0, typeIntT, typeBoolT); }, false, nullptr, nullptr},
        {"(->) Int with Int -> Bool", [&] { return over(0, ap(typeArrow, typeIntT), fn(typeIntT, typeBoolT)); }, false,
         "incompatible constructors", nullptr},
        {"m a with T2 Int Bool",
         [&] {
             // Applications are matched from the outside in: T2 Int Bool is (T2 Int) Bool, so the
             // argument gives b = Bool and the head gives a = T2 Int. That head still takes one
             // argument, hence the kind * -> *.
             Sides s = over(2, ap(a, b), ap(ap(tyT2, typeIntT), typeBoolT));
             tyvars[s.o1].kind = kindStarStar;
             return s;
         },
         true, nullptr, "T2 Int Bool"},
        {"f a b with [Int]",
         [&] {
             // Here the left side has one argument more than the right. Once c has met Int, the
             // application of a to b is left against the bare list constructor, which is no
             // application.
             Sides s = over(3, ap(ap(a, b), c), listOf(typeIntT));
             tyvars[s.o1].kind = simpleKind(2);
             return s;
         },
         false, nullptr, nullptr},
        {"m with Int, m of kind * -> *",
         [&] {
             Sides s = over(1, a, typeIntT);
             tyvars[s.o1].kind = kindStarStar;
             return s;
         },
         false, "kinds do not match", nullptr},
        {"m with a, of different kinds",
         [&] {
             // Two variables of different kinds are reported in other words than a variable
             // against a type, the case before this one.
             Sides s = over(2, a, b);
             tyvars[s.o1].kind = kindStarStar;
             return s;
         },
         false, "constructor variable kinds do not match", nullptr},
        {"a variable under another base",
         [&] {
             int o = newTyvars(2);
             // The binding carries its own base, so the a inside [a] is read under o. When the
             // argument has made a = Int, b reads as [Int] and agrees with the result on side 2.
             bindTv(o + 1, listOf(a), o);   // b = [a]
             return Sides{fn(a, b), o, fn(typeIntT, listOf(typeIntT)), 0};
         },
         true, nullptr, "Int -> [Int]"},
    });
}

// Variables numbered below fixedVarLimit may not be bound, and Skolem variables may not be bound
// to a type. This needs a loop of its own, because the limit has to be in force during unify and
// gone afterwards.
TEST_F(Unify, FixedAndSkolemVariables) {
    // The Skolem mark is stored in the field that otherwise tells of a binding, but tyvarIsBound
    // still answers false for such a variable, as the end of this test checks.
    auto skolem = [](int v) { tyvars[v].bound = SPEC_SKOLEM; };
    struct Rigid {
        const char* name;
        std::function<Sides()> build;
        // With 0 no variable is fixed and with maxInt all of them are. A value of -1 leaves the
        // limit that build has set, for a case that knows it only after allocating its variables.
        int limit;
        bool ok;
        const char* reason;
    };
    std::vector<Rigid> cases = {
        {"two variables, nothing may be bound", [&] { return over(2, a, b); }, model::maxInt, false, "types do not match"},
        {"a variable with Int, nothing may be bound", [&] { return over(1, a, typeIntT); }, model::maxInt, false,
         "types do not match"},
        {"a variable with itself, nothing may be bound", [&] { return over(1, a, a); }, model::maxInt, true, nullptr},
        {"Skolem with Int",
         [&] {
             Sides s = over(1, a, typeIntT);
             skolem(s.o1);
             return s;
         },
         0, false, "cannot instantiate Skolem constant"},
        {"two Skolems",
         [&] {
             // Neither of two different Skolems can give way to the other, so they fail like two
             // different types. One Skolem against a free variable succeeds in the next case.
             Sides s = over(2, a, b);
             skolem(s.o1);
             skolem(s.o1 + 1);
             return s;
         },
         0, false, "types do not match"},
        {"Skolem with a free variable",
         [&] {
             Sides s = over(2, a, b);
             skolem(s.o1);
             return s;
         },
         0, true, nullptr},
        {"a fixed variable with a free one",
         [&] {
             // The two variables are allocated one after the other so that the limit can fall
             // between them: the first number is below o and fixed, the second is o itself and
             // free.
             int fixed = newTyvars(1);
             int o = newTyvars(1);
             fixedVarLimit = o;
             return Sides{mkInt(fixed), 0, a, o};
         },
         -1, true, nullptr},
    };
    for (auto& k : cases) {
        emptySubstitution();
        Sides s = k.build();
        if (k.limit >= 0) fixedVarLimit = k.limit;
        bool ok = unify(s.t1, s.o1, s.t2, s.o2);
        // The limit is global and is put back at once. The check after the loop sets no limit of
        // its own and needs variable v + 1 to be bindable.
        fixedVarLimit = 0;
        EXPECT_EQ(ok, k.ok) << k.name;
        if (!ok) EXPECT_STREQ(unifyFails, k.reason) << k.name;
    }
    // The free side is the one bound.
    emptySubstitution();
    int v = newTyvars(2);
    skolem(v);
    // The Skolem is passed as side 1, so unify has to turn the binding round: v + 1 comes to point
    // at v, and v stays unbound.
    ASSERT_TRUE(unify(mkInt(v), 0, mkInt(v + 1), 0));
    EXPECT_FALSE(tyvarIsBound(v));
    EXPECT_TRUE(tyvarIsBound(v + 1));
}

// ------------------------------------------------ synonyms

TEST_F(Unify, Synonyms) {
    // A printed synonym keeps its name and arguments, but a variable bound to one receives the
    // expansion, so a with L Int prints [Int]. K a with K Bool leaves a unbound, because the
    // expansion of K drops its parameter. Fn Int has one argument where two are needed, so it
    // cannot be expanded and does not meet (->) Int.
    run({
        {"L Int with L Int", [&] { return over(0, ap(synL, typeIntT), ap(synL, typeIntT)); }, true, nullptr, "L Int"},
        {"L a with [Int]", [&] { return over(1, ap(synL, a), listOf(typeIntT)); }, true, nullptr, "L Int"},
        {"a with L Int", [&] { return over(1, a, ap(synL, typeIntT)); }, true, nullptr, "[Int]"},
        {"Fn a b with Int -> Bool", [&] { return over(2, ap(ap(synFn, a), b), fn(typeIntT, typeBoolT)); }, true, nullptr,
         "Fn Int Bool"},
        {"Id (Id a) with Bool", [&] { return over(1, ap(synId, ap(synId, a)), typeBoolT); }, true, nullptr, "Id (Id Bool)"},
        {"Arr Int Bool with Int -> Bool", [&] { return over(0, ap(ap(synArr, typeIntT), typeBoolT), fn(typeIntT, typeBoolT)); },
         true, nullptr, "Arr Int Bool"},
        {"Arr Int Bool with Int -> Int", [&] { return over(0, ap(ap(synArr, typeIntT), typeBoolT), fn(typeIntT, typeIntT)); },
         false, nullptr, nullptr},
        {"Fn Int (too few arguments) with (->) Int", [&] { return over(0, ap(synFn, typeIntT), ap(typeArrow, typeIntT)); },
         false, nullptr, nullptr},
        // A phantom parameter: K Bool and K Char are both Int.
        {"K Bool with K Int", [&] { return over(0, ap(synK, typeBoolT), ap(synK, typeIntT)); }, true, nullptr, "K Bool"},
        {"K a with K Bool", [&] { return over(1, ap(synK, a), ap(synK, typeBoolT)); }, true, nullptr, "K a"},
        {"P Bool with P Int, through a nested phantom", [&] { return over(0, ap(synP, typeBoolT), ap(synP, typeIntT)); },
         true, nullptr, "P Bool"},
        {"K Bool with Int", [&] { return over(0, ap(synK, typeBoolT), typeIntT); }, true, nullptr, "K Bool"},
        {"L Bool with L Int", [&] { return over(0, ap(synL, typeBoolT), ap(synL, typeIntT)); }, false, nullptr, nullptr},
    },
        false);
}

// Equal heads keep the arguments apart when every parameter shows in the expansion.
TEST_F(Unify, ASynonymAgainstItselfIsNotExpanded) {
    int v = newTyvars(1);
    // Expanding a synonym takes fresh variables from the store, so an unchanged count shows that L
    // was compared argument by argument.
    int before = tyvarsUsed;
    ASSERT_TRUE(unify(ap(synL, mkInt(v)), 0, ap(synL, typeIntT), 0));
    EXPECT_EQ(tyvarsUsed, before);
    EXPECT_EQ(varText(v), "Int");
}

// A surplus argument found past a binding is read under that binding's base.
TEST_F(Unify, SurplusSynonymArgumentsKeepTheirOwnBases) {
    struct Other {
        Tycon from, to;
        bool ok;
    };
    // The two rows tell the bases apart. The side is Int -> Bool when its bases are kept, but
    // would read as Bool -> Bool if the first argument were taken under outer, and then the second
    // row would succeed instead of the first.
    for (Other k : {Other{typeIntT, typeBoolT, true}, Other{typeBoolT, typeBoolT, false}}) {
        emptySubstitution();
        int outer = newTyvars(1);   // offset 0 here is Bool
        int inner = newTyvars(1);   // offset 0 here is Int
        int f = newTyvars(1);
        // The variable f is to stand for Arr Int, which still takes one argument, so its kind is *
        // -> *.
        tyvars[f].kind = kindStarStar;
        bindTv(outer, typeBoolT, 0);
        bindTv(inner, typeIntT, 0);
        // The same offset 0 is used here and in side below, with different meanings: inside this
        // binding it belongs to inner and is Int.
        bindTv(f, ap(synArr, a), inner);   // f = Arr Int
        // This offset 0 is read under outer and is Bool. Arr has arity 0, so both arguments are
        // surplus: one lies behind the binding of f and the other in front of it.
        Type side = ap(mkInt(f), a);       // f Bool, under outer: Int -> Bool
        Type other = fn(k.from, k.to);
        EXPECT_EQ(unify(other, 0, side, outer), k.ok) << typeText(other);
    }
}

// ------------------------------------------------ rows

TEST_F(Unify, Rows) {
    // Builds the row (l::t, m::u | rest). With typeNoRow as the rest the row is closed; with a row
    // variable it is open and can take more fields.
    auto row2 = [&](const char* l, Type t, const char* m, Type u, Type rest) { return rowLink(l, t, rowLink(m, u, rest)); };
    // For two open rows, tail a takes b::Bool, tail b takes a::Int, and a fresh tail behind both
    // is printed as a. When both rows end in the same variable, that tail would have to lack and
    // hold a field at once, so it is refused unless the two sides already list the same labels.
    run({
        {"the same fields in another order",
         [&] { return over(0, row2("a", typeIntT, "b", typeBoolT, typeNoRow), row2("b", typeBoolT, "a", typeIntT, typeNoRow)); },
         true, nullptr, "(a::Int, b::Bool)"},
        {"a tail absorbs the missing field",
         [&] { return overRows(1, rowLink("a", typeIntT, a), row2("b", typeBoolT, "a", typeIntT, typeNoRow)); }, true, nullptr,
         "(a::Int, b::Bool)"},
        {"field types unify",
         [&] { return over(1, rowLink("a", a, typeNoRow), rowLink("a", listOf(typeIntT), typeNoRow)); }, true, nullptr,
         "(a::[Int])"},
        {"field types differ",
         [&] { return over(0, rowLink("a", typeBoolT, typeNoRow), rowLink("a", typeIntT, typeNoRow)); }, false, nullptr,
         nullptr},
        {"two open rows",
         [&] { return overRows(2, rowLink("a", typeIntT, a), rowLink("b", typeBoolT, b)); }, true, nullptr,
         "(a::Int, b::Bool | a)"},
        {"a label missing from a closed row",
         [&] { return over(0, rowLink("a", typeIntT, typeNoRow), rowLink("b", typeBoolT, typeNoRow)); }, false,
         "field mismatch", nullptr},
        {"a closed row with a field left over",
         [&] { return over(0, row2("a", typeIntT, "b", typeBoolT, typeNoRow), rowLink("a", typeIntT, typeNoRow)); }, false,
         "rows are not compatible", nullptr},
        {"a row with a type that is not a row",
         [&] { return over(0, rowLink("a", typeIntT, typeNoRow), typeIntT); }, false, "rows are not compatible", nullptr},
        {"one tail behind different first labels",
         [&] { return overRows(1, rowLink("a", typeIntT, a), rowLink("b", typeBoolT, a)); }, false, "rows are not compatible",
         nullptr},
        {"one tail behind the same labels in another order",
         [&] { return overRows(1, row2("a", typeIntT, "b", typeBoolT, a), row2("b", typeBoolT, "a", typeIntT, a)); }, true,
         nullptr, "(a::Int, b::Bool | a)"},
        {"a row variable with a row that holds it",
         [&] { return overRows(1, a, rowLink("a", typeIntT, a)); }, false, "unification would give infinite type", nullptr},
    },
        false);
}

// The store grows inside row unification and synonym expansion while a variable found before
// is still to be bound: it is held by number, so the move of the array does not matter.
TEST_F(Unify, TheStoreMayGrowWhileAVariableWaitsToBeBound) {
    bool rowGrew = false, synonymGrew = false;
    // The number of unused slots runs from 0 to 3, so the growth falls at different allocations
    // inside unify.
    for (int free = 0; free <= 3; free++) {
        emptySubstitution();
        int o = newTyvars(2);
        tyvars[o].kind = tyvars[o + 1].kind = SPEC_ROW;
        // Fills the store up to exactly free unused slots: the count asked for is one step less
        // those slots and less the variables in use.
        newTyvars(TYVAR_GROW_STEP - free - tyvarsUsed);
        // The store must still have its first size here, or a larger capacity after unify would
        // prove nothing. After a round that grew it, this holds only because emptying the store
        // brings the capacity back.
        ASSERT_EQ(tyvarsCapacity, TYVAR_GROW_STEP);
        Type r1 = rowLink("a", typeIntT, a), r2 = rowLink("b", typeBoolT, b);
        ASSERT_TRUE(unify(r1, o, r2, o)) << free;
        // The result is read through the current array. A binding written into the array from
        // before the move would be missing here.
        EXPECT_EQ(copied(r2, o), "(b::Bool, a::Int | a)") << free;
        rowGrew = rowGrew || tyvarsCapacity > TYVAR_GROW_STEP;

        emptySubstitution();
        o = newTyvars(1);
        newTyvars(TYVAR_GROW_STEP - free - tyvarsUsed);
        // Here o waits while L is expanded, and the expansion takes a variable for the parameter.
        // With no free slot left, that moves the store before o is bound.
        ASSERT_TRUE(unify(a, o, ap(synL, typeIntT), 0)) << free;
        EXPECT_EQ(varText(o), "[Int]") << free;
        synonymGrew = synonymGrew || tyvarsCapacity > TYVAR_GROW_STEP;
    }
    // Without a growth in both halves the rounds above would pass without testing what they are
    // for.
    EXPECT_TRUE(rowGrew && synonymGrew) << "the store grew on the way";
}

// ------------------------------------------------ predicates and instances

TEST_F(Unify, PredicatesCompareAndMatch) {
    // Two variables are allocated so that offset 0 can be read under v and under v + 1, which
    // gives two different variables for the same predicate cell.
    int v = newTyvars(2);
    Cell cA = ap(classC, a), cList = ap(classC, listOf(typeIntT));
    EXPECT_TRUE(samePred(cA, v, cA, v));
    EXPECT_FALSE(samePred(cA, v, cA, v + 1)) << "comparing binds nothing";
    EXPECT_FALSE(tyvarIsBound(v));
    // The goal comes first and the instance head second. Matching may bind the variables of the
    // head: C [Int] against C [a] gives a = Int.
    EXPECT_TRUE(matchPred(cList, 0, ap(classC, listOf(a)), v));
    EXPECT_EQ(varText(v), "Int");
    emptySubstitution();
    v = newTyvars(1);
    int head = newTyvars(1);
    // Here the roles are reversed: C [a] as the goal would fit C [Int] only by making its own
    // variable Int, and matching may not do that.
    EXPECT_FALSE(matchPred(ap(classC, listOf(a)), v, ap(classC, listOf(typeIntT)), head)) << "the goal stays as it is";
    // The arguments agree, so what is refused is the difference of the classes.
    EXPECT_FALSE(unifyPred(ap(classEval, typeIntT), 0, ap(classC, typeIntT), 0));
}

TEST_F(Unify, FindsTheFirstMatchingInstanceAndDropsTheOthersVariables) {
    addCInstances();
    // This instance also fits C [Int], but it is added after the general list instance. The search
    // is expected to return the earlier one and not the more special one.
    Inst extra = addInstance(classC, listOf(typeIntT), NIL, NIL, "C.ListInt");
    struct Find {
        const char* name;
        std::function<Type()> arg;
        Inst* expected;
    };
    Inst none = 0;
    std::vector<Find> cases = {
        {"Int", [&] { return typeIntT; }, &instCInt},
        {"[Int], the first in the list", [&] { return listOf(typeIntT); }, &instCList},
        {"(Int, Bool)", [&] { return pairOf(typeIntT, typeBoolT); }, &instCPair},
        {"()", [&] { return typeUnit; }, &none},
    };
    for (auto& k : cases) {
        emptySubstitution();
        int before = tyvarsUsed;
        Inst found = findInstFor(ap(classC, k.arg()), 0);
        EXPECT_EQ(found, *k.expected) << k.name;
        if (found != 0) {
            // After a match typeOff is the base of the instance's own variables, one for each kind
            // in its list. The store ending right behind them shows that the variables of
            // instances tried and rejected were given back.
            EXPECT_EQ(tyvarsUsed, typeOff + length(inst(found).kinds)) << k.name << ": only the match's variables stay";
        } else {
            EXPECT_EQ(tyvarsUsed, before) << k.name;
        }
    }
    (void)extra;
    emptySubstitution();
    ASSERT_EQ(findInstFor(ap(classC, pairOf(listOf(typeBoolT), typeIntT)), 0), instCPair);
    // The variables of the instance head hold what the goal supplied: the pair ([Bool], Int) gives
    // the first variable [Bool] and the second Int.
    EXPECT_EQ(varText(typeOff), "[Bool]");
    EXPECT_EQ(varText(typeOff + 1), "Int");
}

TEST_F(Unify, TypeMatchesOnlyWithoutBinding) {
    // One variable is allocated beforehand so that the count of 0 at the end shows that
    // typeMatches emptied the store, and not merely that nothing was ever in it.
    int v = newTyvars(1);
    (void)v;
    EXPECT_TRUE(typeMatches(fn(typeIntT, typeUnit), fn(typeIntT, typeUnit)));
    EXPECT_FALSE(typeMatches(fn(typeIntT, typeUnit), fn(typeIntT, typeBoolT)));
    EXPECT_FALSE(typeMatches(pair(TAG_FORALL, pair(kindStarStar, a)), a));
    EXPECT_EQ(tyvarsUsed, 0) << "the store is emptied";
    EXPECT_EQ(fixedVarLimit, 0);
}

// ------------------------------------------------ schemes and polymorphic fields

TEST_F(Unify, SameSchemes) {
    // A scheme lists one kind for each quantified variable, in the order of the offsets: the first
    // entry belongs to a, the second to b.
    Kind twoStars = cons(SPEC_STAR, cons(SPEC_STAR, NIL));
    auto forall = [](Kind ks, Type body) { return pair(TAG_FORALL, pair(ks, body)); };
    // The context sits inside the quantifier, around the body, so its predicates use the same
    // offsets as the type.
    auto qualified = [](List ctx, Type t) { return pair(TAG_QUALIFIED_TYPE, pair(ctx, t)); };
    Cell cA = ap(classC, a), eB = ap(classEval, b);
    struct Same {
        const char* name;
        std::function<Type()> s1, s2;
        bool same;
    };
    // Schemes are compared by position and not up to a reordering: forall a b. a -> b and forall a
    // b. b -> a count as different, and contexts must agree predicate by predicate in the same
    // order and number.
    std::vector<Same> cases = {
        {"equal bodies", [&] { return forall(twoStars, fn(a, b)); }, [&] { return forall(twoStars, fn(a, b)); }, true},
        {"variables swapped", [&] { return forall(twoStars, fn(a, b)); }, [&] { return forall(twoStars, fn(b, a)); }, false},
        {"one quantified", [&] { return forall(twoStars, fn(a, b)); }, [&] { return fn(a, b); }, false},
        {"equal contexts", [&] { return forall(twoStars, qualified(cons(cA, cons(eB, NIL)), fn(a, b))); },
         [&] { return forall(twoStars, qualified(cons(cA, cons(eB, NIL)), fn(a, b))); }, true},
        {"contexts in another order", [&] { return forall(twoStars, qualified(cons(cA, cons(eB, NIL)), fn(a, b))); },
         [&] { return forall(twoStars, qualified(cons(eB, cons(cA, NIL)), fn(a, b))); }, false},
        {"a shorter context", [&] { return forall(twoStars, qualified(cons(cA, cons(eB, NIL)), fn(a, b))); },
         [&] { return forall(twoStars, qualified(cons(cA, NIL), fn(a, b))); }, false},
        {"monomorphic", [&] { return listOf(typeIntT); }, [&] { return listOf(typeIntT); }, true},
    };
    for (auto& k : cases) {
        emptySubstitution();
        EXPECT_EQ(sameSchemes(k.s1(), k.s2()), k.same) << k.name;
        EXPECT_EQ(fixedVarLimit, 0);
    }
}

// A constructor forall a. (forall b. a -> b -> b) -> T2 a Int, its field's own variable at
// offset 1 (after the constructor's one).
class Rank2 : public Unify {
protected:
    // Offset 0 belongs to the constructor's scheme and offset 1 to this quantifier, which is
    // therefore no closed scheme by itself. The kind * -> * in front quantifies one variable of
    // kind *.
    Type field() { return pair(TAG_FORALL, pair(kindStarStar, fn(a, fn(b, b)))); }
    // A type over the constructor's one variable, printed as the body of its scheme.
    static std::string schemeText(Type t) { return typeText(pair(TAG_FORALL, pair(kindStarStar, t))); }
    // The type gets no quantifier here, so that it can go to dropRank2 as it is; callers that
    // compare whole schemes wrap it in TAG_FORALL themselves.
    Type constructorType(Type f) {
        Type body = fn(f, ap(ap(tyT2, a), typeIntT));
        return pair(TAG_RANK2, pair(mkInt(1), body));
    }
};

TEST_F(Rank2, FieldsGoIntoTheStoreAndComeBack) {
    Type t = constructorType(field());
    int v = newTyvars(1);
    // The constructor's variable becomes the store variable v inside the field, and the field's
    // own variable moves from offset 1 to offset 0. The result T2 a Int keeps its offset, still to
    // be read under base v.
    Type dropped = dropRank2(t, v, 1);
    std::string var = "_" + std::to_string(v);
    EXPECT_EQ(typeText(dropped), "(forall a. " + var + " -> a -> a) -> T2 a Int");
    EXPECT_EQ(schemeText(t), "(forall b. a -> b -> b) -> T2 a Int") << "the scheme is not changed";
    Type other = listOf(a), f = field();
    // The comparison is of cells: the very same type must come back, not an equal copy.
    EXPECT_EQ(dropRank2(other, v, 1), other) << "other types are left alone";
    EXPECT_EQ(dropRank1(f, v, 0), f) << "a field of a constructor without variables is left alone";

    // Back out: the constructor's variable becomes offset 0 again.
    clearMarks();
    Type lifted = liftRank2(dropped, v, 1);
    EXPECT_EQ(schemeText(lifted), schemeText(t));
    Type scheme = pair(TAG_FORALL, pair(kindStarStar, lifted));
    Type original = pair(TAG_FORALL, pair(kindStarStar, t));
    EXPECT_TRUE(sameSchemes(scheme, original));

    // One field alone.
    Type one = dropRank1(field(), v, 1);
    // A scheme prints as its body: the field's own variable is offset 0 in the store...
    EXPECT_EQ(typeText(one), var + " -> a -> a");
    // ...and offset 1 again, after the constructor's variable, once lifted back.
    Type back = liftRank1(one, v, 1);
    EXPECT_EQ(typeText(back), "a -> b -> b");
}

TEST_F(Rank2, FieldTypesOfAFunctionUnderConstruction) {
    int v = newTyvars(1);
    Type f = dropRank1(field(), v, 1);
    // Both links are function types that still lack their result: the first takes the polymorphic
    // field, the second a list of the variable v.
    Cell link1 = ap(typeArrow, f);
    Cell link2 = ap(typeArrow, listOf(mkInt(v)));
    clearMarks();
    // The links are listed with the last argument first and are changed in place, which is why the
    // next line reads link1 and link2 again. In both of them the variable v turns back into offset
    // 0.
    liftRank2Args(cons(link2, cons(link1, NIL)), v, 1);
    EXPECT_EQ(schemeText(ap(link1, ap(link2, typeIntT))), "(forall b. a -> b -> b) -> [a] -> Int");
}

TEST_F(Rank2, SchemesWithPolymorphicFieldsCompare) {
    // The two schemes are built separately, so their equality must come from their structure and
    // not from a shared cell.
    Type s1 = pair(TAG_FORALL, pair(kindStarStar, constructorType(field())));
    Type s2 = pair(TAG_FORALL, pair(kindStarStar, constructorType(field())));
    // The field is forall b. b -> a -> b here: the same variables as in field(), with its two
    // arguments exchanged.
    Type other = pair(TAG_FORALL, pair(kindStarStar, constructorType(pair(TAG_FORALL, pair(kindStarStar, fn(b, fn(a, b)))))));
    Type mono = pair(TAG_FORALL, pair(kindStarStar, constructorType(fn(a, a))));
    EXPECT_TRUE(sameSchemes(s1, s2));
    emptySubstitution();
    EXPECT_FALSE(sameSchemes(s1, other));
    emptySubstitution();
    // The field of mono is the plain type a -> a, so a quantified field is compared with one that
    // has no quantifier.
    EXPECT_FALSE(sameSchemes(s1, mono));
}

}  // namespace
