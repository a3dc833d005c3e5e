// Tests of default and primitive declarations: the default types' checks, and primitives bound to the table's entries.
#include <gtest/gtest.h>

#include <string>

#include "runtime/modules.h"
#include "runtime/primitives.h"
#include "tests/unit/declSupport.h"

namespace {

// Runs default and primitive declarations through bind and compares either what they leave in
// defaultDefns and the name table or the text of the error report. The fixture puts a class Num
// with two instances in place before each test, and startOver does the same between the cases of a
// table, after again has dropped what the last case entered. The globals classNum and stdDefaults
// outlive a test, so SetUp saves them and TearDown puts them back.
class DefaultPrim : public DeclTest {
protected:
    Class savedNum = 0;
    List savedDefaults = NIL;

    void SetUp() override {
        DeclTest::SetUp();
        // Both globals must be saved before withNum runs, since withNum sets classNum to 0 and the
        // linked class would be lost to the tests that follow.
        savedNum = classNum;
        savedDefaults = stdDefaults;
        withNum();
    }
    void TearDown() override {
        classNum = savedNum;
        stdDefaults = savedDefaults;
        DeclTest::TearDown();
    }

    // Int and Bool, and a class Num with the instances Num Int and Num [a], found by its name.
    void withNum() {
        declareBasicTypes();
        Class num = makeClass("Num");
        addInstance(num, typeIntT, NIL, NIL, "Num.Int");
        // The head of the second instance is [a], with mkOffset(0) as its type variable a, so this
        // instance needs a kinds list with one entry, *. Num Int has no variable and passes NIL.
        Cell star = cons(SPEC_STAR, NIL);
        addInstance(num, ap(typeList, mkOffset(0)), NIL, star, "Num.List");
        // With classNum at 0 the default check has to look the class up by its text, which the
        // first test confirms by comparing classNum with findClass afterwards.
        classNum = 0;
    }
    void startOver() {
        again();
        withNum();
    }

    static std::string typesOf(List ts) {
        return dumpList(ts, [](Cell t) { return printed(printType, t); });
    }
};

// ------------------------------------------------ default declarations

TEST_F(DefaultPrim, DefaultTypesAreResolvedExpandedAndChecked) {
    const struct {
        const char* script;
        const char* defaults;
    } cases[] = {
        {"default (Int)", "[Int]"},
        {"default ()", "[]"},
        {"type I = Int\ndefault (I)", "[Int]"},
        {"type L = []\ndefault (L Int)", "[[Int]]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(orError([&] {
                      bind(c.script + std::string("\n"));
                      return typesOf(defaultDefns);
                  }),
                  c.defaults)
            << c.script;
        EXPECT_EQ(classNum, findClass(findText("Num"))) << "the class is found by its name when not linked yet";
        startOver();
    }
}

TEST_F(DefaultPrim, WithoutADefaultDeclarationTheStandardDefaultsAreChecked) {
    stdDefaults = cons(typeIntT, NIL);
    bind("x = 1\n");
    // Cells are compared by identity here: defaultDefns must be the very list in stdDefaults, not
    // one with equal elements.
    EXPECT_EQ(defaultDefns, stdDefaults);
    startOver();
    stdDefaults = cons(typeBoolT, NIL);
    EXPECT_EQ(bindError("x = 1\n"), "ERROR \"t.hs\": Default types must be instances of the Num class\n");
}

