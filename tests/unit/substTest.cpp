// Tests of the type-variable store: growth, fresh variables, instantiation, copying out, kinds, tuples.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/gc.h"
#include "runtime/nativeStack.h"
#include "tests/unit/typeSupport.h"

namespace {

// These tests exercise the array of type-variable records, each with a binding, the offset to read
// that binding under, and a kind. A type is read together with an offset: mkOffset(n) under o
// means variable o + n, while mkInt(v) names variable v directly whatever the offset. Variables
// are allocated, bound, followed and copied back out as types numbered from a, and kinds are
// unified in the same store. Results come back in globals such as typeIs, typeOff, predsAre and
// argCount, so they must be read before the next call replaces them. Copying out or collecting
// generic variables starts from clearMarks.
class Store : public TypeTest {
protected:
    // A type over n distinct unfixed variables.
    static Type manyVariables(int n) {
        // The number of the first new variable, read before allocating. Later batches continue
        // from it, so all n numbers are consecutive.
        int v = tyvarsUsed;
        // Allocates in batches of at most one growth step, because newTyvars refuses a request
        // that needs more than one further step.
        for (int left = n; left > 0; left -= TYVAR_GROW_STEP) newTyvars(left < TYVAR_GROW_STEP ? left : TYVAR_GROW_STEP);
        Type t = mkInt(v);
        // Wraps from the inside out, so the variable allocated last is the first argument: for n =
        // 3 the type is v+2 -> v+1 -> v.
        for (int i = 1; i < n; i++) t = fn(mkInt(v + i), t);
        return t;
    }
};

// ------------------------------------------------ growth

TEST_F(Store, GrowsInStepsAndGivesBackAnArrayThatGrew) {
    emptySubstitution();
    newTyvars(1);
    EXPECT_EQ(tyvarsCapacity, TYVAR_GROW_STEP);
    // Together with the one variable above this fills the first step exactly, so the next single
    // request is the one that must grow the array.
    newTyvars(TYVAR_GROW_STEP - 1);
    EXPECT_EQ(tyvarsCapacity, TYVAR_GROW_STEP) << "a full array does not grow before it must";
    newTyvars(1);
    EXPECT_EQ(tyvarsCapacity, 2 * TYVAR_GROW_STEP);
    emptySubstitution();
    EXPECT_EQ(tyvarsCapacity, 0) << "an array that grew is freed at the reset";
    newTyvars(1);
    EXPECT_EQ(tyvarsCapacity, TYVAR_GROW_STEP);
    emptySubstitution();
    EXPECT_EQ(tyvarsCapacity, TYVAR_GROW_STEP) << "an array of one step is kept";
    EXPECT_EQ(tyvarsUsed, 0);
}

TEST_F(Store, RefusesARequestBeyondOneStep) {
    emptySubstitution();
    newTyvars(2);
    int capacity = tyvarsCapacity;
    // With 2 records in use this asks for 2 * TYVAR_GROW_STEP + 1 in total, one more than a single
    // further step provides. The refusal has to leave both the capacity and the count as they
    // were.
    std::string shown = errorFrom([] { newTyvars(2 * TYVAR_GROW_STEP - 1); });
    EXPECT_TRUE(contains(shown, "Substitution expanding too quickly")) << shown;
    EXPECT_EQ(tyvarsCapacity, capacity);
    EXPECT_EQ(tyvarsUsed, 2);
}

TEST_F(Store, GrowingKeepsTheRecordsInUse) {
    int v = newTyvars(TYVAR_GROW_STEP);
    // Binding, offset and kind are set to values a fresh record would not have, so losing any of
    // them in the growth shows. The records are reached by index afterwards, since growing may
    // move the array.
    bindTv(v + 7, typeUnit, 3);
    tyvars[v + 8].kind = SPEC_ROW;
    newTyvars(1);
    EXPECT_EQ(tyvars[v + 7].bound, typeUnit);
    EXPECT_EQ(tyvars[v + 7].offs, 3);
    EXPECT_EQ(tyvars[v + 8].kind, SPEC_ROW);
}

TEST_F(Store, KindedVariablesTakeTheKindsOfAChain) {
    int before = tyvarsUsed;
    EXPECT_EQ(newKindedVars(NIL), before);
    EXPECT_EQ(newKindedVars(SPEC_STAR), before);
    EXPECT_EQ(tyvarsUsed, before) << "an empty chain allocates nothing";
    // One variable is made for each argument of the kind and none for its result. extKind takes a
    // * and a row, so two records appear, in that order.
    int v = newKindedVars(extKind);
    EXPECT_EQ(tyvarsUsed, v + 2);
    EXPECT_EQ(tyvars[v].kind, SPEC_STAR);
    EXPECT_EQ(tyvars[v + 1].kind, SPEC_ROW);
    EXPECT_EQ(tyvars[v].bound, 0);
    // Being unbound is recorded in offs, not by the bound field alone.
    EXPECT_EQ(tyvars[v].offs, TYVAR_UNFIXED);
}

// ------------------------------------------------ instantiation and copying out

TEST_F(Store, InstantiatingAMonomorphicTypeSetsOnlyTheType) {
    // Odd values are planted beforehand to show what instantiate touches. For a type without
    // quantifiers typeOff keeps its old value, so callers must not take it as belonging to this
    // type, while typeFree and predsAre are cleared.
    typeOff = 77;
    predsAre = cons(typeUnit, NIL);
    Type t = fn(typeUnit, typeUnit);
    instantiate(t);
    EXPECT_EQ(typeIs, t);
    EXPECT_EQ(typeOff, 77);
    EXPECT_EQ(typeFree, 0);
    EXPECT_EQ(predsAre, NIL);
}

TEST_F(Store, InstantiatingAQualifiedSchemeGivesFreshVariablesAndItsContext) {
    Cell a = mkOffset(0), b = mkOffset(1);
    Cell ctx = cons(ap(classC, a), NIL);
    Type body = pair(TAG_QUALIFIED_TYPE, pair(ctx, fn(a, b)));
    // A scheme pairs a list of kinds, one per quantified variable, with its body; the two entries
    // here are what makes typeFree 2.
    Type scheme = pair(TAG_FORALL, pair(cons(SPEC_STAR, cons(SPEC_STAR, NIL)), body));
    // Uses up three numbers first, so the fresh variables start at 3 and not at an offset of 0
    // that might be right by accident. Two more bring the count to 5.
    newTyvars(3);
    instantiate(scheme);
    EXPECT_EQ(typeOff, 3);
    EXPECT_EQ(typeFree, 2);
    // The context comes back as the same cell, still written in offsets, so it has to be read
    // under typeOff like the type.
    EXPECT_EQ(predsAre, ctx);
    EXPECT_EQ(typeText(typeIs), "a -> b");
    EXPECT_EQ(tyvarsUsed, 5);
}

struct RoundTrip {
    const char* scheme;   // what the scheme prints as
    const char* bound;    // after its first variable is bound to ()
    std::function<Type()> body;
    int vars;
};

// A scheme's body read under fresh variables copies out as itself, its variables numbered in
// the order the copy meets them; binding a variable renumbers the rest.
TEST_F(Store, CopyingOutAnInstantiatedSchemeGivesItBack) {
    Cell a = mkOffset(0), b = mkOffset(1), c = mkOffset(2);
    // The third row shows numbering by first meeting: the body is (b,a) -> c, yet b is met first
    // and prints as a. Binding a, the variable at offset 0, to () then gives (a,()) -> b.
    std::vector<RoundTrip> cases = {
        {"a -> a", "() -> ()", [&] { return fn(a, a); }, 1},
        {"(a -> b) -> [a] -> [b]", "(() -> a) -> [()] -> [a]", [&] { return fn(fn(a, b), fn(listOf(a), listOf(b))); }, 2},
        {"(a,b) -> c", "(a,()) -> b", [&] { return fn(pairOf(b, a), c); }, 3},
        {"[()]", "[()]", [&] { return listOf(typeUnit); }, 0},
    };
    for (auto& k : cases) {
        emptySubstitution();
        Type body = k.body();
        int o = newTyvars(k.vars);
        EXPECT_EQ(copied(body, o), k.scheme);
        // A row without variables has nothing to bind, so its two texts are the same.
        if (k.vars > 0) bindTv(o, typeUnit, 0);
        EXPECT_EQ(copied(body, o), k.bound) << k.scheme;
    }
}

TEST_F(Store, AFixedVariableCopiesOutAsItsNumberEveryTime) {
    int v = newTyvars(2);
    // Mentions v twice by number, and v + 1 once as offset 1 under v.
    Type t = fn(mkInt(v), fn(mkOffset(1), mkInt(v)));
    clearMarks();
    // Marking must follow clearMarks, which would otherwise undo it. A marked variable keeps its
    // own number, so v = 0 would print as _0 -> a -> _0, and only v + 1 enters genericVars.
    markTyvar(v);
    Type c = copyType(t, v);
    EXPECT_EQ(typeText(c), "_" + std::to_string(v) + " -> a -> _" + std::to_string(v));
    EXPECT_EQ(length(genericVars), 1);
    EXPECT_EQ(intOf(fst(genericVars)), v + 1);
}

TEST_F(Store, CopyingOutNumbersAtMostTheOffsetCells) {
    // One variable below the limit still copies out; with MAX_GENERICS of them the copy stops with
    // an error.
    Type t = manyVariables(MAX_GENERICS - 1);
    clearMarks();
    Type c = copyType(t, 0);
    EXPECT_EQ(genericCount, MAX_GENERICS - 1);
    // A function type is the arrow applied to the argument and then to the result, so fst(c) is
    // the arrow with its argument and snd of that is the argument.
    EXPECT_EQ(snd(fst(c)), mkOffset(0)) << "the first argument is met first";
    emptySubstitution();
    Type over = manyVariables(MAX_GENERICS);
    clearMarks();
    std::string shown = errorFrom([&] { copyType(over, 0); });
    EXPECT_TRUE(contains(shown, "Too many quantified type variables")) << shown;
}

TEST_F(Store, CollectingGenericVariablesHasTheSameLimit) {
    Type t = manyVariables(MAX_GENERICS - 1);
    clearMarks();
    // The third argument is the list to extend; starting from NIL makes the length the number of
    // variables found.
    List vs = genvarType(t, 0, NIL);
    EXPECT_EQ(length(vs), MAX_GENERICS - 1);
    emptySubstitution();
    Type over = manyVariables(MAX_GENERICS);
    clearMarks();
    std::string shown = errorFrom([&] { genvarType(over, 0, NIL); });
    EXPECT_TRUE(contains(shown, "Too many quantified type variables")) << shown;
}

TEST_F(Store, CollectingGenericVariablesListsEachOnceNewestFirst) {
    int v = newTyvars(3);
    // The type below reaches v twice, once directly and once through v+2, and must list it once.
    // The marked v+1 is fixed and is left out, so one entry remains.
    bindTv(v + 2, mkOffset(0), v);   // v+2 stands for v
    clearMarks();
    markTyvar(v + 1);
    Type t = fn(mkInt(v), fn(mkInt(v + 1), mkInt(v + 2)));
    List vs = genvarType(t, 0, NIL);
    ASSERT_EQ(length(vs), 1);
    EXPECT_EQ(intOf(fst(vs)), v);
}

// ------------------------------------------------ dereferencing

TEST_F(Store, FollowingVariablesEndsAtTheLastUnboundOne) {
    int v = newTyvars(4);
    // The two links use both ways of naming a variable: offset 1 read under v, then a direct
    // number, for which the stored offset 0 plays no part.
    bindTv(v, mkOffset(1), v);        // v -> v+1
    bindTv(v + 1, mkInt(v + 2), 0);   // v+1 -> v+2
    tyvarType(v);
    // An unbound end is reported as offset 0 under its own number, so typeIs and typeOff together
    // still name v+2.
    EXPECT_EQ(typeIs, mkOffset(0));
    EXPECT_EQ(typeOff, v + 2);
    bindTv(v + 2, listOf(mkOffset(0)), v + 3);
    tyvarType(v);
    EXPECT_EQ(typeText(typeIs), "[a]");
    // Once the end is bound to a real type, the offset stored with that binding is returned,
    // because the [a] inside has to be read under it.
    EXPECT_EQ(typeOff, v + 3);
}

TEST_F(Store, TheHeadOfASpineFollowsBindings) {
    declareBasicTypes();
    Tycon t2 = addPrimTycon(findText("T2"), simpleKind(2), 2, TYCON_DATATYPE, NIL);
    int f = newTyvars(2);
    // The variable stands for T2 already applied to one argument. The head search goes on through
    // the binding, so argCount is that one plus the one applied outside, 2.
    bindTv(f, ap(t2, typeIntT), 0);
    EXPECT_EQ(getDerefHead(ap(mkInt(f), typeBoolT), 0), t2);
    EXPECT_EQ(argCount, 2);
    EXPECT_EQ(getDerefHead(ap(mkOffset(1), typeBoolT), f), mkOffset(1)) << "an unbound head is returned as found";
    EXPECT_EQ(argCount, 1);
}

// ------------------------------------------------ kinds

TEST_F(Store, KindsUnifyInTheStore) {
    Kind starToStar = simpleKind(1);
    struct KindCase {
        const char* name;
        std::function<bool(int v)> run;
        bool ok;
        const char* reason;
    };
    // A pair of kinds is an arrow kind. In the fifth row v would have to contain itself, which is
    // refused with a reason; the last row names one variable in both ways and must succeed as the
    // same variable, not fail that check.
    std::vector<KindCase> cases = {
        {"* and row", [](int) { return kunify(SPEC_STAR, 0, SPEC_ROW, 0); }, false, nullptr},
        {"* and *", [](int) { return kunify(SPEC_STAR, 0, SPEC_STAR, 0); }, true, nullptr},
        {"row and row", [](int) { return kunify(SPEC_ROW, 0, SPEC_ROW, 0); }, true, nullptr},
        {"arrow and *", [&](int) { return kunify(starToStar, 0, SPEC_STAR, 0); }, false, nullptr},
        {"v and v -> *", [](int v) { return kunify(mkInt(v), 0, pair(mkInt(v), SPEC_STAR), 0); }, false,
         "unification would give infinite kind"},
        {"v -> w and * -> row", [](int v) { return kunify(pair(mkInt(v), mkInt(v + 1)), 0, pair(SPEC_STAR, SPEC_ROW), 0); },
         true, nullptr},
        {"v and v", [](int v) { return kunify(mkOffset(0), v, mkInt(v), 0); }, true, nullptr},
    };
    for (auto& k : cases) {
        emptySubstitution();
        int v = newTyvars(2);
        // A leftover message is planted so that a failing call must replace it, with a null
        // pointer where it has no particular reason to give.
        unifyFails = "stale";
        EXPECT_EQ(k.run(v), k.ok) << k.name;
        if (!k.ok) EXPECT_STREQ(unifyFails, k.reason) << k.name;
    }
}

TEST_F(Store, SolvedKindVariablesCopyOutAndUnsolvedOnesDefaultToStar) {
    int v = newTyvars(2);
    // The default is applied as the variable is copied out; the record itself stays unbound, as
    // the last check here shows for v + 1.
    EXPECT_EQ(copyKindvar(v), SPEC_STAR);
    ASSERT_TRUE(kunify(mkInt(v), 0, pair(mkInt(v + 1), SPEC_ROW), 0));
    EXPECT_EQ(kindText(copyKindvar(v)), "* -> row");
    EXPECT_FALSE(tyvarIsBound(v + 1)) << "binding v did not bind the variable inside";
}

TEST_F(Store, KindsOfTypes) {
    declareBasicTypes();
    int v = newTyvars(1);
    // Both the direct number and offset 0 under v lead to this record. Applying the variable to
    // one type strips one argument from its kind, leaving * -> *.
    tyvars[v].kind = simpleKind(2);
    struct KindOf {
        const char* kind;
        std::function<Type()> type;
    };
    std::vector<KindOf> cases = {
        {"*", [&] { return fn(typeIntT, typeBoolT); }},
        {"* -> *", [&] { return ap(typeArrow, typeIntT); }},
        {"* -> * -> *", [&] { return mkInt(v); }},
        {"* -> *", [&] { return ap(mkOffset(0), typeIntT); }},
        {"* -> * -> * -> *", [&] { return mkTuple(3); }},
        {"* -> row -> row", [&] { return label("l"); }},
        {"row", [&] { return rowLink("l", typeIntT, typeNoRow); }},
    };
    for (auto& k : cases) EXPECT_EQ(kindText(getKind(k.type(), v)), k.kind);
    // A lambda node is not a type, so asking for its kind raises an error instead of giving a
    // default.
    std::string shown = errorFrom([] { getKind(pair(TAG_LAMBDA, NIL), 0); });
    EXPECT_TRUE(contains(shown, "getKind")) << shown;
}

TEST_F(Store, SmallKindsAreBuiltOnceAndLargeOnesEveryTime) {
    EXPECT_EQ(simpleKind(0), SPEC_STAR);
    EXPECT_EQ(simpleKind(3), simpleKind(3));
    EXPECT_EQ(kindText(simpleKind(3)), "* -> * -> * -> *");
    // Two calls give different cells for a kind this large, so kinds must be compared with eqKind,
    // which looks at the structure, and not by cell.
    EXPECT_NE(simpleKind(12), simpleKind(12));
    EXPECT_TRUE(eqKind(simpleKind(12), makeSimpleKind(12)));
    EXPECT_FALSE(eqKind(simpleKind(11), makeSimpleKind(12)));
    varKind(2);
    EXPECT_EQ(kindText(typeIs), "a -> b -> c");
    // Two arguments and a result take one variable each, so varKind(2) uses three.
    EXPECT_EQ(tyvarsUsed, typeOff + 3);
}

// ------------------------------------------------ tuples

TEST_F(Store, TupleConstructorTypes) {
    typeTuple(mkTuple(2));
    Type first = typeIs;
    int o = typeOff;
    EXPECT_EQ(typeText(first), "a -> b -> (a,b)");
    typeTuple(mkTuple(2));
    EXPECT_EQ(typeIs, first) << "small tuples share one cached type";
    // Only the type is shared: each call takes fresh variables, one per component, so the offset
    // moves on by 2.
    EXPECT_EQ(typeOff, o + 2);
    typeTuple(mkTuple(12));
    Type wide = typeIs;
    typeTuple(mkTuple(12));
    EXPECT_NE(typeIs, wide);
    // A wide tuple's type is built anew on each call, so the cells differ and only the printed
    // forms can be compared.
    EXPECT_EQ(typeText(wide), typeText(typeIs));
}

// ------------------------------------------------ collection

// Every cell the store holds survives a collection: bindings, kinds of records (a wide
// tuple's kind is held by nothing else), results and the caches.
TEST_F(Store, TheStoreKeepsItsCellsAcrossACollection) {
    int v = newTyvars(2);
    // Nested so that the collector must follow the binding through several cells, not just keep
    // the outermost one.
    bindTv(v, listOf(listOf(typeUnit)), 0);
    tyvars[v + 1].kind = makeSimpleKind(12);
    typeTuple(mkTuple(12));
    Type wide = typeIs;
    {
        ConsGCScope rootsOnly(0);   // nothing is kept for being in a local
        garbageCollect();
    }
    EXPECT_EQ(typeText(tyvars[v].bound), "[[()]]");
    EXPECT_EQ(kindText(tyvars[v + 1].kind), kindText(simpleKind(12)));
    // Cells are not moved by a collection, so the same number must still name the type. Printing
    // it as well shows that the cells below it were not reclaimed.
    EXPECT_EQ(typeIs, wide);
    EXPECT_EQ(typeText(typeIs), "a -> b -> c -> d -> e -> f -> g -> h -> i -> j -> k -> l -> (a,b,c,d,e,f,g,h,i,j,k,l)");
}

}  // namespace
