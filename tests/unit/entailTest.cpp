// Tests of entailment: proofs from instances, superclasses, available dictionaries and record rows.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "frontend/classes.h"
#include "runtime/nativeStack.h"
#include "runtime/text.h"
#include "tests/unit/typeSupport.h"

namespace {

// Checks the dictionary evidence that entailment builds, and how contexts shrink when one
// predicate follows from another. The fixture gives each test a chain of three classes, each the
// superclass of the next, on top of the C instances. A goal goes to provePred with its kinds and
// context, and the resulting cell graph is turned into text, so that a case can state its proof as
// a short string. The later tests follow the evidence entries themselves: they are made for a
// context, some are dropped, and the rest is copied out and printed. Dictionary variables are
// numbered relative to a mark that has to be read before they are made.
class Entail : public TypeTest {
protected:
    Class classD = 0, classE = 0;   // class C a => D a; class D a => E a
    // Offsets index the list of kinds, so a goal that mentions b needs two kinds even if a does
    // not occur in it. Where a base type variable is passed instead, a stands for base and b for
    // base + 1.
    Cell a = mkOffset(0), b = mkOffset(1);
    // The value of dictTextMark before the dictionary variables under test were made. The mark
    // moves downward, so the variable number k has the text firstDict - k.
    int firstDict = 0;

    // The order matters: D's superclass predicate uses classC, and E's uses the classD made just
    // before it.
    void SetUp() override {
        TypeTest::SetUp();
        addCInstances();
        classD = makeClass("D", cons(ap(classC, a), NIL));
        classE = makeClass("E", cons(ap(classD, a), NIL));
    }

