// Tests of the array, reference and state-thread primitives on hand-built graphs, shown by the value printer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/arrays.h"
#include "tests/unit/graphSupport.h"

namespace {

// ---------------------------------------------------------------- test routines

namespace routines {
// A routine receives nothing but its frame b, so upTo finds its own name here when it builds the
// call for the rest of its list. SetUp assigns it before a graph can use it.
inline Name upToName = 0;

// sub l i: i - l, an offset function whose lower bound is given; it never checks.
void sub(int b) {
    // Arguments are numbered from the last one: primArg(b, 2) is l and primArg(b, 1) is i. The
    // value of l is copied out at once because evaluating i overwrites whnfInt. For example, sub 1
    // 3 gives 3 - 1 = 2.
    eval(primArg(b, 2));
    Int low = whnfInt;
    eval(primArg(b, 1));
    updateRoot(b, mkInt(static_cast<Int>(whnfInt - low)));
}
// idx (l, u) i: i - l, an index function that lets every offset through.
void idx(int b) {
    // Evaluating the pair leaves its components on the stack with the first on top, so the next
    // line evaluates l; u is never looked at. As nothing is checked against u, idx (1,3) 4 gives
    // 3, and rejecting that offset is left to the primitive that called it.
    eval(primArg(b, 2));
    eval(stackAt(sp));
    Int low = whnfInt;
    eval(primArg(b, 1));
    updateRoot(b, mkInt(static_cast<Int>(whnfInt - low)));
}
// first p, second p: the components of a pair, standing in for the prelude's fst and snd.
void first(int b) {
    // The evaluated pair has its first component in the top slot.
    eval(primArg(b, 1));
    updateRoot(b, stackAt(sp));
}
void second(int b) {
    // The second component lies one slot below the first.
    eval(primArg(b, 1));
    updateRoot(b, stackAt(sp - 1));
}
// same x: x, the success continuation of the reference actions.
void same(int b) { updateRoot(b, primArg(b, 1)); }
// upTo k n: the associations (k, k) .. (n, n), each made when it is demanded.
void upTo(int b) {
    // As in sub, k has to be saved before the limit is evaluated into the same whnfInt.
    eval(primArg(b, 2));
    Int k = whnfInt;
    eval(primArg(b, 1));
    // The limit itself is still included, so the list ends at the first k beyond it; upTo 1 0 is
    // empty straight away.
    if (k > whnfInt) {
        updateRoot(b, nameNil);
        return;
    }
    // Unfinished pieces are parked in stack slots, which keeps them reachable while the following
    // ap calls allocate. The slot first holds the pair waiting for its second component, then the
    // cons waiting for its tail.
    push(ap(mkTuple(2), mkInt(k)));
    Cell association = ap(top(), mkInt(k));
    top() = ap(nameCons, association);
    // The tail is an unevaluated call of upTo with k + 1 and the same limit, so upTo 0 1 becomes
    // (0,0) : upTo 1 1 and no further association exists until it is asked for.
    push(ap(upToName, mkInt(static_cast<Int>(k + 1))));
    Cell rest = ap(top(), primArg(b, 1));
    top() = rest;
    updateRootApplication(b, stackAt(sp - 1), top());
}
// len xs: the length of a list, walked in one slot.
void len(int b) {
    Int n = 0;
    // The slot just past b already holds the list argument when the routine starts, and it is
    // reused for each successive tail.
    int rest = b + 1;
    for (;;) {
        // Dropping back to the one slot discards what the previous eval pushed; without this the
        // stack would grow with the length of the list.
        sp = rest;
        eval(stackAt(rest));
        // Any value that is not a cons ends the walk, so the empty list gives 0.
        if (whnfHead != nameCons) break;
        // The tail lies under the head, as the second component of a pair does. Overwriting the
        // slot also lets go of the cells already counted.
        stackAt(rest) = stackAt(sp - 1);
        n++;
    }
    updateRoot(b, mkInt(n));
}
}  // namespace routines

// One graph and the text the value printer must give for it; what labels the report on a mismatch.
// Tables of cases are run from top to bottom, and some entries depend on the effects of earlier
// ones.
struct Case {
    const char* what;
    G graph;
    const char* expected;
};

// Each primitive is bound to a name of its table entry's own text, so a failing graph shows
// the entry's name. The prelude's fst and snd, which the state threads apply, are test
// routines here.
class Arrays : public GraphTest {
protected:
    Name array = 0, update = 0, accum = 0, accumArray = 0, amap = 0, subscript = 0, bounds = 0, elems = 0;
    Name newRef = 0, getRef = 0, setRef = 0, eqRef = 0;
    Name runST = 0, stReturn = 0, stBind = 0, stInter = 0, stNew = 0, stAssign = 0, stDeref = 0, stVarEq = 0;
    Name stNewArr = 0, stReadArr = 0, stWriteArr = 0, stFreeze = 0, stArrEq = 0;
    // These are the test's own routines, made by routine() with their arity, unlike the names
    // above, which are bound to entries of the primitive table.
    Name sub = 0, idx = 0, same = 0, upTo = 0, len = 0;

