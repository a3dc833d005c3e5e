// Tests of the type checker's entry points over a prelude: binding groups, selectors, class defaults, instances and the types of prompt expressions.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>

#include "frontend/parseEntry.h"
#include "runtime/primitives.h"
#include "tests/prelude/preludeSupport.h"
#include "typecheck/typeCheck.h"
#include "typecheck/wellKnown.h"

namespace {

class TypeCheck : public PreludeTest {
protected:
    // Reads, checks and type-checks script as t.hs; "" or the error report.
    std::string typed(const std::string& script) {
        return orError([&] {
            ConsGCScope scanning(1);
            typeCheckScript(script);
            sp = -1;
            return std::string();
        });
    }

    // The type of line as the prompt's type command or an evaluation sees it; or the error.
    std::string typeOf(const std::string& line, bool useDefaults = false) {
        return orError([&] {
            ConsGCScope scanning(1);
            typeLine(line + "\n");
            parseInput(TK_EXPR);
            checkExp();
            defaultDefns = evalDefaults;
            Type t = typeCheckExp(useDefaults);
            sp = -1;
            return printed(printType, t);
        });
    }

    // The scheme the script gave to the name with text v.
    static std::string schemeOf(const char* v) {
        Name n = findName(findText(v));
        if (n == 0) return "(no name " + std::string(v) + ")";
        return printed(printType, name(n).type);
    }

    // ------------------------------------------------ definitions printed back

    // An expression with its dictionary arguments shown (the printer hides them).
    static std::string expr(Cell e) {
        if (isTagged(e, TAG_DICT_VAR) || isVar(e)) return textOf(static_cast<Text>(snd(e)));
        if (e == SPEC_WILDCARD) return "_";
        if (isTagged(e, TAG_LAMBDA)) {
            std::string out = "\\";
            for (List ps = fst(snd(e)); ps != NIL; ps = snd(ps)) out += (ps == fst(snd(e)) ? "" : " ") + printedArg(fst(ps));
            return out + " -> " + rhsText(snd(snd(e)));
        }
        if (isName(e)) return textOf(name(e).text);
        if (isPair(e) && !isTag(fst(e))) {
            Cell arg = snd(e);
            std::string a = expr(arg);
            if (isPair(arg) && !isTag(fst(arg))) a = "(" + a + ")";
            return expr(fst(e)) + " " + a;
        }
        return printed(printExp, e);
    }

    static std::string rhsText(Cell rhs) {
        if (isTagged(rhs, TAG_LET)) {
            std::string out = "let {";
            bool first = true;
            for (List gs = fst(snd(rhs)); gs != NIL; gs = snd(gs))
                for (List bs = fst(gs); bs != NIL; bs = snd(bs)) {
                    if (!first) out += "; ";
                    first = false;
                    out += bindingText(fst(bs));
                }
            return out + "} in " + rhsText(snd(snd(rhs)));
        }
        return expr(snd(rhs));
    }

    static std::string altText(const std::string& head, Cell alt) {
        std::string out = head;
        for (List ps = fst(alt); ps != NIL; ps = snd(ps)) out += " " + printedArg(fst(ps));
        return out + " = " + rhsText(snd(alt));
    }

    static std::string printedArg(Cell p) {
        std::string s = expr(p);
        return isPair(p) && !isVar(p) && fst(p) != TAG_STRING ? "(" + s + ")" : s;
    }

    // A binding (variable, alternatives), its equations separated by "; ".
    static std::string bindingText(Cell b) {
        std::string out;
        for (List as = snd(b); as != NIL; as = snd(as)) {
            if (!out.empty()) out += "; ";
            out += altText(expr(fst(b)), fst(as));
        }
        return out;
    }

