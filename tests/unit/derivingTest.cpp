// Tests of deriving: the generated bindings of each class printed back, and the derived contexts.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <regex>

#include "frontend/derivedBindings.h"
#include "frontend/deriving.h"
#include "runtime/primitives.h"
#include "runtime/text.h"
#include "tests/unit/declSupport.h"

namespace {

// The classes that deriving knows, declared in front of each case's script, with a few
// instances of Int, Bool and lists. Reports give lines counted from the case's first line.
const char* const classesScript = R"(
data Bool = False | True
data Ordering = LT | EQ | GT
data Int
data Char
class Eq a where
  (==) :: a -> a -> Bool
class Eq a => Ord a where
  compare :: a -> a -> Ordering
  (<=) :: a -> a -> Bool
class Num a where
  (+), (*) :: a -> a -> a
class Enum a where
  toEnum :: Int -> a
  fromEnum :: a -> Int
  enumFrom :: a -> [a]
  enumFromTo :: a -> a -> [a]
  enumFromThen :: a -> a -> [a]
class Ord a => Ix a where
  range :: (a, a) -> [a]
  index :: (a, a) -> a -> Int
  inRange :: (a, a) -> a -> Bool
class Show a where
  showsPrec :: Int -> a -> [Char] -> [Char]
class Read a where
  readsPrec :: Int -> [Char] -> [([Char], a)]
class Bounded a where
  minBound, maxBound :: a
class Functor f where
  fmap :: (a -> b) -> f a -> f b
instance Eq Int
instance Ord Int
instance Show Int
instance Eq Bool
instance Ord Bool
instance Show Bool
instance Ix Int
instance Bounded Int
instance Bounded Bool
instance Eq a => Eq [a]
instance Show a => Show [a]
)";

// The kind groups of the classes script, dependencies first.
const char* const classGroups = "Bool; Ordering; Int; Char; Eq; Ord; Num; Enum; Ix; Show; Read; Bounded; Functor; ";

class DerivingTest : public DeclTest {
protected:
    Class* const classes[7] = {&classEq, &classOrd, &classEnum, &classIx, &classShow, &classRead, &classBounded};
    Name* const names[14] = {&nameTrue, &nameFalse, &nameEQ,      &nameEq,   &nameCompare,
                             &nameLe,   &nameShowsPrec, &nameRange, &nameIndex, &nameInRange,
                             &namePlus, &nameMult,   &nameMinBnd, &nameMaxBnd};
    Class savedClasses[7] = {};
    Name savedNames[14] = {};
    // The Enum members that the primitives module leaves pending for the prelude; only the
    // prelude may take them, so the tests hide them while their own class is read.
    Name* const pending[3] = {&nameFrom, &nameFromTo, &nameFromThen};
    Text pendingTexts[3] = {};

    void SetUp() override {
        DeclTest::SetUp();
        for (int k = 0; k < 7; k++) savedClasses[k] = *classes[k];
        for (int k = 0; k < 14; k++) savedNames[k] = *names[k];
        for (int k = 0; k < 3; k++) {
            pendingTexts[k] = name(*pending[k]).text;
            name(*pending[k]).text = inventText();
        }
    }
    void TearDown() override {
        for (int k = 0; k < 7; k++) *classes[k] = savedClasses[k];
        for (int k = 0; k < 14; k++) *names[k] = savedNames[k];
        DeclTest::TearDown();
        for (int k = 0; k < 3; k++) name(*pending[k]).text = pendingTexts[k];
    }

    // The prelude's classes and names, as linking would set them, from the script's declarations.
    void linkClasses() {
        const char* classTexts[7] = {"Eq", "Ord", "Enum", "Ix", "Show", "Read", "Bounded"};
        for (int k = 0; k < 7; k++) *classes[k] = findClass(findText(classTexts[k]));
        const char* nameTexts[14] = {"True", "False", "EQ",    "==",    "compare",  "<=",       "showsPrec",
                                     "range", "index", "inRange", "+", "*", "minBound", "maxBound"};
        for (int k = 0; k < 14; k++) *names[k] = nm(nameTexts[k]);
    }

