// Tests of what the interpreter requires of the prelude it ships: the names left for it, the primitives' arities, the classes that linking and deriving rely on, and room in the small tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "runtime/arrays.h"
#include "runtime/codeStore.h"
#include "runtime/config.h"
#include "runtime/primitives.h"
#include "runtime/tables.h"
#include "runtime/text.h"
#include "tests/prelude/preludeSupport.h"
#include "typecheck/typeCheck.h"
#include "typecheck/wellKnown.h"

namespace {

class StandardPrelude : public PreludeTest {
protected:
    static Name named(const char* s) { return findName(findText(s)); }
    static Class classNamed(const char* s) { return findClass(findText(s)); }

    // The body of a type scheme, without its quantifier.
    static Type body(Type t) { return isTagged(t, TAG_FORALL) ? snd(snd(t)) : t; }
    // The type after the context, if any.
    static Type unqualified(Type t) {
        t = body(t);
        if (isTagged(t, TAG_QUALIFIED_TYPE)) t = snd(snd(t));
        return isTagged(t, TAG_RANK2) ? snd(snd(t)) : t;
    }
    static bool isArrow(Type t) { return isPair(t) && isPair(fst(t)) && fst(fst(t)) == typeArrow; }
    // The number of arguments a type takes, through the synonyms of function types
    // (ShowS, ReadS a) it ends in, and its result type.
    static int argumentsOf(Type t, Type* result) {
        int n = 0;
        for (;;) {
            for (; isArrow(t); t = snd(t)) n++;
            Cell h = getHead(t);
            if (!isTycon(h) || tycon(h).what != TYCON_SYNONYM || !isArrow(tycon(h).defn)) break;
            t = tycon(h).defn;
        }
        *result = t;
        return n;
    }
    // A name a primitive declaration made: an ordinary name with a type, no definition and no
    // code (the routines themselves may not be built).
    static bool isDeclaredPrimitive(Name n) {
        const NameRecord& r = name(n);
        return r.number == NUMBER_ORDINARY && r.defn == NIL && r.code == 0 && r.type != 0 && r.line != 0;
    }
    // The type of line typed at the prompt, as :type shows it, or the error report.
    std::string typeOf(const std::string& line, bool useDefaults) {
        return orError([&] {
            ConsGCScope scanning(1);
            typeLine(line + "\n");
            parseInput(TK_EXPR);
            checkExp();
            defaultDefns = evalDefaults;   // as evaluation does
            Type t = typeCheckExp(useDefaults);
            sp = -1;
            return printed(printType, t);
        });
    }
    static std::string memberTexts(Class c) {
        std::string out;
        for (List ms = cclass(c).members; ms != NIL; ms = snd(ms)) {
            if (!out.empty()) out += " ";
            out += textOf(name(fst(ms)).text);
        }
        return out;
    }
    static std::string superTexts(Class c) {
        std::string out;
        for (List ps = cclass(c).supers; ps != NIL; ps = snd(ps)) {
            if (!out.empty()) out += " ";
            out += textOf(cclass(fst(fst(ps))).text);
        }
        return out;
    }
    // Whether the code sequence at a pushes the string literal s; the sequence ends where
    // another name's code starts.
    static bool codeHoldsString(int a, const std::string& s) {
        std::set<int> starts;
        for (Name n = MIN_NAME; n < nameMark; n++) starts.insert(name(n).code);
        for (int p = a; a != 0 && p < codeMark; p += instrSize(p)) {
            if (p != a && starts.count(p) != 0) break;
            if (codeStore[p] == OP_STRING && textOf(static_cast<Text>(codeStore[p + 1])) == s) return true;
        }
        return false;
    }
};

// The install leaves these names for the prelude; translation, deriving and the pattern
// compiler use them, so each must be defined.
TEST_F(StandardPrelude, DefinesEveryNameTheInstallLeftPending) {
    const struct {
        Name* global;
        const char* text;
    } cases[] = {
        {&nameNegate, "negate"}, {&nameFlip, "flip"}, {&nameFrom, "enumFrom"}, {&nameFromThen, "enumFromThen"},
        {&nameFromTo, "enumFromTo"}, {&nameFromThenTo, "enumFromThenTo"}, {&nameAnd, "&&"}, {&nameOr, "||"},
        {&nameFst, "fst"}, {&nameSnd, "snd"}, {&nameId, "id"}, {&nameOtherwise, "otherwise"},
        {&nameError, "error"}, {&nameUndefined, "undefined"}, {&nameComp, "."}, {&nameApp, "++"},
        {&nameShowField, "showField"}, {&nameShowParen, "showParen"}, {&nameRangeSize, "rangeSize"},
        {&nameCompAux, "primCompAux"}, {&namePmInt, "primPmInt"}, {&namePmInteger, "primPmInteger"},
        {&namePmFlt, "primPmFlt"}, {&namePmNpk, "primPmNpk"}, {&namePmSub, "primPmSub"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(isName(*c.global)) << c.text;
        EXPECT_EQ(textOf(name(*c.global).text), c.text);
        EXPECT_NE(name(*c.global).line, 0) << c.text << " is left undefined";
        EXPECT_EQ(named(c.text), *c.global) << c.text << " is defined under a second name";
    }
    EXPECT_TRUE(isDeclaredPrimitive(nameError)) << "error is the failing primitive";
}

// Translation and the pattern compiler insert calls of these after type checking, with
// arguments of exactly these types (a dictionary first where there is a context).
TEST_F(StandardPrelude, TypesTheNamesInsertedAfterTypeChecking) {
    const struct {
        Name* global;
        const char* type;
    } cases[] = {
        {&nameFst, "(a,b) -> a"},
        {&nameSnd, "(a,b) -> b"},
        {&nameId, "a -> a"},
        {&nameUndefined, "a"},
        {&nameOtherwise, "Bool"},
        {&nameError, "String -> a"},
        {&namePmInt, "Num a => Int -> a -> Bool"},
        {&namePmInteger, "Num a => Integer -> a -> Bool"},
        {&namePmFlt, "Fractional a => Double -> a -> Bool"},
        {&namePmNpk, "Integral a => Int -> a -> Maybe a"},
        {&namePmSub, "Integral a => Int -> a -> a"},
    };
    for (const auto& c : cases) {
        ASSERT_NE(name(*c.global).type, 0) << textOf(name(*c.global).text);
        EXPECT_EQ(printed(printType, body(name(*c.global).type)), c.type) << textOf(name(*c.global).text);
    }
}

// What :type would show for expressions over the prelude: with defaulting where the prompt
// applies it, without where it shows the overloading.
TEST_F(StandardPrelude, TypesPromptExpressions) {
    const struct {
        const char* line;
        bool useDefaults;
        const char* type;
    } cases[] = {
        {"map", false, "(a -> b) -> [a] -> [b]"},
        {"(.)", false, "(a -> b) -> (c -> a) -> c -> b"},
        {"foldr", false, "(a -> b -> b) -> b -> [a] -> b"},
        {"show", false, "Show a => a -> String"},
        {"1", false, "Num a => a"},
        {"1.5", false, "Fractional a => a"},
        {"1 + 2", true, "Int"},
        {"sqrt 2", true, "Double"},
        {"show (Just (-3))", true, "[Char]"},
        {"[ x | x <- [1 .. 10], even x ]", false, "Integral a => [a]"},
        {"(+ 1)", false, "Num a => a -> a"},
        {"do { c <- getChar; putChar c }", false, "IO ()"},
        {"interact (map toUpper)", false, "IO ()"},
        {"readFile \"f\" >>= putStr", false, "IO ()"},
        {"read \"1\" + 2", true, "Int"},
        {"[minBound .. maxBound :: Bool]", false, "[Bool]"},
        {"show (x = 1, y = 'a')", true, "[Char]"},
        {"(x = True) == (x = False)", false, "Bool"},
        {"lookup 2 (zip [1 ..] \"abc\")", true, "Maybe Char"},
        {"fromIntegral (length \"ab\") / 2", true, "Double"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(typeOf(c.line, c.useDefaults), c.type) << c.line;
        again();
    }
}

// A primitive's routine takes exactly its entry's number of arguments; an I/O action's
// two continuations, and a state thread's state, come on top of the arguments its type shows
// (but for STReturn, whose result is the pair constructor waiting for the state).
TEST_F(StandardPrelude, TypesEveryPrimitiveWithItsArity) {
    Tycon io = findTycon(findText("IO"));
    Tycon st = findTycon(findText("ST"));
    ASSERT_NE(io, 0);
    ASSERT_NE(st, 0);
    int primitivesSeen = 0;
    for (Name n = MIN_NAME; n < nameMark; n++) {
        if (!isDeclaredPrimitive(n)) continue;
        primitivesSeen++;
        Type result;
        int arguments = argumentsOf(unqualified(name(n).type), &result);
        int extra = getHead(result) == io ? 2 : getHead(result) == st && name(n).primitive != primSTReturn ? 1 : 0;
        EXPECT_EQ(arguments + extra, name(n).arity)
            << textOf(name(n).text) << " :: " << printed(printType, name(n).type);
    }
    EXPECT_GT(primitivesSeen, 100);
}

TEST_F(StandardPrelude, GivesTheClassesTheirSuperclassesAndMembers) {
    const struct {
        const char* cls;
        const char* supers;
        const char* members;   // the members linking, literals and deriving need, in class order
    } cases[] = {
        {"Eval", "", ""},
        {"Eq", "", "== /="},
        {"Ord", "Eq", "compare < <= >= > max min"},
        {"Ix", "Ord", "range index inRange"},
        {"Enum", "", "succ pred toEnum fromEnum enumFrom enumFromThen enumFromTo enumFromThenTo"},
        {"Show", "", "showsPrec show showList"},
        {"Read", "", "readsPrec readList"},
        {"Bounded", "", "minBound maxBound"},
        {"Num", "Eq Show Eval", "+ - * negate abs signum fromInteger fromInt"},
        {"Fractional", "Num", "/ recip fromDouble"},
        {"Monad", "", "return >>= >>"},
        {"MonadZero", "Monad", "zero"},
        {"ShowRecRow", "", "showRecRow"},
        {"EqRecRow", "", "eqRecRow"},
    };
    for (const auto& c : cases) {
        Class k = classNamed(c.cls);
        ASSERT_NE(k, 0) << c.cls;
        EXPECT_EQ(superTexts(k), c.supers) << c.cls;
        EXPECT_EQ(memberTexts(k), c.members) << c.cls;
        EXPECT_EQ(cclass(k).arity, 1) << c.cls;
    }
    const char* numeric[][2] = {{"Real", "Num Ord"}, {"Integral", "Real Enum"}, {"Floating", "Fractional"},
                                {"RealFrac", "Real Fractional"}, {"RealFloat", "RealFrac Floating"}};
    for (const auto& c : numeric) {
        ASSERT_NE(classNamed(c[0]), 0) << c[0];
        EXPECT_EQ(superTexts(classNamed(c[0])), c[1]) << c[0];
    }
    // The record classes' dictionaries are their members, as the record primitives take them.
    for (const char* c : {"ShowRecRow", "EqRecRow"}) EXPECT_EQ(name(fst(cclass(classNamed(c)).members)).number, NUMBER_MEMBER) << c;
    Name insertField = named("insertField");
    ASSERT_NE(insertField, 0);
    EXPECT_EQ(name(insertField).number, NUMBER_ORDINARY);
}

// The prompt shows results through Show and literals need Num; scripts expect the usual
// instances of the standard types besides.
TEST_F(StandardPrelude, DeclaresTheInstancesOfTheStandardTypes) {
    const struct {
        const char* cls;
        std::vector<const char*> types;
    } cases[] = {
        {"Eq", {"Bool", "Ordering", "Maybe", "Either", "Char", "Int", "Integer", "Float", "Double", "[]", "()", "IOMode", "Rec"}},
        {"Ord", {"Bool", "Ordering", "Maybe", "Either", "Char", "Int", "Integer", "Float", "Double", "[]", "()", "IOMode"}},
        {"Show", {"Bool", "Ordering", "Maybe", "Either", "Char", "Int", "Integer", "Float", "Double", "[]", "()", "IOMode",
                  "IOError", "Handle", "Rec"}},
        {"Read", {"Bool", "Ordering", "Maybe", "Char", "Int", "Integer", "Float", "Double", "[]", "()"}},
        {"Enum", {"Bool", "Ordering", "Char", "Int", "Integer", "Float", "Double", "()", "IOMode"}},
        {"Ix", {"Bool", "Ordering", "Char", "Int", "Integer", "()", "IOMode"}},
        {"Bounded", {"Bool", "Ordering", "Char", "Int", "()", "IOMode"}},
        {"Num", {"Int", "Integer", "Float", "Double"}},
        {"Real", {"Int", "Integer", "Float", "Double"}},
        {"Integral", {"Int", "Integer"}},
        {"Fractional", {"Float", "Double"}},
        {"Floating", {"Float", "Double"}},
        {"RealFrac", {"Float", "Double"}},
        {"RealFloat", {"Float", "Double"}},
        {"Monad", {"[]", "Maybe", "IO"}},
        {"MonadZero", {"[]", "Maybe"}},
        {"ShowRecRow", {"EmptyRow"}},
        {"EqRecRow", {"EmptyRow"}},
    };
    for (const auto& c : cases) {
        Class k = classNamed(c.cls);
        ASSERT_NE(k, 0) << c.cls;
        for (const char* t : c.types) {
            Tycon tc = findTycon(findText(t));
            ASSERT_NE(tc, 0) << t;
            int found = 0;
            for (Cell is = cclass(k).instances; is != NIL; is = snd(is))
                if (getHead(snd(inst(fst(is)).head)) == tc) found++;
            EXPECT_EQ(found, 1) << c.cls << " " << t;
        }
    }
}

// Derived instances bind only some members; the others must come from the class. A member
// without a default gets a call of error that names it in the class's default dictionary,
// whose code pushes the message.
TEST_F(StandardPrelude, GivesDefaultsToTheMembersDerivedInstancesLeaveOut) {
    const struct {
        const char* cls;
        std::vector<const char*> withDefaults;
    } cases[] = {
        {"Eq", {"==", "/="}},
        {"Ord", {"compare", "<", "<=", ">=", ">", "max", "min"}},
        {"Enum", {"succ", "pred", "enumFrom", "enumFromThen", "enumFromTo", "enumFromThenTo"}},
        {"Show", {"showsPrec", "show", "showList"}},
        {"Read", {"readsPrec", "readList"}},
    };
    for (const auto& c : cases) {
        Class k = classNamed(c.cls);
        ASSERT_NE(k, 0) << c.cls;
        int defaults = name(cclass(k).defaultDict).code;
        ASSERT_NE(defaults, 0) << c.cls << "'s default dictionary has no code";
        for (const char* m : c.withDefaults) {
            std::string missing = std::string("Undefined member: ") + m;
            missing.resize(std::min<std::size_t>(missing.size(), model::undefinedMemberText));
            EXPECT_FALSE(codeHoldsString(defaults, missing)) << c.cls << " has no default for " << m;
        }
    }
    // The check sees a member left without a default.
    Class ix = classNamed("Ix");
    ASSERT_NE(ix, 0);
    EXPECT_TRUE(codeHoldsString(name(cclass(ix).defaultDict).code, "Undefined member: range"));
}

TEST_F(StandardPrelude, DefinesTheTypesTheRuntimeReads) {
    Tycon io = findTycon(findText("IO"));
    ASSERT_NE(io, 0);
    EXPECT_EQ(printed(printKind, tycon(io).kind), "* -> *");
    // openFile tells the modes by their constructors' numbers: read, write, append first.
    Tycon mode = findTycon(findText("IOMode"));
    ASSERT_NE(mode, 0);
    const char* modes[] = {"ReadMode", "WriteMode", "AppendMode"};
    Cell cs = tycon(mode).defn;
    for (int k = 0; k < 3; k++, cs = snd(cs)) {
        ASSERT_NE(cs, NIL);
        EXPECT_EQ(textOf(name(fst(cs)).text), modes[k]);
        EXPECT_EQ(name(fst(cs)).number, NUMBER_CONSTRUCTOR_BASE + k + 1);
    }
    for (const char* t : {"Integer", "Float", "Handle", "IOError", "ShowS", "ReadS", "FilePath"})
        EXPECT_NE(findTycon(findText(t)), 0) << t;
}

// The small model's tables must hold the whole prelude (I/O, arrays, state threads and records
// included) and leave a quarter of their room to scripts.
TEST_F(StandardPrelude, LeavesRoomInTheTables) {
    const struct {
        const char* table;
        int used, size;
    } cases[] = {
        {"type constructors", tyconMark - MIN_TYCON, NUM_TYCON},
        {"names", nameMark - MIN_NAME, NUM_NAME},
        {"classes", classMark - MIN_CLASS, NUM_CLASSES},
        {"instances", instanceMark - MIN_INSTANCE, NUM_INSTS},
        {"text", textMark, model::textTableSize},
        {"fixities", fixityMark, model::numFixities},
    };
    for (const auto& c : cases) EXPECT_LE(c.used * 4, c.size * 3) << c.table << ": " << c.used << " of " << c.size;
}

}  // namespace