    // Invented names (v123, d45) renamed v1, v2, ... and d1, d2, ... in order of appearance,
    // so that the expectations do not depend on how many texts earlier work invented.
    static std::string normalised(const std::string& s) {
        std::map<std::string, std::string> names;
        int vs = 0, ds = 0;
        std::string out;
        for (std::size_t i = 0; i < s.size();) {
            bool start = i == 0 || !(std::isalnum(static_cast<unsigned char>(s[i - 1])) || s[i - 1] == '_');
            if (start && (s[i] == 'v' || s[i] == 'd') && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1]))) {
                std::size_t j = i + 1;
                while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) j++;
                std::string word = s.substr(i, j - i);
                auto at = names.find(word);
                if (at == names.end())
                    at = names.emplace(word, s[i] == 'v' ? "v" + std::to_string(++vs) : "d" + std::to_string(++ds)).first;
                out += at->second;
                i = j;
            } else {
                out += s[i++];
            }
        }
        return out;
    }

    // The equations of the top-level binding of v, as type checking left them.
    static std::string bindingOf(const char* v) { return normalised(rawBindingOf(v)); }
    static std::string rawBindingOf(const char* v) {
        Text t = findText(v);
        for (List gs = valDefns; gs != NIL; gs = snd(gs))
            for (List bs = fst(gs); bs != NIL; bs = snd(bs))
                if (isVar(fst(fst(bs))) && snd(fst(fst(bs))) == t) return bindingText(fst(bs));
        return "(no binding " + std::string(v) + ")";
    }

    // The equations of the selector with text v, as its entry in selDefns holds them.
    static std::string selectorOf(const char* v) {
        Text t = findText(v);
        for (List ss = selDefns; ss != NIL; ss = snd(ss))
            for (List ns = fst(ss); ns != NIL; ns = snd(ns))
                if (name(fst(fst(ns))).text == t) {
                    std::string out;
                    for (List as = snd(fst(ns)); as != NIL; as = snd(as)) {
                        if (!out.empty()) out += "; ";
                        out += altText(v, fst(as));
                    }
                    return normalised(out);
                }
        return "(no selector " + std::string(v) + ")";
    }

    // The definition that type checking gave to the name with text v.
    static std::string defnOf(const char* v) {
        Name n = findName(findText(v));
        return n == 0 ? "(no name " + std::string(v) + ")" : normalised(altsOf(v, name(n).defn));
    }
    // The definition of a dictionary made for class c (the default one) or its first instance.
    static std::string defaultDictOf(const char* c) {
        Class k = findClass(findText(c));
        return normalised(altsOf("dflt", name(cclass(k).defaultDict).defn));
    }
    static std::string instDictOf(const char* c) {
        Class k = findClass(findText(c));
        Inst i = fst(cclass(k).instances);
        return normalised(altsOf("inst", name(inst(i).dict).defn));
    }

    static std::string altsOf(const std::string& head, List alts) {
        std::string out;
        for (List as = alts; as != NIL; as = snd(as)) {
            if (!out.empty()) out += "; ";
            out += altText(head, fst(as));
        }
        return out;
    }
};

// ------------------------------------------------ binding groups

