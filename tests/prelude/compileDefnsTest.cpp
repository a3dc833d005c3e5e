// Tests of lambda lifting and the compiler's entry points through the whole pipeline: lifted local functions, their frames and calls, the progress report, limits and recovery.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/codeStore.h"
#include "runtime/text.h"
#include "tests/prelude/compileSupport.h"
#include "tests/unit/disassembler.h"
#include "toplevel/options.h"

namespace {

class CompileDefns : public CompileTest {
protected:
    int namesBefore = 0;

    // Compiles script and remembers where its names start, for liftedNames.
    std::string compile(const std::string& script) {
        namesBefore = nameMark;
        return compiled(script);
    }

    // The names that lifting made for the last script's local functions, in order of creation.
    std::vector<Name> liftedNames() const {
        std::vector<Name> out;
        for (Name n = namesBefore; n < nameMark; n++)
            if (inventedText(name(n).text) && name(n).code != 0) out.push_back(n);
        return out;
    }

    // The listing of code address a, with the lifted names written as given.
    static std::string listing(int a, const std::vector<std::pair<Name, std::string>>& names = {}) {
        std::string out = disassemble(a);
        for (const auto& [n, shown] : names) {
            std::string printed = textToStr(name(n).text);
            for (std::size_t at; (at = out.find(" " + printed + "\n")) != std::string::npos;)
                out.replace(at + 1, printed.size(), shown);
        }
        return out;
    }