    // The base set-up comes first, then the names are made, and last the records of fst and snd
    // are replaced. Both records must be saved before standIn changes them, since it writes into
    // them in place.
    void SetUp() override {
        GraphTest::SetUp();
        array = prim("primArray");
        update = prim("primUpdate");
        accum = prim("primAccum");
        accumArray = prim("primAccumArray");
        amap = prim("primAmap");
        subscript = prim("primSubscript");
        bounds = prim("primBounds");
        elems = prim("primElems");
        newRef = prim("newRef");
        getRef = prim("getRef");
        setRef = prim("setRef");
        eqRef = prim("eqRef");
        runST = prim("runST");
        stReturn = prim("STReturn");
        stBind = prim("STBind");
        stInter = prim("STInter");
        stNew = prim("STNew");
        stAssign = prim("STAssign");
        stDeref = prim("STDeref");
        stVarEq = prim("STMutVarEq");
        stNewArr = prim("STNewArr");
        stReadArr = prim("STReadArr");
        stWriteArr = prim("STWriteArr");
        stFreeze = prim("STFreeze");
        stArrEq = prim("STArrEq");
        sub = routine("sub", 2, routines::sub);
        idx = routine("idx", 2, routines::idx);
        same = routine("same", 1, routines::same);
        // The name is stored twice: for the graphs the tests build, and for the routine's call of
        // itself.
        upTo = routines::upToName = routine("upTo", 2, routines::upTo);
        len = routine("len", 1, routines::len);
        savedFst = name(nameFst);
        savedSnd = name(nameSnd);
        standIn(nameFst, routines::first);
        standIn(nameSnd, routines::second);
    }
    // The saved records go back before the base class tears down, so the replaced fst and snd do
    // not outlast the test.
    void TearDown() override {
        name(nameFst) = savedFst;
        name(nameSnd) = savedSnd;
        GraphTest::TearDown();
    }

    // Cases run in order without a reset by this loop, so a write in one case is seen by the next.
    // A mismatch does not stop the ones after it.
    void expectShown(const std::vector<Case>& cases) {
        for (const Case& c : cases) EXPECT_EQ(shown(c.graph), c.expected) << c.what;
    }