TEST_F(TypeCheck, GeneralisesTheGroupsOfAScript) {
    const struct {
        const char* script;
        const char* var;
        const char* scheme;
    } cases[] = {
        // Restricted: no arguments and no signature; the literal's predicate is defaulted.
        {"x = 1\n", "x", "Int"},
        {"f = \\x -> x + 1\n", "f", "Int -> Int"},
        // Unrestricted: arguments, or a signature (which may then have a context).
        {"f x = x + 1\n", "f", "Num a => a -> a"},
        {"f :: Num a => a -> a\nf = \\x -> x + 1\n", "f", "Num a => a -> a"},
        {"len [] = 0\nlen (_:xs) = 1 + len xs\n", "len", "Num a => [b] -> a"},
        // Mutually recursive functions share one component.
        {"f x = g x + 1\ng x = f x\n", "g", "Num a => b -> a"},
        // A function that only calls a component is typed after it, and may be more general.
        {"f x = g x\ng y = f y\nh z = f z\n", "h", "a -> b"},
        // An implicitly typed binding sees a declared one's scheme, and the other way round.
        {"f x = g x\ng :: Int -> Int\ng y = f y\n", "f", "Int -> Int"},
        {"f x = x == x\ng :: Int -> Bool\ng = f\n", "f", "Eq a => a -> Bool"},
        // Pattern bindings, local definitions and guards.
        {"(a, b) = (True, 'c')\n", "b", "Char"},
        {"f x = let g y = (x, y) in g\n", "f", "a -> b -> (a,b)"},
        {"f x = y where y = x\n", "f", "a -> a"},
        {"f x | x = 1\n    | otherwise = 2\n", "f", "Num a => Bool -> a"},
        // A declared type that mentions a scoped type variable compares equal to the inferred one.
        {"f (x :: a) = g x where\n  g :: a -> a\n  g y = y\n", "f", "a -> a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(typed(c.script), "") << c.script;
        EXPECT_EQ(schemeOf(c.var), c.scheme) << c.script;
        again();
    }
}

// A recursive use of an overloaded function takes the component's dictionaries, and every
// equation takes them as leading parameters.
TEST_F(TypeCheck, GivesOverloadedGroupsTheirDictionaryParameters) {
    ASSERT_EQ(typed("len [] = 0\nlen (_:xs) = 1 + len xs\n"), "");
    // The literals' dictionaries were found to be the one the group keeps.
    EXPECT_EQ(bindingOf("len"), "len d1 [] = fromInt (_indirect (_indirect d1)) 0; "
                                "len d1 (: _ xs) = + (_indirect d1) (fromInt d1 1) (len d1 xs)");
    again();
    // Mutually recursive functions share the component's parameters.
    ASSERT_EQ(typed("f x = g x + 1\ng x = f x\n"), "");
    EXPECT_EQ(normalised(rawBindingOf("f") + " / " + rawBindingOf("g")),
              "f d1 x = + (_indirect d1) (g d1 x) (fromInt d1 1) / g d1 x = f d1 x");
    again();
    // A declared function's own use is instantiated like any other, with a dictionary of its own.
    ASSERT_EQ(typed("f :: Eq a => a -> Bool\nf x = x == x && f x\n"), "");
    EXPECT_EQ(bindingOf("f"), "f d1 x = && (== (_indirect d1) x x) (f (_indirect d1) x)");
}

TEST_F(TypeCheck, ReportsTheErrorsOfBindingGroups) {
    const struct {
        const char* script;
        std::string error;
    } cases[] = {
        {"p :: Num a => a\n(p, q) = (1, 2)\n",
         errorAt(2, "Explicit overloaded type for \"p\" not permitted in restricted binding")},
        {"x = 'a' + 1\n", errorAt(1, "Unresolved top-level overloading\n*** Binding             : x\n"
                                     "*** Outstanding context : Num Char\n")},
        {"(y, x) = ('a' + 1, 2)\n", errorAt(1, "Unresolved top-level overloading\n*** Binding             : y\n"
                                               "*** Outstanding context : Num Char\n")},
        {"f x = 'c' + x\n", errorAt(1, "Instance of Num Char required for definition of f\n")},
        {"g x = ('c' + x, compare 'c' 'c')\n",
         errorAt(1, "Instances of (Num Char, Ord Char) required for definition of g\n")},
        {"f :: a -> b\nf x = x\n", errorAt(2, "Inferred type is not general enough\n*** Expression    : f\n"
                                             "*** Expected type : a -> b\n*** Inferred type : a -> a\n")},
        {"f :: a -> Bool\nf x = x == x\n",
         errorAt(2, "Cannot justify constraints in explicitly typed binding\n*** expression    : f\n"
                    "*** type          : a -> Bool\n*** given context : ()\n*** constraints   : Eq a\n")},
        {"f x | 'c' = x\n", errorAt(1, "Type error in guard\n*** term           : 'c'\n*** type           : Char\n"
                                       "*** does not match : Bool\n")},
        {"f x | x = 'c'\n    | otherwise = True\n",
         errorAt(2, "Type error in guarded expression\n*** term           : True\n*** type           : Bool\n"
                    "*** does not match : Char\n")},
        {"(a, b) = 'c'\n", errorAt(1, "Type error in right hand side\n*** term           : 'c'\n"
                                      "*** type           : Char\n*** does not match : (a,b)\n")},
        {"f x = [x, True]\ng = f 'c'\n",
         errorAt(2, "Type error in application\n*** expression     : f 'c'\n*** term           : 'c'\n"
                    "*** type           : Char\n*** does not match : Bool\n")},
        {"class C a where c :: a\ng x = c == c\n",
         errorAt(2, "Ambiguous type signature in inferred type\n*** ambiguous type : (Eq a, C a) => b -> Bool\n"
                    "*** assigned to    : g\n")},
        // This prelude leaves the predefined || undefined.
        {"f x y = x || y\n", errorAt(1, "Undefined variable \"||\"")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(typed(c.script), c.error) << c.script;
        again();
    }
}

// ------------------------------------------------ selectors, classes and instances

TEST_F(TypeCheck, SelectorsTakeTheirFieldFromEveryConstructorThatHasIt) {
    ASSERT_EQ(typed("data R a = A { x :: a } | B { y :: Bool, x :: a }\n"), "");
    EXPECT_EQ(schemeOf("x"), "R a -> a");
    EXPECT_EQ(selectorOf("x"), "x (A v1) = v1; x (B _ v1) = v1");
    EXPECT_EQ(selectorOf("y"), "y (B v1 _) = v1");
    EXPECT_EQ(name(findName(findText("x"))).arity, 1);
    again();
    // A field with a context of its own: its dictionaries lead, and the arity counts them.
    ASSERT_EQ(typed("data R = R { f :: forall a. Eq a => a -> Bool }\n"), "");
    EXPECT_EQ(schemeOf("f"), "Eq a => R -> a -> Bool");
    EXPECT_EQ(selectorOf("f"), "f d1 (R v1) = v1 d1");
    EXPECT_EQ(name(findName(findText("f"))).arity, 2);
    again();
    EXPECT_EQ(typed("data R = A { x :: Int } | B { x :: Bool }\n"),
              errorAt(1, "Mismatch in field types for selector \"x\"\n*** Field type     : Int\n"
                         "*** Does not match : Bool\n"));
}

TEST_F(TypeCheck, ClassesGetDefaultDictionariesAndSelectors) {
    // Without members or superclasses: the bare constructor, whatever the instance's dictionary.
    ASSERT_EQ(typed("class C a\n"), "");
    EXPECT_EQ(defaultDictOf("C"), "dflt d1 = Make.C");
    again();
    ASSERT_EQ(typed("class Eq a => C a where\n  m1, m2, m3 :: a -> a\n  m2 x = m1 x\n"), "");
    // The superclass's dictionary, then the members; a default reaches the others through the
    // instance's dictionary (the last parameter), the bindings are listed last member first.
    EXPECT_EQ(defaultDictOf("C"), "dflt d1 d2 = let {v1 = error \"Undefined member: m3\"; v2 x = m1 (_indirect d2) x; "
                                  "v3 = error \"Undefined member: m1\"} in Make.C d1 v3 v2 v1");
    EXPECT_EQ(defnOf("m3"), "m3 (Make.C v1 v2 v3 v4) = v4");
    Class c = findClass(findText("C"));
    EXPECT_EQ(normalised(altsOf("sc", name(fst(cclass(c).superSels)).defn)), "sc (Make.C v1 v2 v3 v4) = v1");
}

TEST_F(TypeCheck, InstancesGetDictionaries) {
    ASSERT_EQ(typed("class C a\ninstance C Int\n"), "");
    EXPECT_EQ(instDictOf("C"), "inst = let {d1 = class.C d1} in d1");
    again();
    // The second of three members implemented: the filling function keeps the defaults of the
    // others and puts the implementation in between; the superclass comes from Eq Int's.
    ASSERT_EQ(typed("class Eq a => C a where\n  m1, m2, m3 :: a -> a\ninstance C Int where\n  m2 x = x\n"), "");
    Name eqInt = inst(fst(cclass(classEq).instances)).dict;
    EXPECT_EQ(instDictOf("C"), "inst = let {v1 (Make.C v2 v3 _ v4) = let {v5 x = x} in Make.C v2 v3 v5 v4; "
                               "d1 = v1 (class.C d2 d1); d2 = v6} in d1");
    Class c = findClass(findText("C"));
    std::string raw = altsOf("inst", name(inst(fst(cclass(c).instances)).dict).defn);
    EXPECT_NE(raw.find(" = " + textOf(name(eqInt).text) + "} in "), std::string::npos) << raw;
    again();
    // The instance's context is its dictionary's parameter, and the members' evidence.
    ASSERT_EQ(typed("class C a where\n  m :: a -> Bool\ninstance Eq a => C (Maybe a) where\n"
                    "  m (Just x) = x == x\n  m Nothing = True\n"), "");
    EXPECT_EQ(instDictOf("C"), "inst d1 = let {v1 (Make.C _) = let {v2 (Just x) = == (_indirect d1) x x; "
                               "v2 Nothing = True} in Make.C v2; d2 = v1 (class.C d2)} in d2");
}

TEST_F(TypeCheck, ReportsTheErrorsOfClassesAndInstances) {
    const struct {
        const char* script;
        std::string error;
    } cases[] = {
        {"data T = T\ninstance Ord T\n",
         errorAt(2, "Cannot build superclass instance\n*** Instance            : Ord T\n"
                    "*** Context supplied    : ()\n*** Required superclass : Eq T\n")},
        {"class C a where\n  m :: a -> Bool\n  m x = 'c' == 'c'\n",
         errorAt(3, "Implementation of m requires extra context\n*** Expected type   : C a => a -> Bool\n"
                    "*** Missing context : Eq Char\n")},
        {"class C a where\n  m :: a -> b -> a\ninstance C Int where\n  m x y = y\n",
         errorAt(4, "Inferred type is not general enough\n*** Expression    : m\n"
                    "*** Expected type : C Int => Int -> a -> Int\n*** Inferred type : C Int => Int -> Int -> Int\n")},
        {"class C a where\n  m :: a -> Bool\ninstance C [a] where\n  m xs = xs == xs\n",
         errorAt(4, "Cannot justify constraints in instance member binding\n*** expression    : m\n"
                    "*** type          : C [a] => [a] -> Bool\n*** given context : C [a]\n*** constraints   : Eq [a]\n")},
        {"class C a where\n  m :: a -> Bool\ninstance C Int where\n  m x = 'c'\n",
         errorAt(4, "Type error in instance member binding\n*** term           : m\n*** type           : Int -> Char\n"
                    "*** does not match : Int -> Bool\n")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(typed(c.script), c.error) << c.script;
        again();
    }
}

// The message of a member without a definition is cut before it is stored the way a string
// literal is (a backslash doubled): a cut never splits a stored backslash, so the member's
// name cannot run on into the text after it.
TEST_F(TypeCheck, UndefinedMembersNameThemselvesWholeAndCut) {
    std::string longName;
    for (int i = 0; i < 125; i++) longName += "/\\";
    const std::string names[] = {"/\\", "m", longName};
    for (const std::string& n : names) {
        std::string member = n == "m" ? n : "(" + n + ")";
        ASSERT_EQ(typed("class C a where\n  " + member + " :: a\n"), "") << n;
        Class c = findClass(findText("C"));
        Cell rhs = snd(fst(name(cclass(c).defaultDict).defn));
        ASSERT_TRUE(isTagged(rhs, TAG_LET));
        Cell binding = fst(fst(fst(snd(rhs))));
        Cell call = snd(snd(fst(snd(binding))));
        ASSERT_EQ(fst(call), nameError);
        std::string stored = textOf(static_cast<Text>(snd(snd(call))));
        std::string message;
        for (std::size_t i = 0; i < stored.size(); i++) {
            message += stored[i];
            if (stored[i] != '\\') continue;
            ASSERT_TRUE(i + 1 < stored.size() && stored[i + 1] == '\\') << "a lone backslash in " << stored;
            i++;
        }
        std::string expected = "Undefined member: " + n;
        if (expected.size() > static_cast<std::size_t>(model::undefinedMemberText)) expected.resize(model::undefinedMemberText);
        EXPECT_EQ(message, expected);
        again();
    }
}

// ------------------------------------------------ prompt expressions

TEST_F(TypeCheck, TypesPromptExpressionsWithOrWithoutDefaults) {
    const struct {
        const char* line;
        const char* type;       // as the type command shows it
        const char* defaulted;  // as an evaluation takes it
    } cases[] = {
        {"map", "(a -> b) -> [a] -> [b]", "(a -> b) -> [a] -> [b]"},
        {"(.)", "(a -> b) -> (c -> a) -> c -> b", "(a -> b) -> (c -> a) -> c -> b"},
        {"1", "Num a => a", "Int"},
        {"[1, 2]", "Num a => [a]", "[Int]"},
        {"\\x -> x == x", "Eq a => a -> Bool", "Eq a => a -> Bool"},
        {"[x | x <- [True]]", "[Bool]", "[Bool]"},
        {"do { x <- return 1; return x }", "(Num b, Monad a) => a b", "Monad a => a Int"},
        {"let f x = x in (f True, f 'c')", "(Bool,Char)", "(Bool,Char)"},
        {"showsPrec 0 1", "Num a => [Char] -> [Char]", "[Char] -> [Char]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(typeOf(c.line), c.type) << c.line;
        again();
        EXPECT_EQ(typeOf(c.line, true), c.defaulted) << c.line;
        again();
    }
}

// The expression takes the dictionaries it still needs as leading parameters.
TEST_F(TypeCheck, PromptExpressionsTakeTheirDictionaries) {
    ASSERT_EQ(typeOf("\\x -> x == x"), "Eq a => a -> Bool");
    EXPECT_EQ(normalised(expr(inputExpr)), "\\d1 x -> == d1 x x");
}

}  // namespace
