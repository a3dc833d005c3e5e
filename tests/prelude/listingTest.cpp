// Listings of the code that scripts and prompt expressions compile to, through the whole pipeline over a prelude.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/codeStore.h"
#include "tests/prelude/compileSupport.h"
#include "tests/unit/disassembler.h"
#include "typecheck/compile.h"

namespace {

class Listing : public CompileTest {
protected:
    // The listing of a sequence on one line, its instructions joined by "; ".
    static std::string listing(int address) {
        std::string text = disassemble(address);
        std::string out;
        for (char c : text) out += c == '\n' ? std::string("; ") : std::string(1, c);
        if (out.size() >= 2) out.resize(out.size() - 2);
        return out;
    }

    // The listing of the name with text v after the script is compiled, or what went wrong.
    std::string listingOf(const std::string& script, const char* v) {
        std::string error = compiled(script);
        if (!error.empty()) return error;
        int code = codeOf(v);
        if (code == 0) return std::string("(no code for ") + v + ")";
        return listing(code);
    }

    static bool endsWith(const std::string& s, const std::string& end) {
        return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
    }
};

// Whole listings of one definition each.
TEST_F(Listing, Definitions) {
    struct Case {
        const char* script;
        const char* name;
        std::string code;
    };
    const std::vector<Case> cases = {
        // Offset 2 is x, the first parameter, in slot 2.
        {"g a b = a\nf x y = g y x", "f",
         "OP_LOAD 2; OP_LOAD 1; OP_CELL g; OP_MAKE_APPLICATION 1; OP_UPDATE_ROOT_WITH_APPLICATION"},
        {"f x = f x", "f", "OP_ROOT 0; OP_UPDATE_ROOT"},
        {"f x = x", "f", "OP_LOAD 1; OP_UPDATE_ROOT"},
        {"c = 'x'", "c", "OP_CHAR 120; OP_RETURN"},
        {"c = [True]", "c", "OP_CELL []; OP_CELL True; OP_CELL :; OP_MAKE_APPLICATION 2; OP_RETURN"},
        {"f x y = x && y", "f",
         "OP_LOAD_AND_EVAL 2; OP_TEST True L1; OP_LOAD 1; OP_UPDATE_ROOT; L1:; OP_CELL False; OP_UPDATE_ROOT"},
        // A section is an ordinary application.
        {"f x = (x &&)", "f", "OP_LOAD 1; OP_CELL &&; OP_UPDATE_ROOT_WITH_APPLICATION"},
        // No test for a tuple, a sole constructor or a True guard.
        {"f (a, b) = a", "f", "OP_LOAD_AND_EVAL 1; OP_LOAD 3; OP_UPDATE_ROOT"},
        {"data P = P Char Bool\nf (P a b) = b", "f", "OP_LOAD_AND_EVAL 1; OP_LOAD 2; OP_UPDATE_ROOT"},
        {"f x | x = 'a'\n    | otherwise = 'b'", "f",
         "OP_LOAD_AND_EVAL 1; OP_TEST True L1; OP_CHAR 97; OP_UPDATE_ROOT; L1:; OP_CHAR 98; OP_UPDATE_ROOT"},
        {"f [] = 'a'\nf (x:xs) = x", "f",
         "OP_LOAD_AND_EVAL 1; OP_TEST [] L1; OP_CHAR 97; OP_UPDATE_ROOT; L1:; OP_TEST : FAIL; OP_LOAD 3; "
         "OP_UPDATE_ROOT"},
        // A local group: one allocation, an update each, and no slide in the tail. The
        // translator lists the group's bindings last first: b is offset 2, a offset 3.
        {"f x = let a = x : b\n          b = x : a\n      in a", "f",
         "OP_ALLOCATE 2; OP_LOAD 3; OP_LOAD 1; OP_CELL :; OP_MAKE_APPLICATION 1; OP_UPDATE_WITH_APPLICATION 2; "
         "OP_LOAD 2; OP_LOAD 1; OP_CELL :; OP_MAKE_APPLICATION 1; OP_UPDATE_WITH_APPLICATION 3; "
         "OP_LOAD 3; OP_UPDATE_ROOT"},
        {"f x = (let a = x in a) && x", "f",
         "OP_ALLOCATE 1; OP_LOAD 1; OP_UPDATE 2; OP_LOAD 2; OP_SLIDE 1; OP_EVAL; OP_TEST True L1; "
         "OP_LOAD 1; OP_UPDATE_ROOT; L1:; OP_CELL False; OP_UPDATE_ROOT"},
        // Records: a row ending in the empty record is built as a list of its values.
        {"r = (a = True, b = 'c')", "r",
         "OP_CELL NIL; OP_CHAR 99; OP_MAKE_APPLICATION 1; OP_CELL True; OP_MAKE_APPLICATION 1; "
         "OP_CELL TAG_RECORD; OP_MAKE_APPLICATION 1; OP_RETURN"},
        {"e = EmptyRec", "e", "OP_CELL NIL; OP_CELL TAG_RECORD; OP_MAKE_APPLICATION 1; OP_RETURN"},
        // Both paths of the inner conditional reach the one evaluation after their join.
        {"f c x y = if (if c then x else y) then 'a' else 'b'", "f",
         "OP_LOAD_AND_EVAL 3; OP_TEST True L1; OP_LOAD 2; OP_GOTO L2; L1:; OP_LOAD 1; L2:; OP_EVAL; "
         "OP_TEST True L3; OP_CHAR 97; OP_UPDATE_ROOT; L3:; OP_CHAR 98; OP_UPDATE_ROOT"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(listingOf(c.script, c.name), c.code) << c.script;
        again();
    }
}

// Listings whose start depends on the prelude's own definitions: only their ends are fixed.
TEST_F(Listing, Endings) {
    struct Case {
        const char* script;
        const char* name;
        std::string end;
    };
    const std::vector<Case> cases = {
        // The node f x of the redex is reused under the new last argument.
        {"f :: Int -> Int -> Int\nf x y = f x (y + 1)", "f", "OP_ROOT 1; OP_UPDATE_ROOT_WITH_APPLICATION"},
        {"n :: Int\nn = 1 + 2", "n", "OP_RETURN"},
        {"f :: Int -> Int\nf 0 = 1\nf n = n", "f", "OP_LOAD 1; OP_UPDATE_ROOT"},
        {"f (a = x | r) = x", "f", "OP_EVAL; OP_LOAD 4; OP_UPDATE_ROOT"},
        // A row that does not end in the empty record extends its rest at run time.
        {"f r = (a = True | r)", "f", "OP_CELL _recExt; OP_MAKE_APPLICATION 2; OP_UPDATE_ROOT_WITH_APPLICATION"},
    };
    for (const Case& c : cases) {
        std::string code = listingOf(c.script, c.name);
        EXPECT_TRUE(endsWith(code, c.end)) << c.script << "\n" << code;
        again();
    }
}

// The prompt's expression is built, never evaluated, and returns its graph.
TEST_F(Listing, PromptExpression) {
    ASSERT_EQ(compiledLine("[True, False]"), "");
    EXPECT_EQ(listing(inputCode),
              "OP_CELL []; OP_CELL False; OP_CELL :; OP_MAKE_APPLICATION 2; OP_CELL True; OP_CELL :; "
              "OP_MAKE_APPLICATION 2; OP_RETURN");
    ASSERT_EQ(compiledLine("if True then 'a' else 'b'"), "");
    EXPECT_EQ(listing(inputCode), "OP_CHAR 98; OP_CHAR 97; OP_CELL True; OP_CELL _IF; OP_MAKE_APPLICATION 3; OP_RETURN");
}

// A constructor with strict fields is used through a wrapper that evaluates them.
TEST_F(Listing, StrictConstructorWrapper) {
    ASSERT_EQ(compiled("data S = S !Char Bool !Bool"), "");
    Name s = nameOf("S");
    ASSERT_NE(s, NIL);
    Cell defn = name(s).defn;
    ASSERT_TRUE(isPair(defn));
    Name wrapper = snd(defn);
    EXPECT_EQ(name(wrapper).arity, 3);
    EXPECT_EQ(listing(name(wrapper).code),
              "OP_CELL S; OP_STRICT_APPLICATION; OP_MAKE_APPLICATION 1; OP_STRICT_APPLICATION; OP_UPDATE_ROOT");
}

}  // namespace
