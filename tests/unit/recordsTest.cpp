// Tests of the extensible-record primitives on hand-built records, and of defaulting beside lacks predicates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/codeGen.h"
#include "runtime/nativeStack.h"
#include "runtime/records.h"
#include "tests/unit/graphSupport.h"
#include "tests/unit/typeSupport.h"

namespace {

// ---------------------------------------------------------------- building and reading records

// The record of the given field values, in label order: (TAG_RECORD, fields), each link of
// the fields a pair (value, rest), which is an application in shape.
G Rec(std::vector<G> fields) {
    G chain(NIL);
    for (auto f = fields.rbegin(); f != fields.rend(); ++f) chain = A(*f, {chain});
    return A(G(TAG_RECORD), {chain});
}

// The links of a record's field list.
std::vector<Cell> linksOf(Cell record) {
    std::vector<Cell> links;
    for (Cell l = snd(record); l != NIL; l = snd(l)) links.push_back(l);
    return links;
}

namespace recordRoutines {
// fieldList r: the list of r's field values, so that the value printer shows them.
inline void fieldList(int b) {
    eval(primArg(b, 1));
    if (whnfArgs != 0 || !isTagged(whnfHead, TAG_RECORD)) evalFails(b);
    primArg(b, 1) = whnfHead;
    std::vector<Cell> links = linksOf(whnfHead);   // reachable through the slot meanwhile
    push(nameNil);
    for (auto l = links.rbegin(); l != links.rend(); ++l) {
        Cell c = ap(nameCons, fst(*l));
        top() = ap(c, top());
    }
    updateRoot(b, top());
}
// second p: the second component of the pair p.
inline void second(int b) {
    eval(primArg(b, 1));
    updateRoot(b, stackAt(sp - 1));
}
}  // namespace recordRoutines

class RecordPrimitives : public GraphTest {
protected:
    Name fieldList = 0, second = 0;
    // Stand-ins for the prelude's functions, all constructors but the two rows, so that the
    // applications the primitives build show as they are: Ins l v rest, Shows d p v, Equal d x y;
    // showRecRow d r is Row d (fieldList r), eqRecRow d p q is RowEq d (fieldList p) (fieldList q).
    Name ins = 0, shows = 0, equal = 0, row = 0, rowEq = 0, dField = 0, dRest = 0;
    Name showRow = 0, eqRow = 0;

    void SetUp() override {
        GraphTest::SetUp();
        saved[0] = nameInsFld;
        saved[1] = nameShowRecRow;
        saved[2] = nameEqRecRow;
        saved[3] = nameShowsPrec;
        saved[4] = nameEq;
        fieldList = routine("fieldList", 1, recordRoutines::fieldList);
        second = routine("second", 1, recordRoutines::second);
        ins = constructor("Ins", 3);
        shows = constructor("Shows", 3);
        equal = constructor("Equal", 3);
        row = constructor("Row", 2);
        rowEq = constructor("RowEq", 3);
        dField = constructor("DF", 0);
        dRest = constructor("DR", 0);
        showRow = routine("showRow", 2, showRowRoutine);
        eqRow = routine("eqRow", 3, eqRowRoutine);
        current = this;
        nameInsFld = ins;
        nameShowRecRow = showRow;
        nameEqRecRow = eqRow;
        nameShowsPrec = shows;
        nameEq = equal;
    }
    void TearDown() override {
        nameInsFld = saved[0];
        nameShowRecRow = saved[1];
        nameEqRecRow = saved[2];
        nameShowsPrec = saved[3];
        nameEq = saved[4];
        current = nullptr;
        GraphTest::TearDown();
    }

    // The field values of the record that g evaluates to, as a list.
    std::string fields(const G& g) { return shown(A(G(fieldList), {g})); }

    static Name constructor(const char* text, int arity) {
        Name n = newName(findText(text));
        name(n).number = NUMBER_SOLE_CONSTRUCTOR;
        name(n).arity = arity;
        return n;
    }

private:
    Name saved[5] = {};
    static inline RecordPrimitives* current = nullptr;

