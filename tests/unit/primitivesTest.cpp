// Tests of the primitive table, the names that the primitives module makes at install and the shared (:) c cells.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "runtime/primitives.h"
#include "runtime/text.h"
#include "tests/unit/tablesSupport.h"
#include "typecheck/wellKnown.h"

namespace {

// Both lookups scan the table from its start and stop at the record whose name is null, so the
// table has to end in such a record.
class Primitives : public TablesTest {
protected:
    // The position of a primitive in the table, -1 when it is not there.
    static int positionOf(const char* s) {
        for (int i = 0; primitives[i].name != nullptr; i++)
            if (std::strcmp(primitives[i].name, s) == 0) return i;
        return -1;
    }
    // The name must be in the table, because the position found is used as an index at once.
    static const PrimitiveEntry& entryOf(const char* s) { return primitives[positionOf(s)]; }
};

TEST_F(Primitives, TheTableHoldsEachNameOnceInItsGroupsOrder) {
    std::set<std::string> names;
    // Declared outside the loop because its final value is used afterwards: it is the number of
    // entries and also the index of the record that ends the table.
    int count = 0;
    for (; primitives[count].name != nullptr; count++) {
        // The second half of insert's result is false when the set already holds the name.
        EXPECT_TRUE(names.insert(primitives[count].name).second) << "twice: " << primitives[count].name;
    }
    EXPECT_EQ(count, 176);
    EXPECT_EQ(primitives[count].arity, 0) << "an all-zero record ends the table";
    EXPECT_EQ(primitives[count].routine, nullptr);

    // Neighbours where one group ends and the next begins.
    const char* const sequence[][2] = {
        {"enFrTo", "primArray"},         {"primElems", "eltUndef"},   {"outBounds", "print"},
        {"nsprint", "primMinInt"},       {"primCmpDouble", "primShowsInt"}, {"primShowsDouble", "strict"},
        {"seq", "uncaughtIO"},           {"ioeGetFileName", "newRef"}, {"STMutVarEq", "STNewArr"},
        {"STArrEq", "recExt"},
    };
    EXPECT_EQ(positionOf("fatbar"), 0);
    // Each pair is the last name of one group and the first of the next. The left name is asserted
    // first, since a missing one would give -1 and turn the expected position into 0, which is
    // that of fatbar.
    for (const auto& s : sequence) {
        ASSERT_NE(positionOf(s[0]), -1) << s[0];
        EXPECT_EQ(positionOf(s[1]), positionOf(s[0]) + 1) << s[0] << " then " << s[1];
    }
    EXPECT_EQ(positionOf("recEq"), count - 1);
}

TEST_F(Primitives, EveryEntryRunsAndSharedRoutinesAreShared) {
    for (int i = 0; primitives[i].name != nullptr; i++)
        EXPECT_NE(primitives[i].routine, nullptr) << primitives[i].name;
    const std::vector<std::vector<const char*>> shared = {
        {"fail", "gcBhole", "error", "eltUndef", "outBounds"},
        {"primShowsInt", "primShowsInteger", "primShowsFloat", "primShowsDouble"},
    };
    for (const auto& group : shared)
        for (const char* p : group) EXPECT_EQ(entryOf(p).routine, entryOf(group[0]).routine) << p;
    // Without this check, a table that gave one routine to all its entries would pass the
    // comparisons above.
    EXPECT_NE(entryOf("fail").routine, entryOf("fatbar").routine);
}

TEST_F(Primitives, InternalNamesAreRegisteredAtInstall) {
    // The third column names the table entry whose arity the name must have. It need not resemble
    // the text: _indirect is compared with error, and _addEv with primPlusInt.
    const struct {
        Name n;
        const char* text;
        const char* primitive;
        int number;
    } cases[] = {
        {nameFatbar, "_FATBAR", "fatbar", NUMBER_ORDINARY},
        {nameFail, "_FAIL", "fail", NUMBER_ORDINARY},
        {nameIf, "_IF", "if", NUMBER_ORDINARY},
        {nameSel, "_SEL", "sel", NUMBER_ORDINARY},
        {nameIStrict, "_strict", "strict", NUMBER_ORDINARY},
        {nameEnFrTh, "_FromThen", "enFrTh", NUMBER_ORDINARY},
        {nameBlackHole, "_Gc Black Hole", "gcBhole", NUMBER_ORDINARY},
        {nameInd, "_indirect", "error", NUMBER_DICTIONARY},
        {nameHreader, "_hreader", "hreader", NUMBER_ORDINARY},
        {nameRecEq, "_recEq", "recEq", NUMBER_ORDINARY},
        {nameAddEv, "_addEv", "primPlusInt", NUMBER_DICTIONARY},
    };
    for (const auto& c : cases) {
        // An assertion rather than an expectation, because the checks after it index the name
        // table with this value.
        ASSERT_TRUE(isName(c.n)) << c.text;
        EXPECT_STREQ(textToStr(name(c.n).text), c.text);
        // The lookup by text has to lead back to the very name that the global holds, not to
        // another one with the same text.
        EXPECT_EQ(findName(findText(c.text)), c.n) << c.text;
        EXPECT_EQ(name(c.n).arity, entryOf(c.primitive).arity) << c.text;
        EXPECT_EQ(name(c.n).number, c.number) << c.text;
        EXPECT_EQ(name(c.n).line, 0) << c.text;
        EXPECT_EQ(name(c.n).defn, NIL) << c.text;
    }
    // Names made in succession have consecutive values, so the difference plus one counts them. A
    // name added or dropped between these two changes the 35.
    EXPECT_EQ(nameAddEv - nameFatbar + 1, 35) << "made one after the other, _FATBAR first and _addEv last";
}

TEST_F(Primitives, PredefinedNamesArePendingForThePrelude) {
    const struct {
        Name n;
        const char* text;
    } cases[] = {
        {nameNegate, "negate"}, {nameFlip, "flip"},       {nameAnd, "&&"},         {nameId, "id"},
        {nameError, "error"},   {nameComp, "."},          {nameApp, "++"},         {nameShowParen, "showParen"},
        {nameCompAux, "primCompAux"}, {namePmSub, "primPmSub"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(isName(c.n)) << c.text;
        EXPECT_EQ(findName(findText(c.text)), c.n) << c.text;
        // This mark tells these names from the internal ones, whose defn is NIL.
        EXPECT_EQ(name(c.n).defn, SPEC_DEFN_PENDING) << c.text;
        EXPECT_EQ(name(c.n).primitive, nullptr) << c.text;
    }
    EXPECT_EQ(nameNegate, nameAddEv + 1) << "after the internal names";
    // Together with the check above this fixes the layout: if _FATBAR is n, _addEv is n + 34,
    // negate n + 35 and primPmSub n + 59.
    EXPECT_EQ(namePmSub - nameNegate + 1, 25) << "made one after the other, negate first and primPmSub last";
}

TEST_F(Primitives, EachCharacterHasOneSharedConsCell) {
    // The two ends of the range of codes and one from its middle.
    for (int c : {0, int{'a'}, 255}) {
        Cell cell = consChar(c);
        ASSERT_TRUE(isPair(cell));
        EXPECT_EQ(fst(cell), nameCons);
        EXPECT_EQ(snd(cell), mkChar(c));
        // The same cell must come back, not a new one with equal halves.
        EXPECT_EQ(consChar(c), cell);
    }
    // The code is taken round by 256: -1 + 256 is 255, and -256 + 256 is 0.
    EXPECT_EQ(consChar(-1), consChar(255)) << "a negative code counts from the end";
    EXPECT_EQ(consChar(-256), consChar(0));
    Cell a = consChar('a');
    // The cell's value is kept across the collection and its halves are read afterwards, since a
    // cell that had been freed could be reused with other contents.
    garbageCollect();
    EXPECT_EQ(consChar('a'), a);
    EXPECT_EQ(fst(a), nameCons) << "the cells are roots of the collector";
    EXPECT_EQ(snd(a), mkChar('a'));
}

}  // namespace