    // The array of the associations over the bounds (l, u), offsets counted from l.
    G arrayOf(G associations, long long l, long long u) {
        // The primitive takes the associations, the pair of bounds and a function from index to
        // offset, in that order. With bounds (1,3), index 3 is stored at offset 3 - 1 = 2.
        return A(G(array), {std::move(associations), T({I(l), I(u)}), offsets(l)});
    }
    // sub is given one of its two arguments here; the array primitive supplies the index as the
    // other.
    G offsets(long long l) { return A(G(sub), {I(l)}); }
    G elemsOf(G a) { return A(G(elems), {std::move(a)}); }
    // Since idx lets every offset through, a failing subscript in these tests shows the range
    // check of primSubscript itself and not one made by the index function.
    G at(G a, long long i) { return A(G(subscript), {G(idx), std::move(a), I(i)}); }
    static G P(long long i, G v) { return T({I(i), std::move(v)}); }
    // Three elements at offsets 0 to 2, the common starting array for many cases.
    G tens() { return arrayOf(L({P(1, I(10)), P(2, I(20)), P(3, I(30))}), 1, 3); }

    // The value of g, evaluated and left on the stack for the rest of the test.
    Cell kept(const G& g) {
        // The slot is remembered because eval may push the parts of the value above it. Resetting
        // sp to the slot drops those parts but leaves the value's root on the stack, where it
        // stays reachable while later graphs allocate. The returned cell can therefore be put into
        // further graphs with G().
        build(g);
        int slot = sp;
        eval(stackAt(slot));
        sp = slot;
        return whnfHead;
    }

private:
    // Full copies of the records, not just the routine pointers, because standIn changes arity,
    // definition and code as well.
    NameRecord savedFst{}, savedSnd{};

