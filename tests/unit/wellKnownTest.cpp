// Tests of the type checker's install: the built-in types and constructors and the cached types.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/gc.h"
#include "runtime/nativeStack.h"
#include "runtime/text.h"
#include "tests/unit/typeSupport.h"

namespace {

// Compares the records of the built-in type and data constructors, field by field, with tables of
// expected values, then checks that the cached type and kind cells outlast both a garbage
// collection and a CTRL_RESET. The tables hold pointers to the global handles, and each loop
// follows them to the record under test. The reset test compares the handles themselves, so a type
// rebuilt in another cell fails even if it prints alike.
class BuiltIns : public TypeTest {};

TEST_F(BuiltIns, TypeConstructors) {
    const struct {
        Tycon* tycon;
        const char* text;
        const char* kind;
        int arity;
        std::vector<Name*> constructors;
    } cases[] = {
        {&typeUnit, "()", "*", 0, {&nameUnit}},
        {&typeArrow, "(->)", "* -> * -> *", 2, {}},
        {&typeList, "[]", "* -> *", 1, {&nameNil, &nameCons}},
        {&typeNoRow, "EmptyRow", "row", 0, {}},
        {&typeRec, "Rec", "row -> *", 1, {}},
    };
    for (const auto& c : cases) {
        TyconRecord& r = tycon(*c.tycon);
        EXPECT_STREQ(textToStr(r.text), c.text);
        // Looking the text up must lead back to the same handle, so the type constructor can be
        // found by name and not only through the global.
        EXPECT_EQ(findTycon(findText(c.text)), *c.tycon) << c.text;
        EXPECT_EQ(kindText(r.kind), c.kind) << c.text;
        EXPECT_EQ(r.arity, c.arity) << c.text;
        EXPECT_EQ(r.what, TYCON_DATATYPE) << c.text;
        EXPECT_EQ(r.line, 0) << c.text;
        // Fatal on a mismatch, because the loop below follows snd once per expected constructor
        // and never tests for the end of the list.
        ASSERT_EQ(length(r.defn), static_cast<int>(c.constructors.size())) << c.text;
        Cell cs = r.defn;
        for (Name* n : c.constructors) {
            EXPECT_EQ(fst(cs), *n) << c.text;
            cs = snd(cs);
        }
    }
}

TEST_F(BuiltIns, Constructors) {
    const struct {
        Name* name;
        const char* text;   // null for an invented text
        int arity;
        // Numbering restarts with each type, so nameNil and nameUserErr both have
        // NUMBER_CONSTRUCTOR_BASE + 1; a type's only constructor has NUMBER_SOLE_CONSTRUCTOR
        // instead.
        int number;
        const char* type;   // null for none
    } cases[] = {
        {&nameUnit, "()", 0, NUMBER_SOLE_CONSTRUCTOR, "()"},
        {&nameNil, "[]", 0, NUMBER_CONSTRUCTOR_BASE + 1, "[a]"},
        {&nameCons, ":", 2, NUMBER_CONSTRUCTOR_BASE + 2, "a -> [a] -> [a]"},
        {&nameNoRec, "EmptyRec", 0, NUMBER_SOLE_CONSTRUCTOR, "Rec EmptyRow"},
        {&nameUserErr, nullptr, 1, NUMBER_CONSTRUCTOR_BASE + 1, nullptr},
        {&nameIllegal, nullptr, 0, NUMBER_CONSTRUCTOR_BASE + 2, nullptr},
        {&nameNameErr, nullptr, 1, NUMBER_CONSTRUCTOR_BASE + 3, nullptr},
        {&nameSearchErr, nullptr, 1, NUMBER_CONSTRUCTOR_BASE + 4, nullptr},
        {&nameWriteErr, nullptr, 1, NUMBER_CONSTRUCTOR_BASE + 5, nullptr},
        {&nameEvalErr, nullptr, 1, NUMBER_CONSTRUCTOR_BASE + 6, nullptr},
    };
    for (const auto& c : cases) {
        NameRecord& r = name(*c.name);
        std::string what = c.text != nullptr ? c.text : "an I/O error";
        if (c.text != nullptr) {
            EXPECT_STREQ(textToStr(r.text), c.text);
        } else {
            EXPECT_TRUE(inventedText(r.text)) << what;
        }
        EXPECT_EQ(r.arity, c.arity) << what;
        EXPECT_EQ(r.number, c.number) << what;
        if (c.type != nullptr) {
            EXPECT_EQ(typeText(r.type), c.type) << what;
        } else {
            EXPECT_EQ(r.type, NIL) << what;
        }
    }
    // The printed type shows no kinds, so the scheme's kind cell is checked directly.
    EXPECT_EQ(fst(snd(name(nameCons).type)), kindStarStar) << "a scheme over one variable of kind *";
}

// The cached cells are the collector's roots: they survive a collection that scans nothing else.
TEST_F(BuiltIns, CachedTypesSurviveACollection) {
    {
        ConsGCScope rootsOnly(0);
        garbageCollect();
    }
    const struct {
        Cell* cell;
        const char* text;
    } types[] = {
        {&typeArrowAB, "a -> b"}, {&typeListA, "[a]"}, {&typePairAA, "(a,a)"}, {&typeArrowAA, "a -> a"},
    };
    // Printing walks each type's cells, so one that had been reclaimed and reused would show as a
    // different text.
    for (const auto& t : types) EXPECT_EQ(typeText(*t.cell), t.text);
    EXPECT_EQ(kindText(kindStarStar), "* -> *");
    // Equality of handles: simpleKind(1) has to give the cached cell itself, not another cell of
    // the same shape.
    EXPECT_EQ(kindStarStar, simpleKind(1));
    // Fatal, since the next line reads the second half of the cell as a text.
    ASSERT_TRUE(isTagged(dummyVar, TAG_VARID));
    EXPECT_TRUE(inventedText(snd(dummyVar)));
    EXPECT_EQ(typeText(name(nameCons).type), "a -> [a] -> [a]");
}

TEST_F(BuiltIns, ResetKeepsThemAndClearsTheWorkingState) {
    Cell before[] = {typeUnit, typeArrow, typeList, typeArrowAB, dummyVar};
    // Gives the reset something to clear; with an empty list the check below would pass without
    // it.
    outstandingPreds = cons(typeUnit, NIL);
    typeChecker(CTRL_RESET);
    EXPECT_EQ(outstandingPreds, NIL);
    Cell after[] = {typeUnit, typeArrow, typeList, typeArrowAB, dummyVar};
    for (int i = 0; i < 5; i++) EXPECT_EQ(before[i], after[i]);
}

}  // namespace