    static std::string listingOf(const char* f, const std::vector<std::pair<Name, std::string>>& names = {}) {
        return listing(codeOf(f), names);
    }
};

// A local function that uses a parameter and a local value of its enclosing function takes
// both as leading parameters: its frame has its own parameter at 1 and the free variables
// above it, the first of them highest, and the call passes them first.
TEST_F(CompileDefns, LocalFunctionTakesItsFreeVariablesFirst) {
    ASSERT_EQ(compile("f :: Int -> (Int, (Int, Int), Char)\n"
                      "f x = g 'c' where v = (x, x)\n"
                      "                  g y = (x, v, y)\n"),
              "");
    std::vector<Name> lifted = liftedNames();
    ASSERT_EQ(lifted.size(), 1u);
    Name g = lifted[0];
    EXPECT_EQ(name(g).arity, 3);
    EXPECT_EQ(name(g).defn, NIL);
    EXPECT_EQ(listingOf("f", {{g, "g"}}),
              "OP_ALLOCATE 1\n"
              "OP_LOAD 1\n"
              "OP_LOAD 1\n"
              "OP_CELL (,)\n"
              "OP_MAKE_APPLICATION 1\n"
              "OP_UPDATE_WITH_APPLICATION 2\n"
              "OP_CHAR 99\n"
              "OP_LOAD 1\n"
              "OP_LOAD 2\n"
              "OP_CELL g\n"
              "OP_MAKE_APPLICATION 2\n"
              "OP_UPDATE_ROOT_WITH_APPLICATION\n");
    // In g's frame y is 1; v, the first free offset (the newest reference), is 3 and x is 2.
    EXPECT_EQ(listing(name(g).code),
              "OP_LOAD 1\n"
              "OP_LOAD 3\n"
              "OP_LOAD 2\n"
              "OP_CELL (,,)\n"
              "OP_MAKE_APPLICATION 2\n"
              "OP_UPDATE_ROOT_WITH_APPLICATION\n");
}

// Arities after closing the free variables of local groups: what each lifted function takes
// is its own parameters plus every enclosing offset that it or a function it calls uses.
TEST_F(CompileDefns, ClosingFreeVariables) {
    const struct {
        const char* what;
        const char* script;
        std::vector<int> arities;   // of the lifted names, in order of creation
    } cases[] = {
        {"two mutually recursive functions, one using the enclosing parameter",
         "f x = g True where g b = h b\n"
         "                   h b = if b then x else g False\n",
         {2, 2}},
        {"a function calling one of an enclosing where that has free variables",
         "f x = g 'a' where k c = (x, c)\n"
         "                  g a = h a where h b = k b\n",
         {2, 2, 2}},
        {"a function using nothing of its enclosing function",
         "f x = g x where g y = y\n",
         {1}},
        {"a local function inside a local function, using the outer one's parameter",
         "f x = g x where g y = h 'a' where h z = (y, z)\n",
         {1, 2}},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(compile(c.script), "") << c.what;
        std::vector<int> arities;
        for (Name n : liftedNames()) arities.push_back(name(n).arity);
        EXPECT_EQ(arities, c.arities) << c.what;
        again();
    }
}

// Every form the pattern-matching compiler leaves passes lifting and renumbering, inside a
// lifted local function (whose offsets move) as well as at the top.
TEST_F(CompileDefns, EveryFormPassesLifting) {
    const struct {
        const char* what;
        const char* script;
    } cases[] = {
        {"numeric literal patterns", "f :: Int -> Int -> Char\nf y = g where g 0 = 'a'\n              g n = if n == y then 'b' else 'c'\n"},
        {"guards falling through to the next alternative",
         "f :: Int -> Int -> Bool\nf y = g where g x | x == y = True\n              g _ = False\n"},
        {"constructor cases with fields", "f y = g where g (Just x) = [x, y]\n              g Nothing = []\n"},
        {"string and character literals", "f y = g where g 'a' = (\"ab\", 'b', y)\n"},
        {"a lambda and a case", "f y = \\x -> case x of { (a, b) -> (a, b, y) }\n"},
        {"local values under a local function",
         "f y = g where g x = let { u = (x, y); v = (u, u) } in v\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(compile(c.script), "") << c.what;
        again();
    }
}

// A where that defines only functions leaves nothing in its function's code: no frame for
// local values, no slide.
TEST_F(CompileDefns, WhereOfFunctionsOnlyDisappears) {
    ASSERT_EQ(compile("f x = g x where g y = y\n"), "");
    std::vector<Name> lifted = liftedNames();
    ASSERT_EQ(lifted.size(), 1u);
    EXPECT_EQ(listingOf("f", {{lifted[0], "g"}}),
              "OP_LOAD 1\n"
              "OP_CELL g\n"
              "OP_UPDATE_ROOT_WITH_APPLICATION\n");
}

// A constant is compiled with arity 0, returns its value, and keeps no definition.
TEST_F(CompileDefns, ConstantHasArityZero) {
    ASSERT_EQ(compile("c = (1 :: Int, 'x')\n"), "");
    Name c = nameOf("c");
    ASSERT_NE(c, 0);
    EXPECT_EQ(name(c).arity, 0);
    EXPECT_EQ(name(c).defn, NIL);
    std::string code = listingOf("c");
    EXPECT_EQ(code.substr(code.rfind("OP_")), "OP_RETURN\n") << code;
}

// The progress report runs even for a script with nothing to compile, and the lists the
// type checker left are consumed.
TEST_F(CompileDefns, ConsumesTheScriptsDefinitionsWithProgress) {
    const char* scripts[] = {"", "data T = A | B deriving (Eq, Show)\nf A = B\nf B = A\n"};
    int savedDots = progressDots;
    progressDots = 1;
    for (const char* s : scripts) {
        consoleText();
        ASSERT_EQ(compile(s), "") << s;
        std::string shown = consoleText();
        std::size_t at = shown.find("Compiling");
        ASSERT_NE(at, std::string::npos) << shown;
        EXPECT_EQ(shown.find_first_not_of('.', at + 9), shown.size() - 1) << shown;   // then its dots
        EXPECT_EQ(shown.back(), '\n');
        EXPECT_EQ(valDefns, NIL);
        EXPECT_EQ(genDefns, NIL);
        EXPECT_EQ(selDefns, NIL);
        again();
    }
    progressDots = savedDots;
}

// A selector keeps its (constructor, position) list, which field selection reads.
TEST_F(CompileDefns, SelectorKeepsItsDefinition) {
    ASSERT_EQ(compile("data R = R { a :: Int, b :: Char } | S { b :: Char }\n"), "");
    Name b = nameOf("b");
    ASSERT_NE(b, 0);
    EXPECT_NE(name(b).code, 0);
    EXPECT_EQ(length(name(b).defn), 2);
}

// The prompt's expression is built, its local functions lifted; inputExpr is consumed.
TEST_F(CompileDefns, PromptExpression) {
    ASSERT_EQ(compiledLine("let { v = 'a'; g y = (v, y) } in g 'b'"), "");
    EXPECT_EQ(inputExpr, NIL);
    std::string code = disassemble(inputCode);
    EXPECT_EQ(code.substr(code.rfind("OP_")), "OP_RETURN\n") << code;
}

// The offsets of one function are limited: a where of 1100 values is an ordinary error.
TEST_F(CompileDefns, TooManyLocalValues) {
    if (KOLU_SMALL_MODEL) GTEST_SKIP() << "the small heap does not hold 1100 values reliably";
    std::string script = "f x = v1099\n  where\n    v0 = x\n";
    for (int i = 1; i < 1100; i++) script += "    v" + std::to_string(i) + " = v" + std::to_string(i - 1) + "\n";
    EXPECT_EQ(compile(script), errorAt(0, "Compiled code too complex"));
}

// After an error in compilation, dropping to the module mark takes the code back; the next
// script compiles into the same words.
TEST_F(CompileDefns, RecoversTheCodeStoreAfterAnError) {
    int before = codeMark;
    // More guards than one sequence has labels: an error after code was emitted, in a script
    // small enough for either model's heap.
    std::string script = "a = 'a'\nf x";
    for (int i = 0; i < 120; i++) script += "\n  | x = 'd'";
    script += "\n";
    ASSERT_EQ(compile(script), errorAt(0, "Compiled code too complex"));
    EXPECT_GT(codeMark, before);
    again();
    EXPECT_EQ(codeMark, before);
    ASSERT_EQ(compile("b = 'b'\n"), "");
    EXPECT_EQ(codeOf("b"), before);
}

// A list literal of 10000 elements compiles without a native frame per element.
TEST_F(CompileDefns, LongListLiteral) {
    if (KOLU_SMALL_MODEL) GTEST_SKIP() << "the small heap does not hold the literal";
    std::string script = "xs :: [Int]\nxs = [0";
    for (int i = 1; i < 10000; i++) script += "," + std::to_string(i);
    script += "]\n";
    ASSERT_EQ(compile(script), "");
    EXPECT_NE(codeOf("xs"), 0);
}

}  // namespace
