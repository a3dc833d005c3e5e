// Tests of the assumption stacks and of reducing outstanding predicates against instances and contexts.
#include <gtest/gtest.h>

#include <string>

#include "runtime/nativeStack.h"
#include "runtime/primitives.h"
#include "runtime/text.h"
#include "tests/unit/typeSupport.h"
#include "typecheck/assume.h"
#include "typecheck/entail.h"

namespace {

class Assume : public TypeTest {
protected:
    ConsGCScope scanning{1};
    Cell a = mkOffset(0), b = mkOffset(1);
    void SetUp() override {
        TypeTest::SetUp();
        addCInstances();
        enterBindingFrame();
    }
    static Cell var(const char* t) { return pair(TAG_VARID, static_cast<Cell>(findText(t))); }
    static Text text(const char* t) { return findText(t); }
};

// Lookups walk the levels innermost first, a level's known frame before its group frame; a
// tracked group member's uses share one cell per name.
TEST_F(Assume, LookupsPreferInnerLevelsAndKnownFrames) {
    Cell member = var("f");
    addDefnAssum(member, NIL);
    Cell shadow = var("f");
    int pv = addPatVarAssum(shadow);
    EXPECT_EQ(findAssumption(text("f")), shadow) << "a pattern variable hides the member";
    EXPECT_EQ(intOf(typeIs), pv);

    enterBindingFrame();
    Cell inner = var("g");
    addDefnAssum(inner, NIL);
    Cell first = findAssumption(text("g"));
    Cell second = findAssumption(text("g"));
    EXPECT_NE(first, inner) << "a tracked use gets a cell of its own";
    EXPECT_EQ(first, second) << "both uses share it";
    EXPECT_EQ(length(fst(groupUsesStack)), 1);
    fst(groupUsesStack) = SPEC_USES_NOT_TRACKED;
    EXPECT_EQ(findAssumption(text("g")), inner) << "untracked: the entry's own cell";
    EXPECT_EQ(findAssumption(text("f")), shadow) << "an outer level is still searched";
    EXPECT_EQ(findAssumption(text("nowhere")), 0) << "a global name";
    leaveBindingFrame();
}

// A member with a declared scheme keeps it beside the variable its instance is bound to.
TEST_F(Assume, DeclaredSchemesKeepBothParts) {
    Type scheme = pair(TAG_FORALL, pair(pair(SPEC_STAR, SPEC_STAR), fn(a, a)));
    Cell f = var("f");
    addDefnAssum(f, scheme);
    Cell entry = lookupAssum(text("f"), fst(groupAssumStack));
    ASSERT_NE(entry, 0);
    Cell assum = snd(entry);
    ASSERT_TRUE(isTagged(assum, TAG_DECLARED_SCHEME));
    EXPECT_EQ(assumSchemePart(assum), scheme);
    int v = intOf(assumVarPart(assum));
    EXPECT_TRUE(tyvarIsBound(v));
    EXPECT_EQ(copied(mkOffset(0), v), "a -> a");
    EXPECT_EQ(assumVarPart(mkInt(3)), mkInt(3));
}

// The generic variables a group shares: one entry gives its own; an empty intersection ends
// the walk.
TEST_F(Assume, SharedGenericVariables) {
    Cell f = var("f"), g = var("g"), h = var("h");
    addDefnAssum(f, NIL);
    addDefnAssum(g, NIL);
    addDefnAssum(h, NIL);
    List frame = fst(groupAssumStack);   // h, g, f
    int vh = intOf(snd(fst(frame))), vg = intOf(snd(fst(snd(frame)))), vf = intOf(snd(fst(snd(snd(frame)))));
    int x = newTyvars(2);
    bindTv(vh, fn(a, b), x);
    bindTv(vg, listOf(a), x);
    bindTv(vf, typeIntT, 0);
    clearMarks();
    resetGenerics();
    List one = sharedGenericVars(cons(fst(frame), NIL));
    EXPECT_EQ(length(one), 2);
    resetGenerics();
    List two = sharedGenericVars(cons(fst(frame), cons(fst(snd(frame)), NIL)));
    ASSERT_EQ(length(two), 1);
    EXPECT_EQ(intOf(fst(two)), x);
    resetGenerics();
    EXPECT_EQ(sharedGenericVars(frame), NIL);
    resetGenerics();
    EXPECT_EQ(length(groupGenericVars(frame)), 2);
}

// Reduction against a declared context: the context proves what it can, an instance reduces a
// predicate on the binding's own variables, and a predicate on enclosing variables is deferred.
TEST_F(Assume, ReductionAgainstAContext) {
    int v = newTyvars(3);   // v: the binding's variable; v + 1: an enclosing one; v + 2: unconstrained
    outstandingPreds = NIL;
    Cell overList = ap(classC, listOf(a));
    Cell dList = newEvidence(overList, v);
    Cell onOuter = ap(classC, a);
    newEvidence(onOuter, v + 1);
    Cell unprovable = ap(classEval, a);
    newEvidence(unprovable, v + 2);
    Cell onUnconstrained = ap(classC, a);
    Cell dGiven = newEvidence(onUnconstrained, v + 2);
    List given = makeEvidenceList(cons(ap(classC, a), NIL), v + 2);
    clearMarks();
    markTyvar(v + 1);
    List deferred = reduceAgainstContext(given, NIL);
    EXPECT_EQ(length(deferred), 1) << "the enclosing variable's predicate";
    EXPECT_EQ(fst(dGiven), nameInd) << "proved by the given context";
    // C [a] is not provable from the context, but the list instance reduces it to C a,
    // which stays with Eval a for the caller to report.
    ASSERT_EQ(length(outstandingPreds), 2);
    EXPECT_EQ(fst(dList), nameInd);
    ASSERT_EQ(whatIs(snd(dList)), WHAT_APPLICATION);
    EXPECT_EQ(fst(snd(dList)), inst(instCList).dict);
    EXPECT_TRUE(isTagged(snd(snd(dList)), TAG_DICT_VAR)) << "applied to new evidence for C a";
}

// The end of an implicitly typed group keeps the predicates on its own variables and passes
// on those on fixed ones; provable ones are resolved.
TEST_F(Assume, SplitKeepsGenericPredicates) {
    int v = newTyvars(2);
    outstandingPreds = NIL;
    Cell proved = ap(classC, typeIntT);
    Cell dInt = newEvidence(proved, 0);
    newEvidence(ap(classC, a), v);
    newEvidence(ap(classC, a), v + 1);
    clearMarks();
    markTyvar(v + 1);
    List deferred = splitPreds(NIL);
    EXPECT_EQ(fst(dInt), nameInd);
    EXPECT_EQ(length(outstandingPreds), 1);
    EXPECT_EQ(length(deferred), 1);
    EXPECT_EQ(intOf(fst(snd(fst(deferred)))), v + 1);
}

}  // namespace
