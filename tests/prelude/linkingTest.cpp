// Tests of the linking of the prelude: the globals it finds, the primitives' types, the built-in instances, and that it happens once.
#include <gtest/gtest.h>

#include <string>

#include "runtime/config.h"
#include "runtime/primitives.h"
#include "tests/prelude/preludeSupport.h"

namespace {

// Checks the global state that linking the prelude leaves behind: the handles of standard types,
// classes and names, the prepared predicates and defaults, the types given to primitives, and the
// instances added for built-in types and tuples. The tests read these globals directly and compare
// them with tables of texts or counts. instancesOf walks a class's instance list, and schemeText
// prints a scheme with its kinds. The last but one test checks further scripts and expects the
// same handles and counts afterwards.
class Linking : public PreludeTest {
protected:
    // The instances of class c whose head's type constructor is t (a type constructor or a tuple).
    static int instancesOf(Class c, Cell t) {
        // An instance's head is a pair of class and type, and getHead takes the type down to its
        // constructor, so the instance for (a,b) is found under mkTuple(2). Counting, instead of
        // stopping at the first match, lets the tests notice an instance added twice.
        int count = 0;
        for (Cell is = cclass(c).instances; is != NIL; is = snd(is))
            if (getHead(snd(inst(fst(is)).head)) == t) count++;
        return count;
    }
    static int evalInstancesOf(Cell t) { return instancesOf(classEval, t); }
    // A scheme's kinds and body: "[*] a -> a".
    static std::string schemeText(Type t) {
        // A type without quantifier gets a text that no expected scheme equals, so the comparison
        // fails with the type shown. For a scheme, the cell holds the list of kinds and then the
        // body.
        if (!isTagged(t, TAG_FORALL)) return "not a scheme: " + printed(printType, t);
        std::string kinds = "[";
        for (Cell ks = fst(snd(t)); isPair(ks); ks = snd(ks)) {
            if (kinds.size() > 1) kinds += ", ";
            kinds += printed(printKind, fst(ks));
        }
        return kinds + "] " + printed(printType, snd(snd(t)));
    }
};

TEST_F(Linking, FindsTheStandardEntitiesByText) {
    // One unnamed struct serves all three tables, with the handle held as a plain Cell whatever
    // its sort.
    const struct {
        Cell entity;
        const char* text;
    } types[] = {{typeBool, "Bool"}, {typeChar, "Char"}, {typeString, "String"}, {typeInt, "Int"},
                 {typeDouble, "Double"}, {typeMaybe, "Maybe"}, {typeOrdering, "Ordering"}},
      classes[] = {{classEq, "Eq"},       {classOrd, "Ord"},           {classIx, "Ix"},
                   {classEnum, "Enum"},   {classShow, "Show"},         {classRead, "Read"},
                   {classEval, "Eval"},   {classBounded, "Bounded"},   {classReal, "Real"},
                   {classIntegral, "Integral"}, {classRealFrac, "RealFrac"}, {classRealFloat, "RealFloat"},
                   {classFractional, "Fractional"}, {classFloating, "Floating"}, {classNum, "Num"},
                   {classMonad, "Monad"}, {classMonad0, "MonadZero"}},
      names[] = {{nameFalse, "False"},  {nameTrue, "True"},          {nameJust, "Just"},
                 {nameNothing, "Nothing"}, {nameLT, "LT"},           {nameEQ, "EQ"},
                 {nameGT, "GT"},        {nameFromInt, "fromInt"},    {nameFromInteger, "fromInteger"},
                 {nameFromDouble, "fromDouble"}, {nameEq, "=="},     {nameCompare, "compare"},
                 {nameShowsPrec, "showsPrec"}, {nameLe, "<="},       {nameIndex, "index"},
                 {nameInRange, "inRange"}, {nameRange, "range"},     {nameMult, "*"},
                 {namePlus, "+"},       {nameMinBnd, "minBound"},    {nameMaxBnd, "maxBound"},
                 {nameStrict, "strict"}, {nameSeq, "seq"},           {nameReturn, "return"},
                 {nameBind, ">>="},     {nameZero, "zero"}};
    for (const auto& c : types) {
        // Each sort is asserted before its table is read, because a handle of another sort, or
        // none, is no valid index into that table.
        ASSERT_TRUE(isTycon(c.entity)) << c.text;
        EXPECT_EQ(textOf(tycon(c.entity).text), c.text);
    }
    for (const auto& c : classes) {
        ASSERT_TRUE(isClass(c.entity)) << c.text;
        EXPECT_EQ(textOf(cclass(c.entity).text), c.text);
    }
    for (const auto& c : names) {
        ASSERT_TRUE(isName(c.entity)) << c.text;
        EXPECT_EQ(textOf(name(c.entity).text), c.text);
    }
    // String is only a synonym in this prelude, and still links.
    EXPECT_EQ(tycon(typeString).what, TYCON_SYNONYM);
}

// The order of the defaults counts, as defaulting takes the first type that fits; the third check
// fixes the length at two.
TEST_F(Linking, BuildsTheDefaultsPredicatesAndProgramType) {
    EXPECT_EQ(printed(printType, fst(stdDefaults)), "Int");
    EXPECT_EQ(printed(printType, fst(snd(stdDefaults))), "Double");
    EXPECT_EQ(snd(snd(stdDefaults)), NIL);
    const struct {
        Cell pred;
        Class cls;
    } preds[] = {{predNum, classNum},     {predFractional, classFractional}, {predIntegral, classIntegral},
                 {predMonad, classMonad}, {predMonad0, classMonad0}};
    for (const auto& p : preds) {
        EXPECT_EQ(fst(p.pred), p.cls);
        // Each prepared predicate is about the variable at offset 0.
        EXPECT_EQ(snd(p.pred), mkOffset(0));
    }
    EXPECT_EQ(printed(printType, typeProgIO), "IO ()");
}

TEST_F(Linking, TypesThePrimitivesOfDerivedEnumerations) {
    const struct {
        Name primitive;
        const char* scheme;
    } cases[] = {
        {nameConCmp, "[*] a -> a -> Ordering"},    {nameEnRange, "[*] (a,a) -> [a]"},
        {nameEnIndex, "[*] (a,a) -> a -> Int"},    {nameEnInRng, "[*] (a,a) -> a -> Bool"},
        {nameEnToEn, "[*] a -> Int -> a"},         {nameEnFrEn, "[*] a -> Int"},
        {nameEnFrom, "[*] a -> [a]"},              {nameEnFrTh, "[*] a -> a -> [a]"},
        {nameEnFrTo, "[*] a -> a -> [a]"},
    };
    for (const auto& c : cases) EXPECT_EQ(schemeText(name(c.primitive).type), c.scheme) << textOf(name(c.primitive).text);
    EXPECT_EQ(name(nameEnFrTh).type, name(nameEnFrTo).type) << "one shared type";
}

// The limit on tuple size is tested from both sides: the largest size has one instance and the
// next size has none.
TEST_F(Linking, AddsTheEvalInstancesOfTheBuiltInTypesAndTuples) {
    const struct {
        Cell type;
        int instances;
    } cases[] = {
        {typeArrow, 1}, {typeList, 1}, {typeUnit, 1}, {mkTuple(2), 1}, {mkTuple(3), 1},
        {mkTuple(model::maxTupleInstances), 1}, {mkTuple(model::maxTupleInstances + 1), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(evalInstancesOf(c.type), c.instances) << printed(printType, c.type);
    for (Cell is = cclass(classEval).instances; is != NIL; is = snd(is)) {
        Cell t = getHead(snd(inst(fst(is)).head));
        // The list may also hold instances of declared types, and the expectations below are for
        // the built-in ones.
        if (t != typeArrow && t != typeList && t != typeUnit && !isTuple(t)) continue;
        EXPECT_EQ(inst(fst(is)).line, 0);
        EXPECT_EQ(inst(fst(is)).specifics, NIL);
        EXPECT_EQ(inst(fst(is)).numSpecifics, 0);
    }
}

TEST_F(Linking, AddsTheStandardInstancesOfTuples) {
    for (Class c : {classEq, classOrd, classShow, classRead, classIx}) {
        // The loop runs one past the limit, so the last size expects no instance in any of the
        // five classes.
        for (int n = 2; n <= model::maxTupleInstances + 1; n++) {
            int expected = n <= model::maxTupleInstances ? 1 : 0;
            EXPECT_EQ(instancesOf(c, mkTuple(n)), expected) << textOf(cclass(c).text) << " of " << n << "-tuples";
        }
    }
    // The pair's instances have the contexts of derived ones, over both components.
    for (Cell is = cclass(classOrd).instances; is != NIL; is = snd(is)) {
        if (getHead(snd(inst(fst(is)).head)) != mkTuple(2)) continue;
        EXPECT_EQ(printed(printContext, inst(fst(is)).specifics), "(Ord a, Ord b)");
        EXPECT_EQ(inst(fst(is)).line, 0);
    }
    // Tuples get no Enum instance, so the classes above are a chosen set.
    EXPECT_EQ(instancesOf(classEnum, mkTuple(2)), 0);
}

// Every script starts with the linking steps; only the prelude's run did anything.
TEST_F(Linking, HappensOnlyForThePrelude) {
    // Handles are kept for comparison by identity, which would catch a global linked again to
    // another entity with the same text. The counts would catch instances added a second time.
    Tycon boolBefore = typeBool;
    Name falseBefore = nameFalse;
    Cell defaultsBefore = stdDefaults;
    int pairsBefore = evalInstancesOf(mkTuple(2));
    int listsBefore = evalInstancesOf(typeList);
    int pairShowsBefore = instancesOf(classShow, mkTuple(2));
    const char* scripts[] = {
        "f x = x\n",
        "data B = False' | True'\nclass Monad m => MonadZero' m where zero' :: m a\n",
        "instance Bounded a => Bounded (Maybe a)\n",
    };
    for (const char* script : scripts) {
        EXPECT_EQ(check(script), "") << script;
        EXPECT_EQ(typeBool, boolBefore);
        EXPECT_EQ(nameFalse, falseBefore);
        EXPECT_EQ(stdDefaults, defaultsBefore);
        EXPECT_EQ(evalInstancesOf(mkTuple(2)), pairsBefore);
        EXPECT_EQ(evalInstancesOf(typeList), listsBefore);
        EXPECT_EQ(instancesOf(classShow, mkTuple(2)), pairShowsBefore);
        again();
    }
}

TEST_F(Linking, StrictAndSeqTakeOneEvalDictionary) {
    for (Name n : {nameStrict, nameSeq}) {
        // Skips the kinds of the scheme to reach its body. That must be a qualified type before
        // its context can be read; one predicate there means one dictionary argument.
        Type t = snd(snd(name(n).type));
        ASSERT_TRUE(isTagged(t, TAG_QUALIFIED_TYPE));
        EXPECT_EQ(printed(printContext, fst(snd(t))), "Eval a");
    }
}

}  // namespace