    // The root becomes head d (fieldList r), each new cell kept in a slot before the next.
    static void showRowRoutine(int b) {
        Cell l = ap(current->fieldList, primArg(b, 1));
        primArg(b, 1) = l;
        Cell h = ap(current->row, primArg(b, 2));
        updateRootApplication(b, h, primArg(b, 1));
    }
    static void eqRowRoutine(int b) {
        Cell q = ap(current->fieldList, primArg(b, 1));
        primArg(b, 1) = q;
        Cell p = ap(current->fieldList, primArg(b, 2));
        primArg(b, 2) = p;
        Cell h = ap(current->rowEq, primArg(b, 3));
        primArg(b, 3) = h;
        h = ap(primArg(b, 3), primArg(b, 2));
        updateRootApplication(b, h, primArg(b, 1));
    }
};

struct Case {
    const char* what;
    G graph;
    const char* expected;
};

// ---------------------------------------------------------------- extension, break, selection

TEST_F(RecordPrimitives, ExtensionInsertsTheFieldAtItsPosition) {
    const std::vector<Case> cases = {
        {"the empty record at 0", A(G(nameRecExt), {I(0), I(7), Rec({})}), "[7]"},
        {"before the first", A(G(nameRecExt), {I(0), I(1), Rec({I(2), I(3)})}), "[1, 2, 3]"},
        {"in the middle", A(G(nameRecExt), {I(1), I(2), Rec({I(1), I(3)})}), "[1, 2, 3]"},
        {"at the last position appends", A(G(nameRecExt), {I(2), I(9), Rec({I(1), I(2)})}), "[1, 2, 9]"},
        {"the position is evaluated", A(G(nameRecExt), {A(G(inc), {I(0)}), I(5), Rec({I(4), I(6)})}),
         "[4, 5, 6]"},
        {"evidence summed by _addEv", A(G(nameRecExt), {A(G(nameAddEv), {I(1), I(1)}), I(3), Rec({I(1), I(2)})}),
         "[1, 2, 3]"},
        {"the record is evaluated", A(G(nameRecExt), {I(1), I(2), A(G(nameRecExt), {I(0), I(1), Rec({})})}),
         "[1, 2]"},
    };
    for (const Case& c : cases) EXPECT_EQ(fields(c.graph), c.expected) << c.what;
}

TEST_F(RecordPrimitives, SelectionAndBreakTakeFieldN) {
    G three = Rec({Ch('a'), Ch('b'), Ch('c')});
    const std::vector<Case> cases = {
        {"select 0 of a single field", A(G(nameRecSel), {I(0), A(G(nameRecExt), {I(0), I(7), Rec({})})}), "7"},
        {"select the last", A(G(nameRecSel), {I(2), three}), "'c'"},
        {"select a field that is computed", A(G(nameRecSel), {I(0), Rec({A(G(inc), {I(1)})})}), "2"},
        {"break in the middle", A(G(nameRecBrk), {I(1), three}), "('b',{record})"},
        {"break of the last", A(G(nameRecBrk), {I(2), three}), "('c',{record})"},
        {"what is left of a break", A(G(fieldList), {A(G(second), {A(G(nameRecBrk), {I(1), three})})}),
         "\"ac\""},
        {"what is left of a single field", A(G(fieldList), {A(G(second), {A(G(nameRecBrk), {I(0), Rec({I(1)})})})}),
         "[]"},
    };
    for (const Case& c : cases) EXPECT_EQ(shown(c.graph), c.expected) << c.what;
}

TEST_F(RecordPrimitives, ABreakCopiesTheFieldsBeforeNAndSharesTheRest) {
    int height = sp;
    build(Rec({I(1), I(2), I(3), I(4)}));
    Cell record = top();
    std::vector<Cell> before = linksOf(record);
    build(A(G(nameRecBrk), {I(1), G(record)}));
    eval(top());
    ASSERT_EQ(whnfHead, mkTuple(2));
    ASSERT_EQ(whnfArgs, 2);
    EXPECT_EQ(stackAt(sp), fst(before[1])) << "the field's value on top";
    Cell rest = stackAt(sp - 1);
    ASSERT_TRUE(isTagged(rest, TAG_RECORD));
    std::vector<Cell> after = linksOf(rest);
    ASSERT_EQ(after.size(), 3u);
    EXPECT_NE(after[0], before[0]) << "the field before n is copied";
    EXPECT_EQ(fst(after[0]), fst(before[0]));
    EXPECT_EQ(after[1], before[2]) << "the fields after n are shared";
    EXPECT_EQ(linksOf(record), before) << "the record taken apart is unchanged";

    build(A(G(nameRecExt), {I(1), I(9), G(record)}));
    eval(top());
    ASSERT_TRUE(isTagged(whnfHead, TAG_RECORD));
    std::vector<Cell> extended = linksOf(whnfHead);
    ASSERT_EQ(extended.size(), 5u);
    EXPECT_EQ(extended[2], before[1]) << "an extension shares the fields from n on";
    EXPECT_EQ(linksOf(record), before);
    sp = height;
}

// The record primitives build and take apart; they leave the field values to whoever uses them.
TEST_F(RecordPrimitives, FieldValuesAreNeverEvaluated) {
    G ticking = A(G(tick), {I(1)});
    const std::vector<G> graphs = {
        A(G(nameRecExt), {I(0), ticking, Rec({ticking})}),
        A(G(nameRecBrk), {I(0), Rec({ticking, ticking})}),
        A(G(nameRecShw), {G::literal("a"), G(dField), I(0), G(dRest), Rec({ticking})}),
        A(G(nameRecEq), {G::literal("a"), G(dField), I(0), G(dRest), Rec({ticking}), Rec({ticking})}),
    };
    for (const G& g : graphs) {
        int height = sp;
        build(g);
        eval(top());
        sp = height;
    }
    EXPECT_EQ(graphRoutines::ticks, 0);
}

// ---------------------------------------------------------------- show and equality

TEST_F(RecordPrimitives, ShowAndEqualityBuildTheInsertionOfOneField) {
    const std::vector<Case> cases = {
        {"show of the middle field",
         A(G(nameRecShw), {G::literal("b"), G(dField), I(1), G(dRest), Rec({I(1), I(2), I(3)})}),
         "Ins \"b\" (Shows DF 0 2) (Row DR [1, 3])"},
        {"show of a single field", A(G(nameRecShw), {G::literal("a"), G(dField), I(0), G(dRest), Rec({Ch('x')})}),
         "Ins \"a\" (Shows DF 0 'x') (Row DR [])"},
        {"equality of two records at the first field",
         A(G(nameRecEq), {G::literal("a"), G(dField), I(0), G(dRest), Rec({I(1), I(2)}), Rec({I(3), I(4)})}),
         "Ins \"a\" (Equal DF 1 3) (RowEq DR [2] [4])"},
        {"equality at the last field",
         A(G(nameRecEq), {G::literal("c"), G(dField), I(1), G(dRest), Rec({I(1), I(2)}), Rec({I(3), I(4)})}),
         "Ins \"c\" (Equal DF 2 4) (RowEq DR [1] [3])"},
    };
    for (const Case& c : cases) EXPECT_EQ(shown(c.graph), c.expected) << c.what;
}

// Without the prelude's insertField, showRecRow or eqRecRow there is nothing to build: the
// record's show or equality fails as an undefined value does.
TEST_F(RecordPrimitives, WithoutThePreludesFunctionsShowAndEqualityFail) {
    G shw = A(G(nameRecShw), {G::literal("a"), G(dField), I(0), G(dRest), Rec({I(1)})});
    G eq = A(G(nameRecEq), {G::literal("a"), G(dField), I(0), G(dRest), Rec({I(1)}), Rec({I(1)})});
    Name* names[] = {&nameInsFld, &nameShowRecRow, &nameEqRecRow};
    for (Name* n : names) {
        Name kept = *n;
        *n = NIL;
        bool showFails = n != &nameEqRecRow, eqFails = n != &nameShowRecRow;
        EXPECT_EQ(shown(shw).front() == '{', showFails) << textToStr(name(kept).text);
        EXPECT_EQ(shown(eq).front() == '{', eqFails) << textToStr(name(kept).text);
        *n = kept;
    }
    failOnError = 1;
    nameInsFld = NIL;
    EXPECT_EQ(reportOf(shw), "\nProgram error: {_recShw \"a\" DF 0 DR {record}}\n");
}

// ---------------------------------------------------------------- what a mistyped declaration hands over

// A primitive declared with a wrong type gets any value in place of a record or a position:
// the frame fails instead of reading fields that are not there.
TEST_F(RecordPrimitives, AnythingButARecordOrAPositionFails) {
    G two = Rec({I(1), I(2)});
    const std::vector<Case> cases = {
        {"select past the last field", A(G(nameRecSel), {I(2), two}), "{_recSel 2 {record}}"},
        {"select from the empty record", A(G(nameRecSel), {I(0), Rec({})}), "{_recSel 0 {record}}"},
        {"break past the last field", A(G(nameRecBrk), {I(2), two}), "{_recBrk 2 {record}}"},
        {"extend past the end", A(G(nameRecExt), {I(3), I(0), two}), "{_recExt 3 0 {record}}"},
        {"a negative position", A(G(nameRecSel), {I(-1), two}), "{_recSel (-1) {record}}"},
        {"a position that is no Int", A(G(nameRecSel), {Ch('x'), two}), "{_recSel 'x' {record}}"},
        {"a position that is a record", A(G(nameRecExt), {two, I(0), two}), "{_recExt {record} 0 {record}}"},
        {"an Int for the record", A(G(nameRecSel), {I(0), I(5)}), "{_recSel 0 5}"},
        {"a tuple for the record", A(G(nameRecBrk), {I(0), T({I(1), I(2)})}), "{_recBrk 0 (1,2)}"},
        {"a constructor with fields", A(G(nameRecExt), {I(0), I(0), A(G(just), {I(1)})}), "{_recExt 0 0 (Just 1)}"},
        {"a partial application", A(G(nameRecSel), {I(0), A(G(konst), {I(1)})}), "{_recSel 0 (konst 1)}"},
        {"show of a list", A(G(nameRecShw), {G::literal("a"), G(dField), I(0), G(dRest), L({I(1)})}),
         "{_recShw \"a\" DF 0 DR [1]}"},
        {"show past the last field", A(G(nameRecShw), {G::literal("a"), G(dField), I(1), G(dRest), Rec({I(1)})}),
         "{_recShw \"a\" DF 1 DR {record}}"},
        {"equality with a second that is no record",
         A(G(nameRecEq), {G::literal("a"), G(dField), I(0), G(dRest), Rec({I(1)}), Ch('c')}),
         "{_recEq \"a\" DF 0 DR {record} 'c'}"},
        {"equality with a shorter second",
         A(G(nameRecEq), {G::literal("a"), G(dField), I(1), G(dRest), Rec({I(1), I(2)}), Rec({I(1)})}),
         "{_recEq \"a\" DF 1 DR {record} {record}}"},
    };
    for (const Case& c : cases) EXPECT_EQ(shown(c.graph), c.expected) << c.what;
}

// ---------------------------------------------------------------- defaulting beside lacks predicates

class RecordDefaults : public TypeTest {
protected:
    Class savedNum = 0;
    Cell savedDefaults = NIL;
    Class num = 0;

