// Tests of class and instance declarations: heads, members, dictionaries, levels, member lists, instance checks and overlap.
#include <gtest/gtest.h>

#include <string>

#include "frontend/classes.h"
#include "runtime/modules.h"
#include "runtime/primitives.h"
#include "tests/unit/declSupport.h"

namespace {

class Classes : public DeclTest {
protected:
    // The types every script here may use, on lines 1 and 2.
    static inline const std::string types = "data Int\ndata Bool = False | True\n";

    // The value allowOverlap had before the test, written by SetUp and read back by TearDown.
    int savedOverlap = 0;
    void SetUp() override {
        DeclTest::SetUp();
        savedOverlap = allowOverlap;
        allowOverlap = 0;
    }
    // Undoes both the clearing in SetUp and a value set by the test itself, so the option cannot
    // leak into the next test.
    void TearDown() override {
        allowOverlap = savedOverlap;
        DeclTest::TearDown();
    }

    static Class cl(const char* s) { return findClass(findText(s)); }

    // Declares script (after the basic types); an error report, or "" when it passes.
    std::string check(const std::string& script, const std::string& groups = "") {
        return orError([&] {
            declare(types + script, groups);
            return std::string();
        });
    }

    // A name's number, arity and line as "number/arity@line", or "none".
    static std::string nameInfo(const std::string& n) {
        // Number 0 stands for no name, so it is tested before the table is indexed.
        Name x = nm(n.c_str());
        if (x == 0) return "none";
        return std::to_string(name(x).number) + "/" + std::to_string(name(x).arity) + "@" +
               std::to_string(name(x).line);
    }
    // A positional member list: each slot as the defined member's name, or "-".
    static std::string slotsOf(List ms) {
        // Trailing members without a definition do not show, as the list ends at the last slot
        // filled: a three-member class with only its second member defined gives "[-, two/2]".
        std::string out = "[";
        for (; ms != NIL; ms = snd(ms)) {
            // The opening bracket is already in out, so a size above 1 means that an entry
            // precedes this one.
            if (out.size() > 1) out += ", ";
            out += fst(ms) == NIL ? "-" : textOfDefinition(fst(ms));
        }
        return out + "]";
    }
    // The number after the slash counts equations, not parameters: "three x y = x" gives three/1,
    // while two equations for two give two/2.
    static std::string textOfDefinition(Cell d) {
        // (variable, alternatives): the type slot is gone, so the second part is a list.
        Cell alts = snd(d);
        std::string out = textToStr(static_cast<Text>(snd(fst(d))));
        return out + "/" + std::to_string(length(alts));
    }
    // The heads of a class's instances, in list order.
    static std::string instancesOf(Class c) {
        // The order is kept because it is part of what the overlap test checks.
        std::string out;
        for (List is = cclass(c).instances; is != NIL; is = snd(is))
            out += (out.empty() ? "" : "; ") + printed(printPred, inst(fst(is)).head);
        return out;
    }
    // Walks to the end of the list and gives 0 for a class without instances. The record-row test
    // relies on a new instance being put last.
    static Inst lastInstance(Class c) {
        Inst last = 0;
        for (List is = cclass(c).instances; is != NIL; is = snd(is)) last = fst(is);
        return last;
    }
};

// ------------------------------------------------ errors

TEST_F(Classes, ErrorsOfClassDeclarations) {
    // One character more than the 119 that TheLongestClassNameMakesEveryName shows to be accepted.
    const std::string longName(120, 'K');
    const struct {
        std::string script;
        std::string groups;
        std::string error;
    } cases[] = {
        {"class Foo a\nclass Foo b\n", "", errorAt(4, "Repeated definition of class \"Foo\"")},
        {"data Foo = A\nclass Foo a\n", "", errorAt(4, "\"Foo\" used as both class and type constructor")},
        {"class Foo Int\n", "", errorAt(3, "Type variable required in class head")},
        {"class Foo a [b]\n", "", errorAt(3, "Type variable required in class head")},
        {"class Foo a b a\n", "", errorAt(3, "Repeated type variable \"a\" in class head")},
        {"class Bar a => Foo a\n", "", errorAt(3, "Undefined class \"Bar\"")},
        // The driver takes the classes newest first.
        {"class Foo a where\n  f :: a\nclass Bar a where\n  f :: a -> a\n", "",
         errorAt(4, "Repeated definition for member function \"f\"")},
        {"class Foo a where\n  f, f :: a\n", "", errorAt(4, "Repeated definition for member function \"f\"")},
        {"class Foo a where\n  f :: a\n  (g, h) = (f, f)\n", "", errorAt(5, "Pattern binding illegal in class declaration")},
        {"class Foo a where\n  f :: a\n  g = f\n", "", errorAt(5, "No member \"g\" in class \"Foo\"")},
        {"class Foo a => Bar a\nclass Bar a => Foo a\n", "Int; Bool; Bar Foo",
         errorAt(4, "Class hierarchy for \"Foo\" is not acyclic")},
        {"class Foo a => Foo a\n", "", errorAt(3, "Class hierarchy for \"Foo\" is not acyclic")},
        {"class " + longName + " a\n", "", "Please use a shorter name for class \"" + longName + "\"\n"},
    };
    for (const auto& c : cases) {
        // Nearly every script declares Foo, so without a fresh start a later case would report a
        // repeated definition in place of its own error.
        again();
        std::string shown = check(c.script, c.groups);
        // Only containment is asked for, so the expected text may be a part of the whole report.
        EXPECT_TRUE(contains(shown, c.error)) << c.script << "\n" << shown;
    }
}

// The type Bool does not mention the class variable a, so a use of f could not determine which
// instance of Foo is meant. The report shows the type with the class predicate already added, and
// the line is that of the signature, not of the class.
TEST_F(Classes, AnAmbiguousMemberSignatureNamesItsType) {
    EXPECT_EQ(check("class Foo a where\n  f :: Bool\n"),
              errorAt(4, "Ambiguous type signature in class declaration\n*** ambiguous type : Foo a => Bool\n"
                         "*** assigned to    : f\n"));
}

TEST_F(Classes, ErrorsOfInstanceDeclarations) {
    const std::string classes = "class Foo a where\n  f :: a -> a\n";   // lines 3 and 4
    const struct {
        std::string script;
        std::string error;
    } cases[] = {
        {"instance Foo Int where\n  g x = x\n", errorAt(6, "No member \"g\" in class \"Foo\"")},
        {"instance Foo Int where\n  f :: Int -> Int\n  f x = x\n", errorAt(5, "Type signature decls not permitted in instance decl")},
        {"instance Foo Int where\n  (f, g) = (1, 2)\n", errorAt(6, "Pattern binding illegal in instance declaration")},
        {"instance Eval Int\n", errorAt(5, "Instances of class \"Eval\" are generated automatically")},
        {"instance Bar Int\n", errorAt(5, "Undefined class \"Bar\"")},
        {"instance Foo a => Foo [b]\n", errorAt(5, "Undefined type variable \"a\"")},
        {"instance Foo [a]\ninstance Foo [Int]\n",
         errorAt(6, "Overlapping instances for class \"Foo\"\n*** This instance   : Foo [Int]\n"
                    "*** Overlaps with   : Foo [a]\n*** Common instance : Foo [Int]\n")},
        {"instance Foo (a, Int)\ninstance Foo (Bool, b)\n",
         errorAt(6, "Overlapping instances for class \"Foo\"\n*** This instance   : Foo (Bool,a)\n"
                    "*** Overlaps with   : Foo (a,Int)\n*** Common instance : Foo (Bool,Int)\n")},
    };
    for (const auto& c : cases) {
        again();
        EXPECT_EQ(check(classes + c.script), c.error) << c.script;
    }
}

// The grammar only reads class predicates as instance heads; a lacks predicate handed over
// as one is refused all the same.
TEST_F(Classes, AnInstanceOfALacksPredicateIsIllegal) {
    // The cells below are held only in local variables while further ones are allocated, so the
    // scope has to be open before the first is built.
    ConsGCScope scanning(1);
    Cell r = pair(TAG_VARID, static_cast<Cell>(findText("r")));
    // A label applied to a row variable forms the lacks predicate, where a class applied to a type
    // would form a class predicate.
    Cell head = ap(label("x"), r);
    Cell decl = pair(NIL, head);
    // Registers the declaration with an empty context and no members; the check then takes it from
    // the front of instDefns.
    instDefn(7, decl, NIL);
    EXPECT_EQ(reported([] { checkInstDefn(fst(instDefns)); }), "ERROR: Illegal predicate in instance declaration\n");
}

// ------------------------------------------------ names that implement a class

TEST_F(Classes, DictionariesOfOneEntryAreThatEntry) {
    // A sole member is numbered -1; in a larger dictionary members count down from -2, as Pair
    // shows with -2, -3 and -4. The dictionary constructor's arity is members plus superclasses,
    // and the default dictionary's is superclasses plus one: Two has one member and two
    // superclasses, which gives 3 and 3. Members carry the line of their signature, the other
    // names the line of the class.
    const struct {
        std::string script;
        const char* cls;
        int members;
        int supers;
        const char* names;   // the members, then the selectors
        const char* infos;   // nameInfo of each of names, then of the dictionary constructor and the defaults
    } cases[] = {
        {"class One a where\n  one :: a\n", "One", 1, 0, "[one] []", "-1/1@4 3/1@3 0/1@3"},
        {"class Eqish a\nclass Eqish a => Sub a\n", "Sub", 0, 1, "[] [sc0.Sub]", "2/1@4 3/1@4 0/2@4"},
        {"class A a\nclass B a\nclass (A a, B a) => Two a where\n  op :: a -> a\n", "Two", 1, 2,
         "[op] [sc0.Two, sc1.Two]", "-2/1@6 2/1@5 2/1@5 3/3@5 0/3@5"},
        {"class Pair a where\n  first, second :: a -> a\n  third :: a\n", "Pair", 3, 0, "[first, second, third] []",
         "-2/1@4 -3/1@4 -4/1@5 3/3@3 0/1@3"},
    };
    for (const auto& c : cases) {
        again();
        ASSERT_EQ(check(c.script), "") << c.script;
        Class k = cl(c.cls);
        EXPECT_EQ(cclass(k).numMembers, c.members) << c.script;
        EXPECT_EQ(cclass(k).numSupers, c.supers) << c.script;
        EXPECT_EQ(namesOf(cclass(k).members) + " " + namesOf(cclass(k).superSels), c.names) << c.script;
        std::string infos;
        // Goes back through the text of each name, so the comparison also requires that a lookup
        // by text finds it.
        for (List ns = cclass(k).members; ns != NIL; ns = snd(ns)) infos += nameInfo(textToStr(name(fst(ns)).text)) + " ";
        for (List ns = cclass(k).superSels; ns != NIL; ns = snd(ns)) infos += nameInfo(textToStr(name(fst(ns)).text)) + " ";
        EXPECT_EQ(textToStr(name(cclass(k).dictCon).text), "Make." + std::string(c.cls));
        EXPECT_EQ(textToStr(name(cclass(k).defaultDict).text), "class." + std::string(c.cls));
        infos += nameInfo(textToStr(name(cclass(k).dictCon).text)) + " " +
                 nameInfo(textToStr(name(cclass(k).defaultDict).text));
        EXPECT_EQ(infos, c.infos) << c.script;
        // With a single entry no cell is needed around it, so the constructor is the identity:
        // true for One (1 + 0) and Sub (0 + 1), false for Two (1 + 2).
        bool identity = c.members + c.supers == 1;
        EXPECT_EQ(name(cclass(k).dictCon).defn == nameId, identity) << c.script;
    }
}

// The prefix "class." is the longest one added. With 119 characters it makes 125, which is
// accepted, and with 120 it makes 126, which is refused; "Make." before 120 characters is still
// 125.
TEST_F(Classes, TheLongestClassNameMakesEveryName) {
    const std::string ok(119, 'K');
    ASSERT_EQ(check("class " + ok + " a\n"), "");
    EXPECT_NE(cclass(cl(ok.c_str())).defaultDict, 0);
    // One character more: the selector and the dictionary constructor are made, the default
    // dictionary's name is too long.
    again();
    const std::string tooLong(120, 'K');
    // The superclass A is there so that a selector, sc0, has to be named as well.
    EXPECT_EQ(check("class A a\nclass A a => " + tooLong + " a\n"),
              "ERROR \"t.hs\": Please use a shorter name for class \"" + tooLong + "\"\n");
    // Names entered before the refusal stay in the table, which shows how far the declaration got.
    EXPECT_NE(nm(("sc0." + tooLong).c_str()), 0);
    EXPECT_NE(nm(("Make." + tooLong).c_str()), 0);
}

// Quantified variables are printed as a, b and so on in order, so the class parameter f appears as
// a in every type and a member's own variables follow. In insert, Coll a therefore comes before Eq
// b. The variable c of lift is bound by the inner forall and adds no kind to the outer list. The
// groups put Eq before Coll, although the script declares it last, because insert refers to it.
TEST_F(Classes, MemberTypesQuantifyTheClassParametersFirst) {
    ASSERT_EQ(check("class Coll f where\n  empty :: f a\n  insert :: Eq b => b -> f b -> f b\n"
                    "  lift :: (forall c. c -> c) -> f Int\nclass Eq a\n",
                    "Int; Bool; Eq; Coll"),
              "");
    const struct {
        const char* member;
        const char* type;
    } cases[] = {
        {"empty", "forall [* -> *, *] / => / Coll a => a b"},
        {"insert", "forall [* -> *, *] / => / (Coll a, Eq b) => b -> a b -> a b"},
        {"lift", "forall [* -> *] / => / rank2 1 / Coll a => (forall b. b -> b) -> a Int"},
    };
    for (const auto& c : cases) EXPECT_EQ(typeOf(c.member), c.type) << c.member;
    EXPECT_EQ(printed(printKinds, cclass(cl("Coll")).kinds), "* -> *");
    EXPECT_EQ(printed(printPred, cclass(cl("Coll")).head), "Coll a");
}

// A member may take a name that this script's reading left pending, and only once; a name
// left pending by the install belongs to the prelude.
TEST_F(Classes, AMemberTakesOnlyThePendingNamesOfItsOwnScript) {
    Name own = newName(findText("pendingHere"));
    name(own).defn = SPEC_DEFN_PENDING;
    ASSERT_EQ(check("class Foo a where\n  pendingHere :: a\n"), "");
    // The pending entry itself becomes the member, so references already made to it stay valid.
    EXPECT_EQ(nm("pendingHere"), own);
    EXPECT_EQ(name(own).number, NUMBER_MEMBER);
    EXPECT_EQ(name(own).defn, NIL) << "the name counts as defined now";

    again();
    Name twice = newName(findText("pendingTwice"));
    name(twice).defn = SPEC_DEFN_PENDING;
    EXPECT_EQ(check("class Foo a where\n  pendingTwice :: a\nclass Bar a where\n  pendingTwice :: a\n"),
              errorAt(4, "Repeated definition for member function \"pendingTwice\""));

    again();
    // Confirms that negate really is pending, so that the error below comes from the name's origin
    // and not from an existing definition.
    ASSERT_EQ(name(nameNegate).defn, SPEC_DEFN_PENDING);
    EXPECT_EQ(check("class Foo a where\n  negate :: a -> a\n"),
              errorAt(4, "Repeated definition for member function \"negate\""));
}

// ------------------------------------------------ member definitions

TEST_F(Classes, DefinitionsGoToTheirMembersPositions) {
    // The members take positions 0, 1 and 2 in the order of their signatures. Definitions are
    // filed by these positions, whatever order the body gives them in.
    const std::string cls = "class Foo a where\n  one :: a\n  two :: a -> a\n  three :: a -> a -> a\n";
    const struct {
        std::string body;   // class defaults after cls, then an instance
        const char* defaults;
        const char* implements;
    } cases[] = {
        {"  three x y = x\ninstance Foo Int where\n  two x = x\n  two y = y\n", "[-, -, three/1]", "[-, two/2]"},
        {"  one = undefined\ninstance Foo Int where\n  three x y = x\n  one = 1\n", "[one/1]", "[one/1, -, three/1]"},
        {"instance Foo Int\n", "[]", "[]"},
    };
    for (const auto& c : cases) {
        again();
        ASSERT_EQ(check(cls + c.body), "") << c.body;
        EXPECT_EQ(slotsOf(cclass(cl("Foo")).defaults), c.defaults) << c.body;
        EXPECT_EQ(slotsOf(inst(lastInstance(cl("Foo"))).implements), c.implements) << c.body;
    }
    // An operator member, defined infix.
    again();
    // An infix left side must be filed under its operator, not its first argument: =/= goes to
    // position 1, leaving position 0 empty.
    ASSERT_EQ(check("class Same a where\n  (===), (=/=) :: a -> a -> Bool\n  x =/= y = False\n"
                    "instance Same Int where\n  x === y = True\n"),
              "");
    EXPECT_EQ(slotsOf(cclass(cl("Same")).defaults), "[-, =/=/1]");
    EXPECT_EQ(slotsOf(inst(lastInstance(cl("Same"))).implements), "[===/1]");
    // The one-slot member goes to the first position.
    again();
    ASSERT_EQ(check("class Only a where\n  only :: a\n  only = undefined\ninstance Only Bool where\n  only = True\n"), "");
    // memberNumber gives a position counted from 0, or -1 for a name that is no member. This
    // differs from the number stored in the name, which is negative for members.
    EXPECT_EQ(memberNumber(cl("Only"), findText("only")), 0);
    EXPECT_EQ(memberNumber(cl("Only"), findText("other")), -1);
    EXPECT_EQ(slotsOf(cclass(cl("Only")).defaults), "[only/1]");
    EXPECT_EQ(slotsOf(inst(lastInstance(cl("Only"))).implements), "[only/1]");
}

// The member lists are what the dependency analysis walks: the definitions' names are
// resolved in the script's scope.
TEST_F(Classes, MemberDefinitionsAreAnalysedInTheScriptsScope) {
    const std::string cls = "class Foo a where\n  foo :: a -> a\n  bar :: a -> Bool\n";   // lines 3 to 5
    const struct {
        std::string rest;
        std::string error;
    } cases[] = {
        {"  bar x = True\ninstance Foo Int where\n  foo x = helper x\nhelper y = y\n", ""},
        {"  bar x = missing\n", errorAt(6, "Undefined variable \"missing\"")},
        {"instance Foo Bool where\n  bar x = x\n  foo y = undefinedHere y\n",
         errorAt(8, "Undefined variable \"undefinedHere\"")},
    };
    for (const auto& c : cases) {
        again();
        std::string shown = orError([&] {
            // Uses analyse rather than declare, since the names in the bodies are resolved in that
            // later step.
            analyse(types + cls + c.rest);
            return std::string();
        });
        EXPECT_EQ(shown, c.error) << c.rest;
    }
}

TEST_F(Classes, PutMemberBindingGrowsTheListAsFarAsNeeded) {
    ConsGCScope scanning(1);
    Cell a = mkInt(1), b = mkInt(2), c = mkInt(3);
    // Filling position 2 of an empty list must also create positions 0 and 1, both NIL.
    List l = putMemberBinding(2, a, NIL);
    EXPECT_EQ(length(l), 3);
    // The sole-member number -1 stands for the first position, so b lands in slot 0 and the length
    // stays 3.
    l = putMemberBinding(-1, b, l);
    // Position 4 is two beyond the last slot, so slot 3 is added as NIL in between.
    l = putMemberBinding(4, c, l);
    const Cell expected[] = {b, NIL, a, NIL, c};
    int k = 0;
    for (List x = l; x != NIL; x = snd(x), k++) EXPECT_EQ(fst(x), expected[k]) << k;
    // Catches a list that is too short, for which the loop would merely have compared fewer slots.
    EXPECT_EQ(k, 5);
}

// ------------------------------------------------ levels

TEST_F(Classes, LevelsCountTheDeepestSuperclassChain) {
    // A class without superclasses has level 1, any other one more than its highest superclass.
    // Top has Mid (2) and Base (1), hence 3. In Rows the lacks predicate does not count, so Base
    // alone gives 2.
    ASSERT_EQ(check("class Base a\nclass Base a => Mid a\nclass (Mid a, Base a) => Top a\nclass Lone a\n"
                    "class (Base a, r\\x) => Rows a r\n"),
              "");
    const struct {
        const char* cls;
        int level;
    } cases[] = {{"Base", 1}, {"Mid", 2}, {"Top", 3}, {"Lone", 1}, {"Rows", 2}};
    for (const auto& c : cases) EXPECT_EQ(cclass(cl(c.cls)).level, c.level) << c.cls;
}

// ------------------------------------------------ instances

TEST_F(Classes, InstancesRecordTheirKindsContextsAndDictionaries) {
    ASSERT_EQ(check("data Box f a = Box (f a)\nclass Foo a\nclass Foo a => Bar a\n"
                    "instance Foo Int\ninstance (Foo (f a), Foo a) => Foo (Box f a)\ninstance Bar Int\n"),
              "");
    Inst box = fst(snd(cclass(cl("Foo")).instances));
    EXPECT_EQ(printed(printPred, inst(box).head), "Foo (Box a b)");
    EXPECT_EQ(printed(printContext, inst(box).specifics), "(Foo (a b), Foo b)");
    EXPECT_EQ(inst(box).numSpecifics, 2);
    // One kind for each variable of the head, in the order of the printed names: f, shown as a, is
    // applied to a type, and a, shown as b, is a plain type.
    EXPECT_EQ(printed(printKinds, inst(box).kinds), "(* -> *,*)");
    EXPECT_EQ(inst(box).cls, cl("Foo"));
    Name d = inst(box).dict;
    EXPECT_TRUE(inventedText(name(d).text));
    EXPECT_EQ(name(d).number, NUMBER_DICTIONARY);
    // The dictionary takes one argument for each predicate of the context, here two.
    EXPECT_EQ(name(d).arity, 2);
    EXPECT_EQ(name(d).line, 7);
    EXPECT_EQ(instancesOf(cl("Bar")), "Bar Int");
    EXPECT_EQ(instDefns != NIL && fst(instDefns) == fst(cclass(cl("Foo")).instances), true) << "source order";
}

// With the option on, the more specific instance goes ahead of the general one whichever is
// declared first, so a search from the front meets it first. Foo (Int,b) and Foo (a,Bool) share
// Foo (Int,Bool), but neither is an instance of the other, so they are refused. Foo [a] and Foo
// [b] differ only in a variable's name, so neither is strictly more specific.
TEST_F(Classes, OverlapsAreAllowedOnlyForStrictlyMoreSpecificInstances) {
    const std::string cls = "class Foo a\n";   // line 3
    const struct {
        int allow;
        std::string instances;
        const char* order;   // the class's list, or the overlap error's first line
    } cases[] = {
        {0, "instance Foo [a]\ninstance Foo Int\ninstance Foo (a, b)\n", "Foo [a]; Foo Int; Foo (a,b)"},
        {1, "instance Foo [a]\ninstance Foo [Int]\n", "Foo [Int]; Foo [a]"},
        {1, "instance Foo [Int]\ninstance Foo [a]\n", "Foo [Int]; Foo [a]"},
        {1, "instance Foo (a, b)\ninstance Foo (Int, b)\ninstance Foo (Int, Bool)\ninstance Foo Bool\n",
         "Foo (Int,Bool); Foo (Int,a); Foo (a,b); Foo Bool"},
        {1, "instance Foo (Int, b)\ninstance Foo (a, Bool)\n", "Overlapping instances for class \"Foo\""},
        {1, "instance Foo [a]\ninstance Foo [b]\n", "Overlapping instances for class \"Foo\""},
        {0, "instance Foo [a]\ninstance Foo [b]\n", "Overlapping instances for class \"Foo\""},
    };
    for (const auto& c : cases) {
        again();
        allowOverlap = c.allow;
        std::string shown = check(cls + c.instances);
        // A case with the wrong outcome fails in either branch, because an instance list and an
        // error message never match each other.
        if (shown.empty()) {
            EXPECT_EQ(instancesOf(cl("Foo")), c.order) << c.instances;
        } else {
            EXPECT_TRUE(contains(shown, c.order)) << c.instances << shown;
        }
    }
}

// ------------------------------------------------ added instances

// The record-row classes get an instance per label the first time a row with that label
// needs one; the field's class is Show or Eq.
TEST_F(Classes, RecordRowInstancesAreMadeOncePerLabel) {
    ConsGCScope scanning(1);
    // The field predicates in the new contexts use these globals, so they must point to the
    // classes made here before an instance is added. The old values are put back at the end.
    Class savedShow = classShow, savedEq = classEq;
    classShow = makeClass("Show");
    classEq = makeClass("Eq");
    Class showRow = makeClass("ShowRecRow");
    Class eqRow = makeClass("EqRecRow");
    const struct {
        Class c;
        Inst (*add)(Class, Ext);
        const char* head;
        const char* context;
    } cases[] = {
        {showRow, addRecShowInst, "ShowRecRow (x::a | b)", "(Show a, b\\x, ShowRecRow b)"},
        {eqRow, addRecEqInst, "EqRecRow (x::a | b)", "(Eq a, b\\x, EqRecRow b)"},
    };
    for (const auto& c : cases) {
        Inst i = c.add(c.c, label("x"));
        // The new instance is put at the end of the class's list.
        EXPECT_EQ(lastInstance(c.c), i);
        EXPECT_EQ(inst(i).cls, c.c);
        EXPECT_EQ(printed(printPred, inst(i).head), c.head);
        EXPECT_EQ(printed(printContext, inst(i).specifics), c.context);
        EXPECT_EQ(inst(i).numSpecifics, 3);
        EXPECT_EQ(inst(i).kinds, extKind);
        EXPECT_EQ(name(inst(i).dict).number, NUMBER_DICTIONARY);
        // Unlike an instance from a script, whose dictionary's arity matches its context, this
        // dictionary is a constant of arity 0 despite its three predicates.
        EXPECT_EQ(name(inst(i).dict).arity, 0);
    }
    // The type checker's search makes the instance of a new label, then finds it again.
    declareBasicTypes();
    emptySubstitution();
    // The row has the single field y of type Int. Only label x has an instance so far, so the
    // search has to add one.
    Cell row = rowLink("y", typeIntT, typeNoRow);
    Cell pred = ap(showRow, row);
    Inst made = findInstFor(pred, 0);
    ASSERT_NE(made, 0);
    EXPECT_EQ(lastInstance(showRow), made);
    // One instance for x from the loop above and one for y from the search.
    EXPECT_EQ(length(cclass(showRow).instances), 2);
    // Drops the bindings left by the first search, so that the second starts from the same state
    // and must return the existing instance instead of adding a third.
    emptySubstitution();
    EXPECT_EQ(findInstFor(pred, 0), made);
    EXPECT_EQ(length(cclass(showRow).instances), 2);
    emptySubstitution();
    classShow = savedShow;
    classEq = savedEq;
}

}  // namespace