    // provePred of pred from the context, its variables of the given kinds, written out;
    // dictionary variables are numbered from 0 in the order they were made.
    std::string prove(List kinds, List context, Cell pred) {
        // Read before provePred makes the variables for the context; read afterwards, it would no
        // longer be the text of d0.
        firstDict = dictTextMark;
        Cell ev = provePred(kinds, context, pred);
        EXPECT_EQ(tyvarsUsed, 0) << "nothing is left in the store";
        return evidence(ev);
    }
    // Writes evidence by recursion, with each application in its own parentheses: a two-argument
    // instance gives "((C.Pair x) y)". 0 is a failed proof. With firstDict at 500, a variable with
    // text 499 is written d1. Integers occur as label positions, and an unexpected cell becomes
    // "?", which shows up as a mismatch in the comparison.
    std::string evidence(Cell ev) const {
        if (ev == 0) return "none";
        if (isTagged(ev, TAG_DICT_VAR)) return "d" + std::to_string(firstDict - snd(ev));
        if (whatIs(ev) == WHAT_APPLICATION) return "(" + evidence(fst(ev)) + " " + evidence(snd(ev)) + ")";
        if (isName(ev)) return textToStr(name(ev).text);
        if (isInt(ev)) return std::to_string(intOf(ev));
        return "?";
    }
    static std::string contextText(List ps) {
        // The printer writes into a string buffer at this index, so it goes back to the start
        // before each context.
        StrInx = 0;
        printContext(stdstr, ps);
        return lineOf();
    }
    // One kind * for each of n variables; n = 0 gives NIL, a goal without variables.
    static List stars(int n) {
        List ks = NIL;
        for (int i = 0; i < n; i++) ks = cons(SPEC_STAR, ks);
        return ks;
    }
};

// Kinds, context and goal are functions, so their cells are made only when the case runs. Cells
// stored in the vector itself would lie in memory that a scan of the native stack does not reach.
struct ProofCase {
    const char* goal;
    std::function<List()> kinds;
    std::function<List()> context;
    std::function<Cell()> pred;
    const char* evidence;
};

// An instance's dictionary is applied to the proofs of its context, so one unprovable component,
// such as () in ([Int], ()), fails the whole goal. Superclass steps go only from subclass to
// superclass: from E a, sc0.E d0 proves D a and sc0.D of that proves C a, while C a does not prove
// D a.
TEST_F(Entail, ProofsFromInstancesAndContexts) {
    std::vector<ProofCase> cases = {
        {"C Int", [] { return NIL; }, [] { return NIL; }, [&] { return ap(classC, typeIntT); }, "C.Int"},
        {"C [Int]", [] { return NIL; }, [] { return NIL; }, [&] { return ap(classC, listOf(typeIntT)); }, "(C.List C.Int)"},
        {"C ([Int], Bool)", [] { return NIL; }, [] { return NIL; },
         [&] { return ap(classC, pairOf(listOf(typeIntT), typeBoolT)); }, "((C.Pair (C.List C.Int)) C.Bool)"},
        {"C (Bool, [[Int]])", [] { return NIL; }, [] { return NIL; },
         [&] { return ap(classC, pairOf(typeBoolT, listOf(listOf(typeIntT)))); }, "((C.Pair C.Bool) (C.List (C.List C.Int)))"},
        {"C ()", [] { return NIL; }, [] { return NIL; }, [&] { return ap(classC, typeUnit); }, "none"},
        {"C ([Int], ())", [] { return NIL; }, [] { return NIL; },
         [&] { return ap(classC, pairOf(listOf(typeIntT), typeUnit)); }, "none"},
        {"C [a]", [&] { return stars(1); }, [] { return NIL; }, [&] { return ap(classC, listOf(a)); }, "none"},
        {"C [a] from C a", [&] { return stars(1); }, [&] { return cons(ap(classC, a), NIL); },
         [&] { return ap(classC, listOf(a)); }, "(C.List d0)"},
        {"C (a, [b]) from C a, C b", [&] { return stars(2); }, [&] { return cons(ap(classC, a), cons(ap(classC, b), NIL)); },
         [&] { return ap(classC, pairOf(a, listOf(b))); }, "((C.Pair d0) (C.List d1))"},
        {"C b from C a, C b", [&] { return stars(2); }, [&] { return cons(ap(classC, a), cons(ap(classC, b), NIL)); },
         [&] { return ap(classC, b); }, "d1"},
        {"C a from D a", [&] { return stars(1); }, [&] { return cons(ap(classD, a), NIL); }, [&] { return ap(classC, a); },
         "(sc0.D d0)"},
        {"C a from E a", [&] { return stars(1); }, [&] { return cons(ap(classE, a), NIL); }, [&] { return ap(classC, a); },
         "(sc0.D (sc0.E d0))"},
        {"C [a] from E a", [&] { return stars(1); }, [&] { return cons(ap(classE, a), NIL); },
         [&] { return ap(classC, listOf(a)); }, "(C.List (sc0.D (sc0.E d0)))"},
        {"D a from C a", [&] { return stars(1); }, [&] { return cons(ap(classC, a), NIL); }, [&] { return ap(classD, a); },
         "none"},
        {"C a from D b", [&] { return stars(2); }, [&] { return cons(ap(classD, b), NIL); }, [&] { return ap(classC, a); },
         "none"},
    };
    for (auto& k : cases) EXPECT_EQ(prove(k.kinds(), k.context(), k.pred()), k.evidence) << k.goal;
}

TEST_F(Entail, EvaluationInstancesOfTheBuiltInTypes) {
    // The instances and types below are held only in native locals, so the collector has to scan
    // the native stack meanwhile.
    ConsGCScope scanning(1);
    addEvalInst(0, typeArrow, 2, NIL);
    addEvalInst(0, typeList, 1, NIL);
    // The result lists the instances in the order they were added, so the last call's result is
    // enough to reach the first two as well.
    List is = addEvalInst(0, typeUnit, 0, NIL);
    // Fatal on failure, because the next line takes the list apart three cells deep.
    ASSERT_EQ(length(is), 3);
    Inst arrow = fst(is), list = fst(snd(is)), unit = fst(snd(snd(is)));
    EXPECT_EQ(predText(inst(arrow).head), "Eval (a -> b)");
    EXPECT_EQ(predText(inst(list).head), "Eval [a]");
    EXPECT_EQ(predText(inst(unit).head), "Eval ()");
    EXPECT_EQ(kindText(fst(inst(arrow).kinds)), "*");
    // One kind per argument of the type constructor: two for the arrow, none for unit.
    EXPECT_EQ(length(inst(arrow).kinds), 2);
    EXPECT_EQ(length(inst(unit).kinds), 0);
    EXPECT_EQ(name(inst(list).dict).number, NUMBER_DICTIONARY);
    EXPECT_NE(inst(list).dict, inst(unit).dict);
    EXPECT_EQ(inst(list).cls, classEval);

    Name arrowDict = inst(arrow).dict, listDict = inst(list).dict;
    // The arrow instance has no context either, so the evidence is the bare dictionary and not an
    // application.
    Cell ev = provePred(NIL, NIL, ap(classEval, fn(typeIntT, typeBoolT)));
    EXPECT_EQ(ev, arrowDict);
    ev = provePred(stars(1), NIL, ap(classEval, listOf(a)));
    EXPECT_EQ(ev, listDict) << "an instance without a context needs no proofs";
    // No Eval instance was added for Int, so the proof fails with 0.
    EXPECT_EQ(provePred(NIL, NIL, ap(classEval, typeIntT)), 0);
}

// The position is the number of labels in the row that sort before the new one, however the row
// was written: for b in (d, a, c) only a comes first, which gives 1. A label already present has
// no evidence. With a row variable as tail, the count is added to the evidence given for the tail,
// and a count of 0 leaves that evidence as it is, hence plain d0 for c in (d | r).
TEST_F(Entail, LacksEvidenceIsTheLabelsPosition) {
    // Links from the last label back to the first, since each link is put in front of the rest:
    // for (a, c), c is linked to the tail and then a to that.
    auto row = [&](std::vector<const char*> labels, Type tail) {
        Type r = tail;
        for (auto l = labels.rbegin(); l != labels.rend(); ++l) r = rowLink(*l, typeIntT, r);
        return r;
    };
    // The only variable in these goals is the row tail: offset a, of kind row, is the r of the
    // descriptions.
    Cell rowKind = cons(SPEC_ROW, NIL);
    std::vector<ProofCase> cases = {
        {"b lacking from (a, c)", [] { return NIL; }, [] { return NIL; },
         [&] { return ap(label("b"), row({"a", "c"}, typeNoRow)); }, "1"},
        {"b lacking from (c, d)", [] { return NIL; }, [] { return NIL; },
         [&] { return ap(label("b"), row({"c", "d"}, typeNoRow)); }, "0"},
        {"b lacking from (d, a, c)", [] { return NIL; }, [] { return NIL; },
         [&] { return ap(label("b"), row({"d", "a", "c"}, typeNoRow)); }, "1"},
        {"b lacking from ()", [] { return NIL; }, [] { return NIL; }, [&] { return ap(label("b"), typeNoRow); }, "0"},
        {"b lacking from (a, b)", [] { return NIL; }, [] { return NIL; },
         [&] { return ap(label("b"), row({"a", "b"}, typeNoRow)); }, "none"},
        {"B sorts before a", [] { return NIL; }, [] { return NIL; },
         [&] { return ap(label("a"), row({"B", "c"}, typeNoRow)); }, "1"},
        {"c lacking from (a | r) given r lacks c", [&] { return rowKind; }, [&] { return cons(ap(label("c"), a), NIL); },
         [&] { return ap(label("c"), row({"a"}, a)); }, "((_addEv 1) d0)"},
        {"c lacking from (d | r) given r lacks c", [&] { return rowKind; }, [&] { return cons(ap(label("c"), a), NIL); },
         [&] { return ap(label("c"), row({"d"}, a)); }, "d0"},
        {"c lacking from (a | r) given r lacks b", [&] { return rowKind; }, [&] { return cons(ap(label("b"), a), NIL); },
         [&] { return ap(label("c"), row({"a"}, a)); }, "none"},
        {"c lacking from (a | r) with nothing given", [&] { return rowKind; }, [] { return NIL; },
         [&] { return ap(label("c"), row({"a"}, a)); }, "none"},
    };
    for (auto& k : cases) EXPECT_EQ(prove(k.kinds(), k.context(), k.pred()), k.evidence) << k.goal;
}

TEST_F(Entail, EvidenceListsMakeOneDictionaryPerPredicateInOrder) {
    // Emptied first, so that the check at the end shows that making the entries adds nothing to
    // it.
    outstandingPreds = NIL;
    int o = newTyvars(2);
    Cell ctx = cons(ap(classC, a), cons(ap(classD, b), NIL));
    Text first = dictTextMark;
    List entries = makeEvidenceList(ctx, o);
    ASSERT_EQ(length(entries), 2);
    // An entry is the predicate, then the base of its type variables, then its dictionary
    // variable. One more snd on the variable gives its text, which is first for the first
    // predicate and first - 1 for the second.
    EXPECT_EQ(fst(fst(entries)), fst(ctx));
    EXPECT_EQ(intOf(fst(snd(fst(entries)))), o);
    EXPECT_EQ(snd(snd(snd(fst(entries)))), first);
    EXPECT_EQ(snd(snd(snd(fst(snd(entries))))), first - 1);
    EXPECT_EQ(outstandingPreds, NIL);
}

// Each case is a context over a and b; what is kept, and what each dictionary variable of
// the context became (d<k> when kept, its evidence when dropped).
TEST_F(Entail, PredicatesEntailedThroughSuperclassesAreDropped) {
    const struct {
        const char* context;
        std::function<List()> preds;
        const char* kept;
        const char* dicts;
    } cases[] = {
        {"C a, D a", [&] { return cons(ap(classC, a), cons(ap(classD, a), NIL)); }, "D a", "(_indirect (sc0.D d1)) d1"},
        {"D a, C a", [&] { return cons(ap(classD, a), cons(ap(classC, a), NIL)); }, "D a", "d0 (_indirect (sc0.D d0))"},
        {"C a, E a", [&] { return cons(ap(classC, a), cons(ap(classE, a), NIL)); }, "E a",
         "(_indirect (sc0.D (sc0.E d1))) d1"},
        {"C a, D b", [&] { return cons(ap(classC, a), cons(ap(classD, b), NIL)); }, "(C a, D b)", "d0 d1"},
        {"C a, C a", [&] { return cons(ap(classC, a), cons(ap(classC, a), NIL)); }, "C a", "(_indirect d1) d1"},
        {"C a, D a, E a", [&] { return cons(ap(classC, a), cons(ap(classD, a), cons(ap(classE, a), NIL))); }, "E a",
         "(_indirect (sc0.D (_indirect (sc0.E d2)))) (_indirect (sc0.E d2)) d2"},
        {"E a, C b, D a", [&] { return cons(ap(classE, a), cons(ap(classC, b), cons(ap(classD, a), NIL))); },
         "(E a, C b)", "d0 d1 (_indirect (sc0.E d0))"},
        {"none", [] { return NIL; }, "()", ""},
    };
    ConsGCScope scanning(1);
    for (const auto& c : cases) {
        // Each case starts with no type variables left from the one before.
        emptySubstitution();
        int base = newTyvars(2);
        firstDict = dictTextMark;
        List entries = makeEvidenceList(c.preds(), base);
        std::vector<Cell> dicts;
        // The variables are collected before the drop, because a dropped predicate's variable is
        // overwritten in place with its evidence and its entry is missing from the kept list.
        for (List es = entries; es != NIL; es = snd(es)) dicts.push_back(snd(snd(fst(es))));
        // Predicates are tried in order against those still there, so of two equal ones the later
        // is kept. For C a, D a, E a, the first becomes sc0.D d1; then d1 itself is overwritten
        // with sc0.E d2. The first evidence shares that cell, which is why its text shows a nested
        // _indirect.
        List kept = dropEntailedPreds(entries);
        // Copying turns type variables back into offsets, numbered as they are met; cleared marks
        // make that numbering start at a again.
        clearMarks();
        EXPECT_EQ(contextText(copyPredList(kept)), c.kept) << c.context;
        std::string shown;
        for (Cell d : dicts) shown += (shown.empty() ? "" : " ") + evidence(d);
        EXPECT_EQ(shown, c.dicts) << c.context;
    }
    emptySubstitution();
}

// D b entails C b, and E a entails C a through D, so D b and E a remain. In the copy the variable
// of D comes first and is renamed a, so the result reads (D a, E b).
TEST_F(Entail, ASimpleContextKeepsWhatNothingElseEntails) {
    ConsGCScope scanning(1);
    emptySubstitution();
    int base = newTyvars(2);
    Cell preds = cons(ap(classD, b), cons(ap(classC, a), cons(ap(classC, b), cons(ap(classE, a), NIL))));
    clearMarks();
    EXPECT_EQ(contextText(simpleContext(preds, base)), "(D a, E b)") << "copied out, variables renumbered";
    emptySubstitution();
}

}  // namespace
