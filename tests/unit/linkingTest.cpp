// Tests of the linking errors: preludes that lack a group of the standard entities, or give strict and seq the wrong context.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/defaultPrim.h"
#include "runtime/primitives.h"
#include "frontend/analysis.h"
#include "tests/unit/declSupport.h"

namespace {

// Every global that linking sets, so that each case starts unlinked and the other tests find
// the globals as they were. The primitives' types live in built-in names below every mark.
class Linking : public DeclTest {
protected:
    std::vector<Cell*> globals = {
        &typeBool, &typeChar, &typeString, &typeInt, &typeDouble, &typeMaybe, &typeOrdering, &classEq, &classOrd,
        &classIx, &classEnum, &classShow, &classRead, &classEval, &classBounded, &classReal, &classIntegral,
        &classRealFrac, &classRealFloat, &classFractional, &classFloating, &classNum, &classMonad, &classMonad0,
        &stdDefaults, &predNum, &predFractional, &predIntegral, &predMonad, &predMonad0, &typeProgIO, &nameFalse,
        &nameTrue, &nameJust, &nameNothing, &nameLT, &nameEQ, &nameGT, &nameFromInt, &nameFromInteger,
        &nameFromDouble, &nameEq, &nameCompare, &nameShowsPrec, &nameLe, &nameIndex, &nameInRange, &nameRange,
        &nameMult, &namePlus, &nameMinBnd, &nameMaxBnd, &nameStrict, &nameSeq, &nameReturn, &nameBind, &nameZero};
    std::vector<Name> primitives;   // made by the install, which SetUp ensures
    std::vector<Cell> savedGlobals, savedTypes;

    void SetUp() override {
        DeclTest::SetUp();
        primitives = {nameConCmp, nameEnRange, nameEnIndex, nameEnInRng, nameEnToEn,
                      nameEnFrEn, nameEnFrom,  nameEnFrTh,  nameEnFrTo};
        for (Cell* g : globals) savedGlobals.push_back(*g);
        for (Name n : primitives) savedTypes.push_back(name(n).type);
        unlink();
    }
    void TearDown() override {
        restore();
        DeclTest::TearDown();
    }
    void restore() {
        for (std::size_t i = 0; i < globals.size(); i++) *globals[i] = savedGlobals[i];
        for (std::size_t i = 0; i < primitives.size(); i++) name(primitives[i]).type = savedTypes[i];
    }
    // Linking finds the fixture's Eval by its name like any other class.
    void unlink() {
        Class eval = classEval;
        for (Cell* g : globals) *g = 0;   // no table index, and NIL for the cells
        classEval = eval;
    }

    // Reads script and checks it with the driver, which links as it does for a prelude.
    std::string link(const std::string& script) {
        return orError([&] {
            ConsGCScope scanning(1);
            parseText(script);
            checkDefns();
            return std::string();
        });
    }
};

// The parts of a prelude that linking looks for, each group complete.
const std::string types =
    "data Bool = False | True\ndata Char\ndata Int\ndata Double\ndata Ordering = LT | EQ | GT\n"
    "data Maybe a = Nothing | Just a\ntype String = [Char]\n";
const std::string classes =
    "class Eq a where\n  (==) :: a -> a -> Bool\nclass Ord a where\n  compare :: a -> a -> Ordering\n"
    "  (<=) :: a -> a -> Bool\nclass Ix a where\n  range :: (a, a) -> [a]\n  index :: (a, a) -> a -> Int\n"
    "  inRange :: (a, a) -> a -> Bool\nclass Enum a\nclass Show a where\n  showsPrec :: Int -> a -> String -> String\n"
    "class Read a\nclass Bounded a where\n  minBound, maxBound :: a\n";
const std::string numeric =
    "class Num a where\n  (+), (*) :: a -> a -> a\n  fromInt :: Int -> a\n  fromInteger :: Int -> a\n"
    "class Real a\nclass Integral a\nclass RealFrac a\nclass RealFloat a\nclass Floating a\n"
    "class Fractional a where\n  fromDouble :: Double -> a\n";
const std::string monads =
    "class Monad m where\n  return :: a -> m a\n  (>>=) :: m a -> (a -> m b) -> m b\n"
    "class Monad m => MonadZero m where\n  zero :: m a\n";
const std::string io = "data IO a\ninstance Num Int\ninstance Num Double\n";
const std::string strictSeq =
    "primitive strict \"strict\" :: Eval a => (a -> b) -> a -> b\nprimitive seq \"seq\" :: Eval a => a -> b -> b\n";

TEST_F(Linking, EachMissingGroupIsReportedAndStopsTheLinking) {
    const std::string all = types + classes + numeric + monads + io + strictSeq;
    auto without = [&](const std::string& part) {
        std::string s = all;
        s.replace(s.find(part), part.size(), "");
        return s;
    };
    const struct {
        std::string script;
        std::string message;
    } cases[] = {
        {"", "standard types"},
        {without("type String = [Char]\n"), "standard types"},
        {without("data Ordering = LT | EQ | GT\n") + "data Ordering\n", "standard constructors"},
        {without(classes), "standard classes"},
        {without("class Read a\n"), "standard classes"},
        {without("class Floating a\n"), "numeric classes"},
        {without("class Monad m => MonadZero m where\n  zero :: m a\n"), "monad classes"},
        {without(io), "IO monad constructor"},
        {without("data Maybe a = Nothing | Just a\n") + "data Maybe a = None | Some a\n", "standard constructors"},
        {without("class Monad m => MonadZero m where\n  zero :: m a\n") + "class Monad m => MonadZero m\n",
         "standard members"},
        {without(strictSeq), "standard members"},
        {without("primitive seq \"seq\" :: Eval a => a -> b -> b\n"), "standard members"},
        // strict and seq each take exactly one Eval dictionary.
        {without(strictSeq) + "primitive strict \"strict\" :: (a -> b) -> a -> b\n"
                              "primitive seq \"seq\" :: Eval a => a -> b -> b\n", "standard members"},
        {without(strictSeq) + "primitive strict \"strict\" :: Eval a => (a -> b) -> a -> b\n"
                              "primitive seq \"seq\" :: (Eval a, Eval b) => a -> b -> b\n", "standard members"},
        {without(strictSeq) + "primitive strict \"strict\" :: Show a => (a -> b) -> a -> b\n"
                              "primitive seq \"seq\" :: Eval a => a -> b -> b\n", "standard members"},
        {all, ""},
    };
    for (const auto& c : cases) {
        std::string expected = c.message.empty() ? "" : "ERROR \"t.hs\": Prelude does not define " + c.message + "\n";
        EXPECT_EQ(link(c.script), expected) << c.script;
        restore();
        unlink();
        again();
    }
}

// The first incomplete group ends the linking: what comes after it is not looked up.
TEST_F(Linking, NothingAfterTheIncompleteGroupIsLookedUp) {
    std::string noNumeric = types + classes + monads + io;
    EXPECT_EQ(link(noNumeric), "ERROR \"t.hs\": Prelude does not define numeric classes\n");
    EXPECT_NE(classEq, 0);
    EXPECT_EQ(classMonad, 0);
    EXPECT_EQ(typeProgIO, NIL);
}

}  // namespace