TEST_F(DefaultPrim, DefaultErrors) {
    const struct {
        const char* script;
        int line;
        const char* message;
    } cases[] = {
        {"default (Int, Bool)", 1, "Default types must be instances of the Num class"},
        {"default (Int)\ndefault (Int)", 2, "Multiple default declarations are not permitted ina single script file.\n"},
        {"default (Foo)", 1, "Undefined type constructor \"Foo\""},
        {"default (a)", 1, "Undefined type variable \"a\""},
        {"type M = []\ndefault (M)", 2, "Illegal type in default type\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bindError(c.script + std::string("\n")), errorAt(c.line, c.message)) << c.script;
        startOver();
    }
}

TEST_F(DefaultPrim, NoTypeIsADefaultWithoutAClassNum) {
    // Calling again without withNum leaves no class called Num to be found, and classNum is
    // cleared as well, so even Int is refused. The startOver further down brings Num back for the
    // empty list.
    again();
    declareBasicTypes();
    classNum = 0;
    EXPECT_EQ(bindError("default (Int)\n"), errorAt(1, "Default types must be instances of the Num class"));
    startOver();
    bind("default ()\n");
    EXPECT_EQ(defaultDefns, NIL);
}

// ------------------------------------------------ primitive declarations

TEST_F(DefaultPrim, PrimitivesTakeTheirArityFromTheTable) {
    // The declared types do not decide the arity: plus is declared Int -> Int, with one arrow, and
    // still gets arity 2 from the entry primPlusInt. The string picks the table entry; without
    // one, the declared name itself is looked up, as for primNegInt.
    bind("primitive primNegInt, plus \"primPlusInt\" :: Int -> Int\nprimitive primPiFloat :: Int\n");
    const struct {
        const char* name;
        int arity;
        int line;
    } cases[] = {{"primNegInt", 1, 1}, {"plus", 2, 1}, {"primPiFloat", 0, 2}};
    for (const auto& c : cases) {
        Name n = nm(c.name);
        // ASSERT leaves the test at once when the name is missing, so the checks below do not read
        // the record of name 0.
        ASSERT_NE(n, 0) << c.name;
        EXPECT_EQ(name(n).arity, c.arity) << c.name;
        EXPECT_EQ(name(n).line, c.line) << c.name;
        EXPECT_EQ(name(n).defn, NIL) << c.name;
    }
    EXPECT_EQ(name(nm("primNegInt")).type, name(nm("plus")).type) << "one declaration, one checked type";
    EXPECT_EQ(printed(printType, name(nm("plus")).type), "Int -> Int");
    EXPECT_EQ(primDefns, NIL);
}

TEST_F(DefaultPrim, PrimitiveErrors) {
    const struct {
        const char* script;
        int line;
        const char* message;
    } cases[] = {
        {"primitive nosuch :: Int", 1, "Unknown primitive reference \"nosuch\""},
        {"primitive mine \"nosuch\" :: Int", 1, "Unknown primitive reference \"nosuch\""},
        // Newest first: the older declaration finds the name taken.
        {"primitive primNegInt :: Int\nprimitive primNegInt :: Int", 1, "Redeclaration of primitive \"primNegInt\""},
        {"primitive primNegInt, primNegInt :: Int", 1, "Redeclaration of primitive \"primNegInt\""},
        {"data T = T\nprimitive p \"primNegInt\" :: U", 2, "Undefined type constructor \"U\""},
        {"primitive p \"primNegInt\" :: C a => Int", 1,
         "Ambiguous type signature in primitive definition\n*** ambiguous type : C a => Int\n*** assigned to    : p\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bindError(c.script + std::string("\n")), errorAt(c.line, c.message)) << c.script;
        startOver();
    }
}

// The names that the install leaves pending are the prelude's to define. A later script that
// took one over would keep it after its module is dropped, and reading the script again would
// then find the name defined.
TEST_F(DefaultPrim, OnlyThePreludeTakesANamePendingSinceInstall) {
    // The expected refusal depends on a mark being in use, which the fixture's module start
    // provides; the second half of the test runs the same script without marks.
    const std::string script = "primitive negate \"primNegInt\" :: Int -> Int\n";
    for (int reading = 1; reading <= 2; reading++) {
        EXPECT_EQ(bindError(script), errorAt(1, "Redeclaration of primitive \"negate\"")) << "reading " << reading;
        EXPECT_EQ(name(nameNegate).defn, SPEC_DEFN_PENDING) << "reading " << reading;
        startOver();
    }

    // The prelude is read before any mark exists.
    NameRecord saved = name(nameNegate);
    int marks = marksInUse;
    // Zero marks reproduce the state in which the prelude is read. The outcome is kept as a string
    // and compared only after marksInUse has its old value back, so the checks run with the
    // fixture's marks in place.
    marksInUse = 0;
    std::string outcome = orError([&] {
        bind(script);
        return std::string("bound");
    });
    marksInUse = marks;
    EXPECT_EQ(outcome, "bound");
    EXPECT_EQ(nm("negate"), nameNegate) << "the predefined name itself is defined";
    EXPECT_EQ(name(nameNegate).arity, 1);
    EXPECT_EQ(name(nameNegate).defn, NIL);
    // The predefined name was really defined by the script, so its whole record is put back. The
    // EXPECT checks above carry on after a failure and still reach this line; an ASSERT would
    // return before it.
    name(nameNegate) = saved;
}

TEST_F(DefaultPrim, AScriptTakesAPendingNameOfItsOwn) {
    Name later = newName(findText("later"));   // as the script's top-level names are made
    // Marking a name made after the module start as pending sets it apart from negate above, which
    // was pending since install. The declaration must fill in this same Name, not enter a second
    // one with the same text.
    name(later).defn = SPEC_DEFN_PENDING;
    bind("primitive later \"primNegInt\" :: Int -> Int\n");
    EXPECT_EQ(nm("later"), later);
    EXPECT_EQ(name(later).arity, 1);
}

}  // namespace