    // The standard instance of a tuple type that derive adds, as "Class n"; none when empty.
    std::string tuple;
    // What the case adds to the tables before deriving.
    std::function<void()> beforeDeriving;

    // Reads the classes and script and derives the instances as the driver does: each
    // derived instance completed in source order, then their contexts together. The case's
    // types are inferred as one kind group after the classes.
    void derive(const std::string& script) {
        static const std::regex declared("(?:data|newtype|type)\\s+(?:[^=\\n]*=>\\s*)?([A-Z]\\w*)");
        std::string groups = classGroups;
        for (std::sregex_iterator m(script.begin(), script.end(), declared), end; m != end; ++m)
            groups += (*m)[1].str() + " ";
        // Fixity declarations go in front of every other declaration.
        std::string fixities, rest = script;
        while (rest.rfind("infix", 0) == 0) {
            std::size_t end = rest.find('\n') + 1;
            fixities += rest.substr(0, end);
            rest = rest.substr(end);
        }
        declare(fixities + classesScript + rest, groups + ";");
        linkClasses();
        ConsGCScope scanning(1);
        if (beforeDeriving) beforeDeriving();
        if (!tuple.empty()) {
            Class c = findClass(findText(tuple.substr(0, tuple.find(' ')).c_str()));
            addTupInst(c, std::stoi(tuple.substr(tuple.find(' ') + 1)));
        }
        derivedInsts = revOnto(derivedInsts, NIL);
        for (Cell is = derivedInsts; is != NIL; is = snd(is)) deriveInst(fst(is));
        deriveContexts(derivedInsts);
    }

    // The derived instances, each as "context => head", in source order.
    std::string contexts(const std::string& script) {
        return caseLines(orError([&] {
            derive(script);
            std::string out;
            for (Cell is = derivedInsts; is != NIL; is = snd(is)) {
                if (!out.empty()) out += "; ";
                Inst i = fst(is);
                if (inst(i).specifics != NIL) out += printed(printContext, inst(i).specifics) + " => ";
                out += printed(printPred, inst(i).head);
            }
            return out;
        }));
    }

    // A report's line counted from the case's first line.
    static std::string caseLines(const std::string& s) {
        static const std::regex line("\\(line ([0-9]+)\\)");
        std::smatch m;
        if (!std::regex_search(s, m, line)) return s;
        int offset = 0;
        for (const char* c = classesScript; *c != '\0'; c++) offset += *c == '\n';
        return m.prefix().str() + "(line " + std::to_string(std::stoi(m[1].str()) - offset) + ")" + m.suffix().str();
    }

    // The members of the script's first derived instance, "member args = body" each, joined
    // by " | " within a member and "; " between members; invented variables read x1, x2, ...
    std::string members(const std::string& script) {
        return caseLines(orError([&] {
            derive(script);
            Inst i = fst(derivedInsts);
            std::string out;
            for (Cell ms = inst(i).implements; ms != NIL; ms = snd(ms)) {
                if (fst(ms) == NIL) continue;
                Cell b = fst(ms);
                if (!out.empty()) out += "; ";
                out += textToStr(static_cast<Text>(snd(fst(b))));
                for (Cell as = snd(b); as != NIL; as = snd(as)) {
                    if (as != snd(b)) out += " |";
                    for (Cell ps = fst(fst(as)); ps != NIL; ps = snd(ps)) out += " " + argText(fst(ps));
                    out += " = " + printed(printExp, snd(snd(fst(as))));
                }
            }
            return renumbered(out);
        }));
    }

    static std::string argText(Cell p) {
        std::string s = printed(printExp, p);
        bool simple = whatIs(p) != WHAT_APPLICATION || isTuple(getHead(p));
        return simple ? s : "(" + s + ")";
    }