    void SetUp() override {
        TypeTest::SetUp();
        declareBasicTypes();
        savedNum = classNum;
        savedDefaults = defaultDefns;
        num = makeClass("Num");
        addInstance(num, typeIntT, NIL, NIL, "Num.Int");
        addCInstances();
        classNum = num;
        defaultDefns = cons(typeIntT, NIL);
    }
    // (b::x)\a, the lacks predicate of a one-field row b::x ending in rest.
    static Cell lacksA(Cell x, Cell rest) {
        Cell row = rowLink("b", x, rest);
        return ap(label("a"), row);
    }
    void TearDown() override {
        classNum = savedNum;
        defaultDefns = savedDefaults;
        TypeTest::TearDown();
    }
};

// The predicates are made for each case just before it runs and kept in a heap list, so that
// no cell waits in a C++ container while the next is allocated.
using PredsOf = List (*)(Class num, Class c, Cell t, Cell r);

struct DefaultCase {
    const char* what;
    PredsOf preds;      // over offset 0, the variable to default, and offset 1, a row
    const char* type;   // what the variable is afterwards
};

List onto(Cell p, List ps) { return cons(p, ps); }

// The instances of the record classes leave lacks predicates such as (b::t)\a beside Num t;
// they say nothing of t's class, so they neither stop nor steer its defaulting.
TEST_F(RecordDefaults, ALacksPredicateLeavesAFieldsVariableToTheDefaults) {
    ConsGCScope scanning(1);
    Cell t = mkOffset(0), r = mkOffset(1);
    const DefaultCase cases[] = {
        {"Num t beside (b::t)\\a",
         [](Class num, Class, Cell t, Cell) {
             List ps = onto(lacksA(t, typeNoRow), NIL);
             return onto(ap(num, t), ps);
         },
         "Int"},
        {"Num t beside (b::[t] | r)\\a",
         [](Class num, Class, Cell t, Cell r) {
             Cell elems = listOf(t);
             List ps = onto(lacksA(elems, r), NIL);
             return onto(ap(num, t), ps);
         },
         "Int"},
        {"(b::t)\\a alone", [](Class, Class, Cell t, Cell) { return onto(lacksA(t, typeNoRow), NIL); }, "a"},
        {"Num t beside C t",
         [](Class num, Class c, Cell t, Cell) {
             List ps = onto(lacksA(t, typeNoRow), NIL);
             ps = onto(ap(c, t), ps);
             return onto(ap(num, t), ps);
         },
         "a"},
        {"Num t beside C [t]",
         [](Class num, Class c, Cell t, Cell) {
             Cell elems = listOf(t);
             List ps = onto(ap(c, elems), NIL);
             return onto(ap(num, t), ps);
         },
         "a"},
    };
    for (const DefaultCase& c : cases) {
        emptySubstitution();
        outstandingPreds = NIL;
        int v = newTyvars(2);
        List preds = c.preds(num, classC, t, r);
        for (List ps = preds; ps != NIL; ps = snd(ps)) newEvidence(fst(ps), v);
        applyDefaults(NIL);
        EXPECT_EQ(copied(t, v), c.type) << c.what;
        outstandingPreds = NIL;
    }
}

}  // namespace