    static Name prim(const char* entry) {
        Name n = newName(findText(entry));
        addPrim(0, n, entry, NIL);
        return n;
    }
    // Clearing defn and code leaves the routine as the name's only meaning; arity 1 makes it run
    // as soon as it has the pair.
    static void standIn(Name n, PrimitiveFn fn) {
        name(n).arity = 1;
        name(n).defn = NIL;
        name(n).code = 0;
        name(n).primitive = fn;
    }
};

// ---------------------------------------------------------------- arrays

TEST_F(Arrays, BuildingAndIndexing) {
    // An index that occurs twice makes its element undefined instead of keeping the first or last
    // value, and only that element is affected. An index outside the bounds fails the whole array,
    // and the report gives the bounds and the index. For the subscripts of tens(), index 0 gives
    // offset -1 and index 4 gives offset 3, just outside 0 to 2.
    const std::vector<Case> cases = {
        {"in order", elemsOf(tens()), "[10, 20, 30]"},
        {"in any order", elemsOf(arrayOf(L({P(3, I(30)), P(1, I(10)), P(2, I(20))}), 1, 3)), "[10, 20, 30]"},
        {"an index left out", elemsOf(arrayOf(L({P(1, I(10)), P(3, I(30))}), 1, 3)),
         "[10, {_undefined_array_element}, 30]"},
        {"an index given twice", elemsOf(arrayOf(L({P(1, I(10)), P(2, I(20)), P(3, I(30)), P(1, I(11))}), 1, 3)),
         "[{_undefined_array_element}, 20, 30]"},
        {"one element", elemsOf(arrayOf(L({P(5, I(1))}), 5, 5)), "[1]"},
        {"an empty range has no elements", elemsOf(arrayOf(L({}), 3, 1)), "[]"},
        {"an empty range takes no association", elemsOf(arrayOf(L({P(2, I(1))}), 3, 1)),
         "{_out_of_bounds (3,1) 2}"},
        {"above the bounds", elemsOf(arrayOf(L({P(1, I(1)), P(4, I(1))}), 1, 3)), "{_out_of_bounds (1,3) 4}"},
        {"below the bounds", elemsOf(arrayOf(L({P(0, I(1))}), 1, 3)), "{_out_of_bounds (1,3) 0}"},
        {"a failing index", elemsOf(arrayOf(L({T({G(nameFail), I(1)})}), 1, 3)), "{_FAIL}"},
        {"the bounds as given", A(G(bounds), {tens()}), "(1,3)"},
        {"subscript", at(tens(), 3), "30"},
        {"elements are not evaluated", at(arrayOf(L({P(1, G(nameFail)), P(2, I(20))}), 1, 2), 2), "20"},
        {"an element is evaluated where it is used", at(arrayOf(L({P(1, G(nameFail))}), 1, 1), 1), "{_FAIL}"},
        {"an offset below the elements", at(tens(), 0), "{primSubscript idx {array} 0}"},
        {"an offset beyond the elements", at(tens(), 4), "{primSubscript idx {array} 4}"},
        {"no offset in an empty array", at(arrayOf(L({}), 1, 0), 1), "{primSubscript idx {array} 1}"},
    };
    expectShown(cases);
}

TEST_F(Arrays, AccumulatingUpdatingAndMapping) {
    // Combining takes the old element first and the new value second: starting from 0, the values
    // 1 and then 2 at one index give Pair 0 1 and then Pair (Pair 0 1) 2. Repeated indices are
    // therefore fine for accum and accumArray, whereas update treats them as array building does
    // and leaves the element undefined. pairCon makes the order of combination visible in the
    // output.
    const std::vector<Case> cases = {
        {"accumArray combines in list order",
         elemsOf(A(G(accumArray),
                   {L({P(1, I(1)), P(2, I(5)), P(1, I(2))}), T({I(1), I(2)}), I(0), G(pairCon), offsets(1)})),
         "[Pair (Pair 0 1) 2, Pair 0 5]"},
        {"accumArray without associations",
         elemsOf(A(G(accumArray), {L({}), T({I(1), I(2)}), I(0), G(pairCon), offsets(1)})), "[0, 0]"},
        {"accumArray out of bounds",
         elemsOf(A(G(accumArray), {L({P(3, I(1))}), T({I(1), I(2)}), I(0), G(pairCon), offsets(1)})),
         "{_out_of_bounds (1,2) 3}"},
        {"update replaces", elemsOf(A(G(update), {L({P(2, I(99))}), tens(), offsets(1)})), "[10, 99, 30]"},
        {"update with nothing", elemsOf(A(G(update), {L({}), tens(), offsets(1)})), "[10, 20, 30]"},
        {"update twice at one index", elemsOf(A(G(update), {L({P(2, I(1)), P(2, I(2))}), tens(), offsets(1)})),
         "[10, {_undefined_array_element}, 30]"},
        {"update out of bounds", elemsOf(A(G(update), {L({P(4, I(1))}), tens(), offsets(1)})),
         "{_out_of_bounds (1,3) 4}"},
        {"accum combines in list order",
         elemsOf(A(G(accum), {L({P(2, I(1)), P(2, I(2))}), tens(), G(pairCon), offsets(1)})),
         "[10, Pair (Pair 20 1) 2, 30]"},
        {"accum out of bounds", elemsOf(A(G(accum), {L({P(0, I(1))}), tens(), G(pairCon), offsets(1)})),
         "{_out_of_bounds (1,3) 0}"},
        {"amap", elemsOf(A(G(amap), {G(inc), tens()})), "[11, 21, 31]"},
        {"amap of an empty array", elemsOf(A(G(amap), {G(inc), arrayOf(L({}), 1, 0)})), "[]"},
        {"amap keeps the bounds", A(G(bounds), {A(G(amap), {G(inc), tens()})}), "(1,3)"},
    };
    expectShown(cases);
}

// The copies share the elements they do not change, and the old array stays as it was.
TEST_F(Arrays, CopiesShareElementsAndLeaveTheOldArrayAlone) {
    // The first element is left as the unevaluated call inc 1, so comparing cells later shows
    // whether the copies share that very call or hold one of their own.
    Cell old = kept(arrayOf(L({P(1, A(G(inc), {I(1)})), P(2, I(20))}), 1, 2));
    Cell same = kept(A(G(update), {L({}), G(old), offsets(1)}));
    Cell changed = kept(A(G(update), {L({P(2, I(5))}), G(old), offsets(1)}));
    // The results of accum and amap are not compared; they are evaluated so that the final look at
    // the old array would reveal a change made in place.
    kept(A(G(accum), {L({P(1, I(5))}), G(old), G(pairCon), offsets(1)}));
    kept(A(G(amap), {G(inc), G(old)}));
    auto element = [](Cell a, int k) {
        // The elements form a chain that starts two steps into the array cell; element k is the
        // fst after k further steps.
        Cell c = snd(snd(a));
        while (k-- > 0) c = snd(c);
        return fst(c);
    };
    // Even an update without associations gives a new array cell, though its elements are the old
    // ones.
    EXPECT_NE(same, old);
    EXPECT_EQ(element(same, 0), element(old, 0));
    EXPECT_EQ(element(same, 1), element(old, 1));
    EXPECT_EQ(element(changed, 0), element(old, 0));
    // Showing the old array evaluates the shared call inc 1 to 2, and the changed array shows 2 as
    // well, with its own 5 in second place.
    EXPECT_EQ(shown(elemsOf(G(old))), "[2, 20]");
    EXPECT_EQ(shown(elemsOf(G(changed))), "[2, 5]");
}

// An array wider than the control stack is built, read and listed in a fixed number of
// slots; a count of elements wider than Int's range is not cut to Int's width (it would
// come out as none at all) but runs out of heap.
TEST_F(Arrays, ChainsLongerThanTheStackAndCountsBeyondInt) {
    const long long n = 2000;   // beyond the small model's control stack
    // Bounds are inclusive, so 0 to n - 1 makes n elements, and each holds its own index. The
    // associations come from upTo one at a time as the array is filled.
    G big = arrayOf(A(G(upTo), {I(0), I(n - 1)}), 0, n - 1);
    EXPECT_EQ(shown(at(big, n - 1)), std::to_string(n - 1));
    // Counting with len walks every element without printing them, and len itself uses one slot,
    // so the listing is what gets tested for stack use.
    EXPECT_EQ(shown(A(G(len), {elemsOf(big)})), std::to_string(n));
    EXPECT_EQ(shown(A(G(len), {elemsOf(A(G(amap), {G(inc), big}))})), std::to_string(n));

    BulkAllocation filling;   // the heap fills up: no collection at every allocation meanwhile
    std::string report = errorFrom([&] {
        // The association list is empty, so it is the number of elements between the two extreme
        // bounds that exhausts the heap.
        build(elemsOf(A(G(array), {L({}), T({I(model::minInt), I(model::maxInt)}), offsets(0)})));
        eval(top());
    });
    EXPECT_NE(report.find("Garbage collection fails to reclaim sufficient space"), std::string::npos) << report;
    // The chain is garbage now, but for the allocation that failed, which the reset after
    // the error forgets. Collected while only the real roots count, it cannot be kept by a
    // stale word of the native stack in the next test's set-up.
    pendingFst = pendingSnd = NIL;
    garbageCollect();
}

// ---------------------------------------------------------------- references

TEST_F(Arrays, ReferencesAreActionsOnOneCell) {
    // The action's result is passed to its last argument, the success continuation. With same
    // there, the plain result comes back; the other continuation is Just, so calling it by mistake
    // would show as a Just in the output.
    Cell r = kept(A(G(newRef), {I(1), G(just), G(same)}));
    // A second reference with an equal value, used to show that writes to r do not reach it and
    // that equality goes by cell and not by content.
    Cell other = kept(A(G(newRef), {I(1), G(just), G(same)}));
    ASSERT_TRUE(isTagged(r, TAG_MUTABLE_VAR));
    // The order of these cases matters: r holds 1 until the set to 2, and afterwards the failing
    // call, which is stored unevaluated and fails only once a get has handed it on.
    const std::vector<Case> cases = {
        {"new", A(G(newRef), {I(5), G(just), G(same)}), "{mutable variable}"},
        {"get", A(G(getRef), {G(r), G(just), G(same)}), "1"},
        {"get of a new reference", A(G(getRef), {A(G(newRef), {I(5), G(just), G(same)}), G(just), G(same)}), "5"},
        {"set", A(G(setRef), {G(r), I(2), G(just), G(same)}), "()"},
        {"get after set", A(G(getRef), {G(r), G(just), G(same)}), "2"},
        {"the other reference keeps its value", A(G(getRef), {G(other), G(just), G(same)}), "1"},
        {"set does not evaluate the value", A(G(setRef), {G(r), G(nameFail), G(just), G(same)}), "()"},
        {"get hands it on", A(G(getRef), {G(r), G(just), G(same)}), "{_FAIL}"},
        {"a reference is equal to itself", A(G(eqRef), {G(r), G(r)}), "True"},
        {"two references with equal values are not", A(G(eqRef), {G(other), A(G(newRef), {I(1), G(just), G(same)})}),
         "False"},
    };
    expectShown(cases);
}

// ---------------------------------------------------------------- state threads

TEST_F(Arrays, StateThreadsRunInTheOrderTheirStatesAreDemanded) {
    // Any value can serve as the starting state here; with unit, the state shows as () in the
    // second place of each result pair.
    G s0(nameUnit);
    // STNew gives a pair of the new variable and the state, so fst picks out the variable for use
    // in the graphs below.
    Cell v = kept(A(G(nameFst), {A(G(stNew), {I(1), s0})}));
    ASSERT_TRUE(isTagged(v, TAG_MUTABLE_VAR));
    // The cases share v and must stay in order: it holds 1, then 2, then 3. The konst case throws
    // away its second argument, so the write of 9 in it never runs and the following read still
    // gives 3. A state that is passed on is demanded through snd of the earlier action, and that
    // demand is what makes the earlier action happen first.
    const std::vector<Case> cases = {
        {"return waits for the state", A(G(stReturn), {I(5)}), "(5,)"},
        {"return", A(A(G(stReturn), {I(5)}), {s0}), "(5,())"},
        {"runST", A(G(runST), {A(G(stReturn), {I(7)})}), "7"},
        {"runST of a bind", A(G(runST), {A(G(stBind), {A(G(stNew), {I(3)}), G(stDeref)})}), "3"},
        {"bind", A(G(stBind), {A(G(stReturn), {I(5)}), G(pairCon), s0}), "Pair 5 ()"},
        {"interleave", A(G(stInter), {A(G(stReturn), {I(5)}), s0}), "(5,())"},
        {"interleave leaves its action for later", A(G(nameSnd), {A(G(stInter), {G(nameFail), s0})}), "()"},
        {"deref", A(G(stDeref), {G(v), s0}), "(1,())"},
        {"assign", A(G(stAssign), {G(v), I(2), s0}), "((),())"},
        {"deref after assign", A(G(stDeref), {G(v), s0}), "(2,())"},
        {"a read demands its state, so the write before it is done",
         A(G(stDeref), {G(v), A(G(nameSnd), {A(G(stAssign), {G(v), I(3), s0})})}), "(3,())"},
        {"a write whose state is never demanded is never done",
         A(G(konst), {A(G(stDeref), {G(v), s0}), A(G(stAssign), {G(v), I(9), s0})}), "(3,())"},
        {"so the value stays", A(G(stDeref), {G(v), s0}), "(3,())"},
        {"the state comes first", A(G(stDeref), {I(1), G(nameFail)}), "{_FAIL}"},
        {"a variable is equal to itself", A(G(stVarEq), {G(v), G(v)}), "True"},
        {"not to another", A(G(stVarEq), {G(v), A(G(nameFst), {A(G(stNew), {I(3), s0})})}), "False"},
    };
    expectShown(cases);
}

TEST_F(Arrays, MutableArraysAreWrittenInPlaceAndFrozenByCopy) {
    G s0(nameUnit);
    // The arguments are the offset function, the bounds, the initial value and the state; bounds
    // (0,2) give three elements.
    Cell a = kept(A(G(nameFst), {A(G(stNewArr), {offsets(0), T({I(0), I(2)}), I(0), s0})}));
    // A mutable array carries the ordinary array tag, which is why elems and bounds are applied to
    // it directly below.
    ASSERT_TRUE(isTagged(a, TAG_ARRAY));
    // Both lambdas only describe a graph. The array is read or written when shown() evaluates it,
    // after the state s has been evaluated.
    auto read = [&](long long i, G s) { return A(G(stReadArr), {G(idx), G(a), I(i), std::move(s)}); };
    auto write = [&](long long i, G x, G s) { return A(G(stWriteArr), {G(idx), G(a), I(i), std::move(x), std::move(s)}); };
    // The writes build up across the cases: 7 goes to index 1, then 5 to index 2 through the state
    // that the read demands, while the out of range ones change nothing. The array stands at [0,
    // 7, 5] when it is frozen.
    std::vector<Case> cases = {
        {"every element starts with the initial value", elemsOf(G(a)), "[0, 0, 0]"},
        {"read", read(1, s0), "(0,())"},
        {"write", write(1, I(7), s0), "((),())"},
        {"read after write", read(1, s0), "(7,())"},
        {"a read demands its state", read(2, A(G(nameSnd), {write(2, I(5), s0)})), "(5,())"},
        {"a read below", read(-1, s0), "{STReadArr idx {array} (-1) ()}"},
        {"a write beyond", write(3, I(1), s0), "{STWriteArr idx {array} 3 1 ()}"},
        {"the state comes first", read(1, G(nameFail)), "{_FAIL}"},
        {"the bounds", A(G(bounds), {G(a)}), "(0,2)"},
        {"an empty mutable array",
         elemsOf(A(G(nameFst), {A(G(stNewArr), {offsets(0), T({I(1), I(0)}), I(0), s0})})), "[]"},
        {"the initial value is not evaluated",
         A(G(bounds), {A(G(nameFst), {A(G(stNewArr), {offsets(0), T({I(1), I(2)}), G(nameFail), s0})})}),
         "(1,2)"},
    };
    expectShown(cases);

    // kept() evaluates the freeze now. Left as an unevaluated graph, the copy would be taken only
    // when first shown, after the write of 9 that follows.
    Cell frozen = kept(A(G(nameFst), {A(G(stFreeze), {G(a), s0})}));
    // The 9 written to index 2 must appear in a and not in frozen. Equality compares the arrays
    // themselves, so a copy is not equal to its source.
    cases = {
        {"the frozen copy", elemsOf(G(frozen)), "[0, 7, 5]"},
        {"a write after the freeze", write(2, I(9), s0), "((),())"},
        {"reaches the mutable array", elemsOf(G(a)), "[0, 7, 9]"},
        {"but not the copy", elemsOf(G(frozen)), "[0, 7, 5]"},
        {"an array is equal to itself", A(G(stArrEq), {G(a), G(a)}), "True"},
        {"not to its copy", A(G(stArrEq), {G(a), G(frozen)}), "False"},
    };
    expectShown(cases);
}

// ---------------------------------------------------------------- values of the wrong kind

// A primitive declared with the wrong type hands a routine values of other kinds: the frame
// fails, and nothing outside the heap is read or written.
TEST_F(Arrays, ValuesOfTheWrongKindFail) {
    G s0(nameUnit);
    Cell r = kept(A(G(newRef), {I(1), G(just), G(same)}));
    // Each expected text is the whole failed call, with arguments as the printer finds them, such
    // as (sub 0) for an offset function still waiting for its index. The offset function konst 'x'
    // yields a Char for any index, and with no associations present it can only have been applied
    // to a bound. As an index function, konst returns the pair of bounds, which is no Int either.
    const std::vector<Case> cases = {
        {"bounds of an Int", A(G(bounds), {I(1)}), "{primBounds 1}"},
        {"elems of a reference", A(G(elems), {G(r)}), "{primElems {mutable variable}}"},
        {"subscript of a pair", A(G(subscript), {G(idx), T({I(1), I(2)}), I(1)}), "{primSubscript idx (1,2) 1}"},
        {"amap of a function", A(G(amap), {G(inc), G(inc)}), "{primAmap inc inc}"},
        {"update of an Int", A(G(update), {L({}), I(3), offsets(0)}), "{primUpdate [] 3 (sub 0)}"},
        {"bounds that are no pair", A(G(array), {L({}), I(3), offsets(0)}), "{primArray [] 3 (sub 0)}"},
        {"an offset that is no Int", A(G(array), {L({}), T({I(1), I(2)}), A(G(konst), {Ch('x')})}),
         "{primArray [] (1,2) (konst 'x')}"},
        {"associations that are no list", A(G(array), {I(1), T({I(1), I(2)}), offsets(1)}),
         "{primArray 1 (1,2) (sub 1)}"},
        {"an association that is no pair", A(G(array), {L({I(1)}), T({I(1), I(2)}), offsets(1)}),
         "{primArray [1] (1,2) (sub 1)}"},
        {"an index function that gives no Int", A(G(subscript), {G(konst), tens(), I(1)}),
         "{primSubscript konst {array} 1}"},
        {"get of an Int", A(G(getRef), {I(1), G(just), G(same)}), "{getRef 1 Just same}"},
        {"set of an array", A(G(setRef), {tens(), I(1), G(just), G(same)}), "{setRef {array} 1 Just same}"},
        {"equality of Ints", A(G(eqRef), {I(1), I(1)}), "{eqRef 1 1}"},
        {"read of a reference", A(G(stReadArr), {G(idx), G(r), I(1), s0}),
         "{STReadArr idx {mutable variable} 1 ()}"},
        {"freeze of an Int", A(G(stFreeze), {I(1), s0}), "{STFreeze 1 ()}"},
        {"array equality of references", A(G(stArrEq), {G(r), G(r)}), "{STArrEq {mutable variable} {mutable variable}}"},
        {"variable equality of arrays", A(G(stVarEq), {tens(), I(1)}), "{STMutVarEq {array} 1}"},
    };
    expectShown(cases);
}

// Assigning or reading what is no variable is an internal error of the thread.
TEST_F(Arrays, AssignAndDerefOfWhatIsNoVariableAreInternalErrors) {
    // The replacement for errorBox captures nothing, so it reaches the test's string through this
    // static pointer. The pointer refers to a local variable, and so the old errorBox must be back
    // in place before the test returns.
    static std::string* shownBox;
    std::string box;
    shownBox = &box;
    auto savedBox = errorBox;
    // Each call overwrites the string, so only the last error's box text is left to check at the
    // end.
    errorBox = [](const char* text, const char* caption) { *shownBox = std::string(caption) + ": " + text; };
    const struct {
        G graph;
        const char* expected;
    } cases[] = {
        {A(G(stAssign), {I(1), I(2), G(nameUnit)}), "INTERNAL ERROR: type error in assign\n"},
        {A(G(stDeref), {tens(), G(nameUnit)}), "INTERNAL ERROR: type error in deref\n"},
    };
    for (const auto& c : cases) {
        // The report is collected for each case separately, so the text of assign is checked
        // before deref runs.
        std::string shown = errorFrom([&] {
            build(c.graph);
            eval(top());
        });
        EXPECT_EQ(shown, c.expected);
    }
    errorBox = savedBox;
    // The box text comes from the deref case, the last one run, with the application's name as
    // caption and without the newline that ends the printed report.
    EXPECT_EQ(box, std::string(appName) + ": INTERNAL ERROR: type error in deref");
}

}  // namespace