    static std::string renumbered(const std::string& s) {
        static const std::regex invented("\\bv[0-9]+\\b");
        std::map<std::string, std::string> seen;
        std::string out;
        auto from = s.cbegin();
        for (std::sregex_iterator m(s.begin(), s.end(), invented), end; m != end; ++m) {
            out.append(from, s.cbegin() + m->position());
            std::string& to = seen[m->str()];
            if (to.empty()) to = "x" + std::to_string(seen.size());
            out += to;
            from = s.cbegin() + m->position() + m->length();
        }
        out.append(from, s.cend());
        return out;
    }
};

struct TupleCase {
    const char* tuple;
    const char* members;
    const char* context;
};

struct Case {
    const char* script;
    const char* expected;
};

}  // namespace

// Each class's generated members for enumerations, products, sums and tuples.
TEST_F(DerivingTest, GeneratedMembersPrintBackAsTheirDefinitions) {
    const Case cases[] = {
        {"data Colour = Red | Green | Blue deriving Eq\n", "== Red Red = True | Green Green = True | Blue Blue = True | _ _ = False"},
        {"data P = P Int Bool deriving Eq\n", "== (P x1 x2) (P x3 x4) = (x1 == x3) && (x2 == x4)"},
        {"data U = U deriving Eq\n", "== U U = True"},
        {"data S = A Int | B deriving Eq\n", "== (A x1) (A x2) = x1 == x2 | B B = True | _ _ = False"},
        {"data Colour = Red | Green | Blue deriving Ord\n", "compare = _concmp"},
        {"data P = P Int Bool Int deriving Ord\n", "compare (P x1 x2 x3) (P x4 x5 x6) = primCompAux x1 x4 (primCompAux x2 x5 (compare x3 x6))"},
        {"data S = A Int | B deriving Ord\n", "compare (A x1) (A x2) = compare x1 x2 | B B = EQ | x3 x4 = _concmp x3 x4"},
        {"data Colour = Red | Green | Blue deriving Enum\n", "toEnum = _ToEnum Red; fromEnum = _FrEnum; enumFrom = _From; enumFromTo = _FromTo; enumFromThen = _FromThen"},
        {"data Colour = Red | Green | Blue deriving Ix\n", "range = _range; index = _index; inRange = _inRange"},
        {"data P = P Int Int deriving Ix\n", "range (P x1 x2,P x3 x4) = [ P x5 x6 | x5<-range (x1,x3), x6<-range (x2,x4) ]; index (P x1 x2,P x3 x4) (P x5 x6) = index (x2,x4) x6 + (rangeSize (x2,x4) * index (x1,x3) x5); inRange (P x1 x2,P x3 x4) (P x5 x6) = inRange (x1,x3) x5 && inRange (x2,x4) x6"},
        {"data P = P Int Int Int deriving Ix\n", "range (P x1 x2 x3,P x4 x5 x6) = [ P x7 x8 x9 | x7<-range (x1,x4), x8<-range (x2,x5), x9<-range (x3,x6) ]; index (P x1 x2 x3,P x4 x5 x6) (P x7 x8 x9) = index (x3,x6) x9 + (rangeSize (x3,x6) * (index (x2,x5) x8 + (rangeSize (x2,x5) * index (x1,x4) x7))); inRange (P x1 x2 x3,P x4 x5 x6) (P x7 x8 x9) = inRange (x1,x4) x7 && (inRange (x2,x5) x8 && inRange (x3,x6) x9)"},
        {"data Colour = Red | Green | Blue deriving Bounded\n", "minBound = Red; maxBound = Blue"},
        {"data P = P Int Bool deriving Bounded\n", "minBound = P minBound minBound; maxBound = P maxBound maxBound"},
        {"data Colour = Red | Green | Blue deriving Show\n", "showsPrec x1 Red = (\"Red\" ++) | x1 Green = (\"Green\" ++) | x1 Blue = (\"Blue\" ++)"},
        {"data P = P Int Bool deriving Show\n", "showsPrec x1 (P x2 x3) = showParen (10 <= x1) ((\"P\" ++) . ((' ' :) . (showsPrec 10 x2 . ((' ' :) . showsPrec 10 x3))))"},
        {"data O = Int :+: Int deriving Show\n", "showsPrec x1 (x2 :+: x3) = showParen (10 <= x1) (showsPrec 10 x2 . ((' ' :) . ((\":+:\" ++) . ((' ' :) . showsPrec 10 x3))))"},
        {"infixl 6 :-\ndata O = Int :- Int deriving Show\n", "showsPrec x1 (x2 :- x3) = showParen (7 <= x1) (showsPrec 6 x2 . ((' ' :) . ((\":-\" ++) . ((' ' :) . showsPrec 7 x3))))"},
        {"infixr 6 :<\ndata O = Int :< Int deriving Show\n", "showsPrec x1 (x2 :< x3) = showParen (7 <= x1) (showsPrec 7 x2 . ((' ' :) . ((\":<\" ++) . ((' ' :) . showsPrec 6 x3))))"},
        {"infixr 5 `Cons`\ndata O = Cons Int Int deriving Show\n", "showsPrec x1 (x2 `Cons` x3) = showParen (6 <= x1) (showsPrec 6 x2 . ((' ' :) . (('`' :) . ((\"Cons\" ++) . (('`' :) . ((' ' :) . showsPrec 5 x3))))))"},
        {"data O = Int `Pair` Int deriving Show\n", "showsPrec x1 (Pair x2 x3) = showParen (10 <= x1) ((\"Pair\" ++) . ((' ' :) . (showsPrec 10 x2 . ((' ' :) . showsPrec 10 x3))))"},
        {"data R = R { f :: Int, g :: Bool } deriving Show\n", "showsPrec x1 (R x2 x3) = (\"R\" ++) . (('{' :) . (showField \"f\" x2 . ((',' :) . (showField \"g\" x3 . ('}' :)))))"},
        {"data O = Int :/\\ Int deriving Show\n", "showsPrec x1 (x2 :/\\ x3) = showParen (10 <= x1) (showsPrec 10 x2 . ((' ' :) . ((\":/\\\\\" ++) . ((' ' :) . showsPrec 10 x3))))"},
        {"data Colour = Red | Green | Blue deriving Read\n", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(members(c.script), c.expected) << c.script;
        again();
    }
}

// The tuples' instances, made as linking makes them.
TEST_F(DerivingTest, TupleInstancesWorkOnTheTupleConstructor) {
    const TupleCase cases[] = {
        {"Eq 2", "== (x1,x2) (x3,x4) = (x1 == x3) && (x2 == x4)", "(Eq a, Eq b) => Eq (a,b)"}, {"Ord 2", "compare (x1,x2) (x3,x4) = primCompAux x1 x3 (compare x2 x4)", "(Ord a, Ord b) => Ord (a,b)"}, {"Show 3", "showsPrec x1 (x2,x3,x4) = ('(' :) . (showsPrec 0 x2 . ((',' :) . (showsPrec 0 x3 . ((',' :) . (showsPrec 0 x4 . (')' :))))))", "(Show a, Show b, Show c) => Show (a,b,c)"}, {"Ix 2", "range ((x1,x2),(x3,x4)) = [ (x5,x6) | x5<-range (x1,x3), x6<-range (x2,x4) ]; index ((x1,x2),(x3,x4)) (x5,x6) = index (x2,x4) x6 + (rangeSize (x2,x4) * index (x1,x3) x5); inRange ((x1,x2),(x3,x4)) (x5,x6) = inRange (x1,x3) x5 && inRange (x2,x4) x6", "(Ix a, Ix b) => Ix (a,b)"}, {"Bounded 3", "minBound = (minBound,minBound,minBound); maxBound = (maxBound,maxBound,maxBound)", "(Bounded a, Bounded b, Bounded c) => Bounded (a,b,c)"},
    };
    for (const TupleCase& c : cases) {
        tuple = c.tuple;
        EXPECT_EQ(members(""), c.members) << c.tuple;
        again();
        EXPECT_EQ(contexts(""), c.context) << c.tuple;
        again();
    }
}

// The refusals of the generators and of the class lookup.
TEST_F(DerivingTest, ClassesAndTypesThatCannotBeDerivedAreReported) {
    const Case cases[] = {
        {"data S = A Int | B deriving Enum\n", "ERROR \"t.hs\" (line 1): Can only derive instances of Enum for enumeration types\n"},
        {"data S = A Int | B Int deriving Ix\n", "ERROR \"t.hs\" (line 1): Can only derive instances of Ix for enumeration or product types\n"},
        {"data S = A Int | B deriving Bounded\n", "ERROR \"t.hs\" (line 1): Can only derive instances of Bounded for enumeration and product types\n"},
        {"data T a = T a deriving Functor\n", "ERROR \"t.hs\" (line 1): Cannot derive instances of class \"Functor\"\n"},
        {"data T = T deriving Eq\ninstance Eq T\n", "ERROR \"t.hs\" (line 1): Overlapping instances for class \"Eq\"\n*** This instance   : Eq T\n*** Overlaps with   : Eq T\n*** Common instance : Eq T\n\n"},
        {"data T a = T a deriving Eqq\n", "ERROR \"t.hs\" (line 1): Unknown class \"Eqq\" in derived instance\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(contexts(c.script), c.expected) << c.script;
        again();
    }
}

// Contexts found by the fixpoint, through recursion, synonyms and the type's own context.
TEST_F(DerivingTest, DerivedContextsAreTheLeastThatHold) {
    const Case cases[] = {
        {"data T a = MkT a deriving Eq\n", "Eq a => Eq (T a)"},
        {"data T a = MkT Int deriving Eq\n", "Eq (T a)"},
        {"data L a = N | K a (L a) deriving Eq\n", "Eq a => Eq (L a)"},
        {"data A a = MkA a (B a) deriving Eq\ndata B a = MkB (A a) deriving Eq\n", "Eq a => Eq (B a); Eq a => Eq (A a)"},
        {"data A a b = MkA a (B b a) deriving Eq\ndata B a b = MkB (A a b) | MkB2 b deriving Eq\n", "(Eq a, Eq b) => Eq (B a b); (Eq b, Eq a) => Eq (A a b)"},
        {"data T f = MkT (f Int) deriving Eq\n", "Eq (a Int) => Eq (T a)"},
        {"data T = MkT (Int -> Int) deriving Eq\n", "ERROR \"t.hs\" (line 1): An instance of Eq (Int -> Int) is required to derive Eq T\n\n"},
        {"data Eq a => T a = MkT Int deriving Eq\n", "Eq a => Eq (T a)"},
        {"data Eq a => T a = MkT a deriving Ord\n", "Ord a => Ord (T a)"},
        {"type Id a = a\ndata T a = T (Id a) deriving Eq\n", "Eq a => Eq (T a)"},
        {"data T a = T (Id a) deriving Eq\ntype Id a = a\n", "Eq a => Eq (T a)"},
        {"type Pair a = (a, a)\ndata T a = T (Pair a) deriving Eq\n", "ERROR \"t.hs\" (line 2): An instance of Eq (a,a) is required to derive Eq (T a)\n\n"},
        {"type L a = [a]\ndata T a = T (L (L a)) deriving Eq\n", "Eq a => Eq (T a)"},
        {"data T a b = T a [b] deriving Show\n", "(Show b, Show a) => Show (T a b)"},
        {"data T a = T a deriving (Eq, Ord)\n", "Eq a => Eq (T a); Ord a => Ord (T a)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(contexts(c.script), c.expected) << c.script;
        again();
    }
}

// An instance whose context mentions a variable its head does not bind (possible only for
// instances made in the tables) cannot lend that predicate to a derived context.
TEST_F(DerivingTest, AContextOverForeignVariablesIsAnOrdinaryError) {
    beforeDeriving = [] {
        Cell a = mkOffset(0);
        Cell b = mkOffset(1);
        Cell pred = ap(classEq, b);
        Cell ctx = cons(pred, NIL);
        Cell kinds = cons(SPEC_STAR, cons(SPEC_STAR, NIL));
        addInstance(classEq, ap(tc("W"), a), ctx, kinds, "Eq.W");
    };
    EXPECT_EQ(contexts("data W a = W a\ndata U a = U (W a) deriving Eq\n"), "ERROR \"t.hs\" (line 2): Cannot derive Eq (U a) because predicate Eq a mentions a type variable that is not in the instance's head\n\n");
}

// Lacks predicates that an instance's context asks of a row: the label must be absent from
// the row's known links, and what remains of an open row goes into the derived context.
TEST_F(DerivingTest, LacksPredicatesFollowTheRowToItsEnd) {
    const Case cases[] = {
        {"data W r = W (Rec r)\ndata U r = U (W (y :: Int | r)) deriving Eq\n", "a\\x => Eq (U a)"},
        {"data W r = W (Rec r)\ndata U r = U (W r) deriving Eq\n", "a\\x => Eq (U a)"},
        {"data W r = W (Rec r)\ndata U = U (W (y :: Int)) deriving Eq\n", "Eq U"},
        {"data W r = W (Rec r)\ndata U r = U (W (x :: Int | r)) deriving Eq\n", "ERROR \"t.hs\" (line 2): Cannot derive Eq (U a) because predicate (x::Int | a)\\x does not hold\n\n"},
        {"data W r = W (Rec r)\ndata U r = U (W (y :: Int, x :: Bool)) deriving Eq\n", "ERROR \"t.hs\" (line 2): Cannot derive Eq (U a) because predicate (y::Int, x::Bool)\\x does not hold\n\n"},
    };
    // Eq (W r) holds when r lacks x.
    beforeDeriving = [] {
        Cell lacks = ap(mkExt(findText("x")), mkOffset(0));
        Cell ctx = cons(lacks, NIL);
        Cell kinds = cons(SPEC_ROW, NIL);
        addInstance(classEq, ap(tc("W"), mkOffset(0)), ctx, kinds, "Eq.W");
    };
    for (const Case& c : cases) {
        EXPECT_EQ(contexts(c.script), c.expected) << c.script;
        again();
    }
}

// Only derived instances still waiting for their contexts can take part in the fixpoint.
TEST_F(DerivingTest, ADeclaredInstanceInTheFixpointIsAnInternalError) {
    std::string box;
    static std::string* shownBox;
    shownBox = &box;
    errorBox = [](const char* text, const char* caption) { *shownBox = std::string(caption) + ": " + text; };
    std::string shown = errorFrom([&] {
        declare(classesScript);
        ConsGCScope scanning(1);
        Inst declared = fst(cclass(findClass(findText("Eq"))).instances);
        deriveContexts(cons(declared, NIL));
    });
    errorBox = consoleMessageBox;
    EXPECT_EQ(shown, "INTERNAL ERROR: initDerInst\n");
    EXPECT_EQ(box, std::string(appName) + ": INTERNAL ERROR: initDerInst");
}

// Every generated alternative carries the type's line, so that errors in generated code
// point at the declaration; a tuple's instances have none.
TEST_F(DerivingTest, GeneratedAlternativesCarryTheTypesLine) {
    auto lines = [&](const std::string& script) {
        return caseLines(orError([&] {
            derive(script);
            std::string out;
            for (Cell is = derivedInsts; is != NIL; is = snd(is))
                for (Cell ms = inst(fst(is)).implements; ms != NIL; ms = snd(ms))
                    if (fst(ms) != NIL)
                        for (Cell as = snd(fst(ms)); as != NIL; as = snd(as))
                            out += " " + std::to_string(rhsLine(snd(fst(as))));
            return out;
        }));
    };
    int offset = 0;
    for (const char* c = classesScript; *c != '\0'; c++) offset += *c == '\n';
    std::string at3 = std::to_string(offset + 3);
    // Eq: two alternatives and the wildcard; Ord: one; Show: two.
    std::string expected;
    for (int k = 0; k < 6; k++) expected += " " + at3;
    EXPECT_EQ(lines("\n\ndata Hue = A | B deriving (Eq, Ord, Show)\n"), expected);
    again();
    tuple = "Show 2";
    EXPECT_EQ(lines(""), " 0");
}
