// Tests of the code generator on hand-built trees: each form built and made, cases, guards and choices, root reuse, constructor wrappers and record functions.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/codeGen.h"
#include "runtime/codeStore.h"
#include "runtime/nativeStack.h"
#include "runtime/primitives.h"
#include "tests/unit/disassembler.h"
#include "tests/unit/tablesSupport.h"
#include "toplevel/broadcast.h"
#include "toplevel/machdep.h"
#include "typecheck/wellKnown.h"

namespace {

// The well-known names that a prelude links; the tests make their own and put them back.
struct LinkedNames {
    Name t = nameTrue, f = nameFalse, just = nameJust, fromInt = nameFromInt;
    void restore() const {
        nameTrue = t;
        nameFalse = f;
        nameJust = just;
        nameFromInt = fromInt;
    }
};

class CodeGen : public TablesTest {
protected:
    LinkedNames saved;
    Name g = 0, h = 0, fn = 0, dict = 0, nothing = 0, pairCon = 0;

    void SetUp() override {
        TablesTest::SetUp();
        g = function("g", 2);
        h = function("h", 1);
        fn = function("f", 0);
        dict = function("dNum", 0);
        nameFalse = addPrimCfun(findText("False"), 0, 1, NIL);
        nameTrue = addPrimCfun(findText("True"), 0, 2, NIL);
        nothing = addPrimCfun(findText("Nothing"), 0, 1, NIL);
        nameJust = addPrimCfun(findText("Just"), 1, 2, NIL);
        pairCon = addPrimCfun(findText("P"), 2, 0, NIL);
        nameFromInt = function("fromInt", 2);
    }
    void TearDown() override {
        saved.restore();
        machine(CTRL_RESET);
        TablesTest::TearDown();
    }

    static Name function(const char* text, int arity) {
        Name n = newName(findText(text));
        name(n).arity = arity;
        return n;
    }

    // The listing of a sequence on one line, its instructions joined by "; ".
    static std::string listing(int address) {
        std::string text = disassemble(address);
        std::string out;
        for (char c : text) out += c == '\n' ? std::string("; ") : std::string(1, c);
        if (out.size() >= 2) out.resize(out.size() - 2);
        return out;
    }

    // The body of f (given the arity) or, with arity -1, the prompt expression, listed.
    std::string generated(int arity, Cell e) {
        if (arity < 0) return listing(codeGen(NIL, 0, e));
        name(fn).arity = arity;
        return listing(codeGen(fn, arity, e));
    }

    // ------------------------------------------------ tree builders

    static Cell off(int k) { return mkOffset(k); }
    static Cell app(Cell f, std::initializer_list<Cell> args) {
        for (Cell a : args) f = ap(f, a);
        return f;
    }
    static List list(std::initializer_list<Cell> xs) {
        List out = NIL;
        for (auto it = xs.end(); it != xs.begin();) out = cons(*--it, out);
        return out;
    }
    static Cell let(std::initializer_list<Cell> values, Cell body) {
        List vs = list(values);
        return pair(TAG_LET, pair(vs, body));
    }
    static Cell cond(Cell c, Cell t, Cell e) {
        Cell branches = pair(t, e);
        return pair(TAG_IF, pair(c, branches));
    }
    static Cell fatbar(Cell first, Cell second) { return pair(TAG_FATBAR, pair(first, second)); }
    static Cell guarded(std::initializer_list<std::pair<Cell, Cell>> gs) {
        List out = NIL;
        for (auto it = gs.end(); it != gs.begin();) {
            --it;
            Cell p = pair(it->first, it->second);
            out = cons(p, out);
        }
        return pair(TAG_GUARDED, out);
    }
    static Cell kase(Cell scrutinee, std::initializer_list<std::pair<Cell, Cell>> alts) {
        List out = NIL;
        for (auto it = alts.end(); it != alts.begin();) {
            --it;
            Cell p = pair(it->first, it->second);
            out = cons(p, out);
        }
        return pair(TAG_CASE, pair(scrutinee, out));
    }
    static Cell oneCase(int tag, Cell scrutinee, Cell discr, Cell body) {
        Cell alt = pair(discr, body);
        return pair(tag, pair(scrutinee, alt));
    }
    static Cell integer(int tag, std::initializer_list<Cell> digits) { return pair(tag, list(digits)); }

    static std::string text(Cell n) { return textToStr(name(n).text); }
};

// ---------------------------------------------------------------- building

// The prompt expression is built, never evaluated, and returns its graph.
TEST_F(CodeGen, BuildForms) {
    Ext a = mkExt(findText("a"));
    Ext b = mkExt(findText("b"));
    Name r = function("r", 0);
    struct Case {
        const char* what;
        std::function<Cell()> tree;
        std::string code;
    };
    const std::vector<Case> cases = {
        {"string", [] { return pair(TAG_STRING, findText("ab")); }, "OP_STRING \"ab\"; OP_RETURN"},
        {"small Int", [] { return mkInt(7); }, "OP_INT 7; OP_RETURN"},
        {"boxed Int", [] { return mkInt(model::maxInt); }, "OP_INT " + std::to_string(model::maxInt) + "; OP_RETURN"},
        {"Float", [] { return mkFloat(1.5); }, "OP_FLOAT 1.5; OP_RETURN"},
        {"character", [] { return mkChar('a'); }, "OP_CHAR 97; OP_RETURN"},
        {"tuple constructor", [] { return mkTuple(2); }, "OP_CELL (,); OP_RETURN"},
        {"name", [&] { return g; }, "OP_CELL g; OP_RETURN"},
        {"Integer zero", [] { return SPEC_BIG_ZERO; }, "OP_CELL SPEC_BIG_ZERO; OP_RETURN"},
        // Digits least significant first, rebuilt from the most significant one.
        {"Integer", [] { return integer(TAG_BIG_NEGATIVE, {mkInt(1), mkInt(2)}); },
         "OP_CELL NIL; OP_CELL 2; OP_MAKE_APPLICATION 1; OP_CELL 1; OP_MAKE_APPLICATION 1; "
         "OP_CELL TAG_BIG_NEGATIVE; OP_MAKE_APPLICATION 1; OP_RETURN"},
        {"empty record", [] { return nameNoRec; },
         "OP_CELL NIL; OP_CELL TAG_RECORD; OP_MAKE_APPLICATION 1; OP_RETURN"},
        {"record row", [&] { return app(a, {mkInt(0), mkInt(1), app(b, {mkInt(0), mkInt(2), nameNoRec})}); },
         "OP_CELL NIL; OP_INT 2; OP_MAKE_APPLICATION 1; OP_INT 1; OP_MAKE_APPLICATION 1; "
         "OP_CELL TAG_RECORD; OP_MAKE_APPLICATION 1; OP_RETURN"},
        {"row ending in a variable", [&] { return app(a, {mkInt(0), mkInt(1), r}); },
         "OP_CELL r; OP_INT 1; OP_INT 0; OP_CELL _recExt; OP_MAKE_APPLICATION 3; OP_RETURN"},
        {"application", [&] { return app(g, {app(h, {mkInt(1)}), mkInt(2)}); },
         "OP_INT 2; OP_INT 1; OP_CELL h; OP_MAKE_APPLICATION 1; OP_CELL g; OP_MAKE_APPLICATION 2; OP_RETURN"},
        {"list literal", [] { return app(nameCons, {mkInt(1), app(nameCons, {mkInt(2), nameNil})}); },
         "OP_CELL []; OP_INT 2; OP_CELL :; OP_MAKE_APPLICATION 2; OP_INT 1; OP_CELL :; OP_MAKE_APPLICATION 2; "
         "OP_RETURN"},
        {"conditional", [&] { return cond(g, h, r); },
         "OP_CELL r; OP_CELL h; OP_CELL g; OP_CELL _IF; OP_MAKE_APPLICATION 3; OP_RETURN"},
        {"choice", [&] { return fatbar(g, h); }, "OP_CELL h; OP_CELL g; OP_CELL _FATBAR; OP_MAKE_APPLICATION 2; OP_RETURN"},
        {"guards", [&] { return guarded({{g, mkInt(1)}, {h, mkInt(2)}}); },
         "OP_CELL _FAIL; OP_INT 2; OP_CELL h; OP_CELL _IF; OP_MAKE_APPLICATION 3; "
         "OP_INT 1; OP_CELL g; OP_CELL _IF; OP_MAKE_APPLICATION 3; OP_RETURN"},
        // Each binding sees the whole group; the body is followed by the slide.
        {"local group", [&] { return let({app(h, {off(2)}), mkInt(1)}, off(1)); },
         "OP_ALLOCATE 2; OP_LOAD 2; OP_CELL h; OP_UPDATE_WITH_APPLICATION 1; OP_INT 1; OP_UPDATE 2; "
         "OP_LOAD 1; OP_SLIDE 2; OP_RETURN"},
    };
    for (const Case& c : cases) EXPECT_EQ(generated(-1, c.tree()), c.code) << c.what;
}

TEST_F(CodeGen, IntegerLiteralKeepsItsDigits) {
    Cell n = integer(TAG_BIG_POSITIVE, {mkInt(3), mkInt(4), mkInt(5)});
    generated(-1, n);
    EXPECT_EQ(intOf(fst(snd(n))), 3);
    EXPECT_EQ(intOf(fst(snd(snd(n)))), 4);
    EXPECT_EQ(length(snd(n)), 3);
}

// A long list literal walks its spine in a loop: here the native stack is limited to a small
// part of what one frame per element would take.
TEST_F(CodeGen, LongListLiteralTakesNoFramePerElement) {
    // The small store holds about 4600 elements of six words each.
    const int n = KOLU_SMALL_MODEL ? 3000 : 10000;
    ConsGCScope scanning(1);   // both terms are held in locals while the other is built
    Cell e = nameNil;
    {
        BulkAllocation bulk;
        for (int i = n; i >= 1; i--) e = app(nameCons, {mkInt(i), e});
    }
    // Other nesting as deep is refused as an ordinary error instead.
    Cell nested = mkInt(0);
    {
        BulkAllocation bulk;
        for (int i = 0; i < n; i++) nested = ap(h, nested);
    }
    char here;
    char* savedLimit = nativeStackLimit;
    nativeStackLimit = &here - 64 * 1024;
    int at = codeGen(NIL, 0, e);
    std::string shown = errorFrom([&] { codeGen(NIL, 0, nested); });
    nativeStackLimit = savedLimit;
    std::string code = disassemble(at);
    EXPECT_EQ(code.substr(0, 13), "OP_CELL []\nOP");
    EXPECT_NE(code.find("OP_INT 1\nOP_CELL :\nOP_MAKE_APPLICATION 2\nOP_RETURN\n"), std::string::npos);
    EXPECT_EQ(codeMark - at, 2 + 6 * n + 1);
    EXPECT_NE(shown.find("Control stack overflow"), std::string::npos) << shown;
}

// ---------------------------------------------------------------- making

// Bodies of f; offsets name the parameters, the first at the highest.
TEST_F(CodeGen, MakeForms) {
    Ext a = mkExt(findText("a"));
    Cell adder = pair(TAG_ADDPAT, 1);
    struct Case {
        const char* what;
        int arity;
        std::function<Cell()> tree;
        std::string code;
    };
    const std::vector<Case> cases = {
        {"constant", 0, [&] { return app(h, {mkInt(1)}); }, "OP_INT 1; OP_CELL h; OP_MAKE_APPLICATION 1; OP_RETURN"},
        {"variable", 1, [] { return off(1); }, "OP_LOAD 1; OP_UPDATE_ROOT"},
        {"f x y = g y x", 2, [&] { return app(g, {off(1), off(2)}); },
         "OP_LOAD 2; OP_LOAD 1; OP_CELL g; OP_MAKE_APPLICATION 1; OP_UPDATE_ROOT_WITH_APPLICATION"},
        // Root reuse: the node f x of the redex is the function part of the new call.
        {"f x y = f x (h y)", 2, [&] { return app(fn, {off(2), app(h, {off(1)})}); },
         "OP_LOAD 1; OP_CELL h; OP_MAKE_APPLICATION 1; OP_ROOT 1; OP_UPDATE_ROOT_WITH_APPLICATION"},
        {"f x = f x", 1, [&] { return app(fn, {off(1)}); }, "OP_ROOT 0; OP_UPDATE_ROOT"},
        {"f x y = f y x", 2, [&] { return app(fn, {off(1), off(2)}); },
         "OP_LOAD 2; OP_LOAD 1; OP_CELL f; OP_MAKE_APPLICATION 1; OP_UPDATE_ROOT_WITH_APPLICATION"},
        {"x && y", 2, [] { return app(nameAnd, {off(2), off(1)}); },
         "OP_LOAD_AND_EVAL 2; OP_TEST True L1; OP_LOAD 1; OP_UPDATE_ROOT; L1:; OP_CELL False; OP_UPDATE_ROOT"},
        {"x || y", 2, [] { return app(nameOr, {off(2), off(1)}); },
         "OP_LOAD_AND_EVAL 2; OP_TEST True L1; OP_CELL True; OP_UPDATE_ROOT; L1:; OP_LOAD 1; OP_UPDATE_ROOT"},
        {"section (&&) x", 1, [] { return app(nameAnd, {off(1)}); },
         "OP_LOAD 1; OP_CELL &&; OP_UPDATE_ROOT_WITH_APPLICATION"},
        // A tail let needs no slide; one in a condition slides its cells away.
        {"tail let", 1, [&] { return let({app(h, {off(1)})}, off(2)); },
         "OP_ALLOCATE 1; OP_LOAD 1; OP_CELL h; OP_UPDATE_WITH_APPLICATION 2; OP_LOAD 2; OP_UPDATE_ROOT"},
        {"let in a condition", 1, [] { return cond(let({off(1)}, off(2)), mkInt(1), mkInt(2)); },
         "OP_ALLOCATE 1; OP_LOAD 1; OP_UPDATE 2; OP_LOAD 2; OP_SLIDE 1; OP_EVAL; OP_TEST True L1; "
         "OP_INT 1; OP_UPDATE_ROOT; L1:; OP_INT 2; OP_UPDATE_ROOT"},
        {"recursive group", 1, [&] { return let({app(h, {off(3)}), app(h, {off(2)})}, off(2)); },
         "OP_ALLOCATE 2; OP_LOAD 3; OP_CELL h; OP_UPDATE_WITH_APPLICATION 2; OP_LOAD 2; OP_CELL h; "
         "OP_UPDATE_WITH_APPLICATION 3; OP_LOAD 2; OP_UPDATE_ROOT"},
        // (:) binds offsets 2 (its last field, the tail) and 3 (the head), in slots 2 and 3.
        {"case", 1, [] { return kase(off(1), {{nameNil, mkInt(0)}, {nameCons, off(3)}}); },
         "OP_LOAD_AND_EVAL 1; OP_TEST [] L1; OP_INT 0; OP_UPDATE_ROOT; L1:; OP_TEST : FAIL; "
         "OP_LOAD 3; OP_UPDATE_ROOT"},
        {"case of a sole constructor", 1, [&] { return kase(off(1), {{pairCon, off(2)}}); },
         "OP_LOAD_AND_EVAL 1; OP_LOAD 2; OP_UPDATE_ROOT"},
        {"case of a tuple", 1, [] { return kase(off(1), {{mkTuple(3), off(4)}}); },
         "OP_LOAD_AND_EVAL 1; OP_LOAD 4; OP_UPDATE_ROOT"},
        {"guards ending in True", 1, [] { return guarded({{off(1), mkInt(1)}, {nameTrue, mkInt(2)}}); },
         "OP_LOAD_AND_EVAL 1; OP_TEST True L1; OP_INT 1; OP_UPDATE_ROOT; L1:; OP_INT 2; OP_UPDATE_ROOT"},
        {"guards that can all fail", 1, [] { return guarded({{off(1), mkInt(1)}}); },
         "OP_LOAD_AND_EVAL 1; OP_TEST True FAIL; OP_INT 1; OP_UPDATE_ROOT"},
        // The failed branch may have left fields: the stack is cut back before the other.
        {"choice", 1, [] { return fatbar(kase(off(1), {{nameJust, off(2)}}), mkInt(0)); },
         "OP_LOAD_AND_EVAL 1; OP_TEST Just L1; OP_LOAD 2; OP_UPDATE_ROOT; L1:; OP_SET_STACK 1; "
         "OP_INT 0; OP_UPDATE_ROOT"},
        {"numeric literal", 1,
         [&] { return fatbar(oneCase(TAG_NUMERIC_CASE, off(1), app(nameFromInt, {dict, mkInt(0)}), mkInt(1)), mkInt(2)); },
         "OP_LOAD 1; OP_INT 0; OP_CELL dNum; OP_CELL primPmInt; OP_MAKE_APPLICATION 3; OP_EVAL; "
         "OP_TEST True L1; OP_INT 1; OP_UPDATE_ROOT; L1:; OP_SET_STACK 1; OP_INT 2; OP_UPDATE_ROOT"},
        {"n+k", 1, [&] { return oneCase(TAG_NUMERIC_CASE, off(1), ap(adder, dict), off(2)); },
         "OP_LOAD 1; OP_INT 1; OP_CELL dNum; OP_CELL primPmNpk; OP_MAKE_APPLICATION 3; OP_EVAL; "
         "OP_TEST Just FAIL; OP_LOAD 2; OP_UPDATE_ROOT"},
        // The field's value is offset 3, the rest of the record offset 2; nothing is tested.
        {"record case", 1, [&] { return oneCase(TAG_RECORD_CASE, off(1), ap(a, mkInt(0)), off(3)); },
         "OP_LOAD 1; OP_INT 0; OP_CELL _recBrk; OP_MAKE_APPLICATION 2; OP_EVAL; OP_LOAD 3; OP_UPDATE_ROOT"},
        {"empty record", 0, [] { return nameNoRec; },
         "OP_CELL NIL; OP_CELL TAG_RECORD; OP_MAKE_APPLICATION 1; OP_RETURN"},
    };
    for (const Case& c : cases) EXPECT_EQ(generated(c.arity, c.tree()), c.code) << c.what;
}

// In f c x y = if (if c then x else y) then 1 else 2 both branches of the inner conditional
// reach one evaluation after their join: it must not merge into the else branch's load.
TEST_F(CodeGen, EvaluationAfterAJoinServesBothPaths) {
    Cell inner = cond(off(3), off(2), off(1));
    EXPECT_EQ(generated(3, cond(inner, mkInt(1), mkInt(2))),
              "OP_LOAD_AND_EVAL 3; OP_TEST True L1; OP_LOAD 2; OP_GOTO L2; L1:; OP_LOAD 1; L2:; OP_EVAL; "
              "OP_TEST True L3; OP_INT 1; OP_UPDATE_ROOT; L3:; OP_INT 2; OP_UPDATE_ROOT");
}

// Alternatives, guards and choices in a branch of a conditional all join at the root update.
TEST_F(CodeGen, NestedChoicesShareTheContinuation) {
    Cell choice = fatbar(kase(off(1), {{nothing, mkInt(0)}, {nameJust, off(3)}}), mkInt(9));
    Cell guards = guarded({{off(1), mkInt(1)}, {nameTrue, mkInt(2)}});
    Cell body = cond(off(2), choice, guards);
    EXPECT_EQ(generated(2, body),
              "OP_LOAD_AND_EVAL 2; OP_TEST True L3; OP_LOAD_AND_EVAL 1; OP_TEST Nothing L1; OP_INT 0; "
              "OP_UPDATE_ROOT; L1:; OP_TEST Just L2; OP_LOAD 3; OP_UPDATE_ROOT; L2:; OP_SET_STACK 2; OP_INT 9; "
              "OP_UPDATE_ROOT; L3:; OP_LOAD_AND_EVAL 1; OP_TEST True L4; OP_INT 1; OP_UPDATE_ROOT; L4:; "
              "OP_INT 2; OP_UPDATE_ROOT");
}

// ---------------------------------------------------------------- limits and faults

TEST_F(CodeGen, Errors) {
    struct Case {
        const char* what;
        int arity;
        std::function<Cell()> tree;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"a form make does not take", 1, [] { return pair(TAG_LAMBDA, NIL); }, "INTERNAL ERROR: make"},
        {"a case where only graphs are built", -1, [] { return let({kase(off(1), {{nameNil, mkInt(0)}})}, off(1)); },
         "INTERNAL ERROR: build"},
        // Offsets past the range are refused, never written past the slot table.
        {"too many offsets", 1, [] {
             BulkAllocation bulk;
             List values = NIL;
             for (int i = 0; i < 1100; i++) values = cons(mkInt(i), values);
             return pair(TAG_LET, pair(values, off(1)));
         }, "Compiled code too complex"},
        {"too many labels", 1, [] {
             List gs = NIL;
             for (int i = 0; i < 120; i++) {
                 Cell guard = pair(off(1), mkInt(i));
                 gs = cons(guard, gs);
             }
             return pair(TAG_GUARDED, gs);
         }, "Compiled code too complex"},
    };
    for (const Case& c : cases) {
        Cell tree = c.tree();
        std::string shown = errorFrom([&] { generated(c.arity, tree); });
        EXPECT_NE(shown.find(c.message), std::string::npos) << c.what << ": " << shown;
        machine(CTRL_RESET);   // the sequence the error left open is closed, as after a command
    }
    // The next sequence assembles normally.
    EXPECT_EQ(generated(1, off(1)), "OP_LOAD 1; OP_UPDATE_ROOT");
}

#ifndef NDEBUG
// The generator's invariants hold by assertion; each of these breaks one.
TEST_F(CodeGen, InvariantsAreAsserted) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Offset 2 had a slot in the sequence before, but not in this one.
    generated(1, let({mkInt(1)}, off(2)));
    EXPECT_DEATH(generated(1, off(2)), "slotSetIn");
    EXPECT_DEATH(generated(0, nameInd), "nameInd");
    // A case form whose fields would stay below a value that code goes on with.
    EXPECT_DEATH(generated(1, cond(kase(off(1), {{nameJust, off(2)}}), mkInt(1), mkInt(2))), "endsSequence");
}
#endif

// ---------------------------------------------------------------- constructors and records

TEST_F(CodeGen, ConstructorWrappers) {
    struct Case {
        int arity;
        std::vector<int> strict;
        std::string code;   // "" when the constructor stands for itself
    };
    const std::vector<Case> cases = {
        {3, {2}, "OP_CELL C; OP_MAKE_APPLICATION 1; OP_STRICT_APPLICATION; OP_UPDATE_ROOT_WITH_APPLICATION"},
        {3, {3}, "OP_CELL C; OP_MAKE_APPLICATION 2; OP_STRICT_APPLICATION; OP_UPDATE_ROOT"},
        {2, {1, 2}, "OP_CELL C; OP_STRICT_APPLICATION; OP_STRICT_APPLICATION; OP_UPDATE_ROOT"},
        {2, {}, ""},
        {0, {}, ""},
    };
    for (const Case& c : cases) {
        Name con = addPrimCfun(findText("C"), c.arity, 1, NIL);
        List strict = NIL;
        for (auto it = c.strict.rbegin(); it != c.strict.rend(); ++it) strict = cons(mkInt(*it), strict);
        implementCfun(con, strict);
        std::string what = "arity " + std::to_string(c.arity) + ", " + std::to_string(c.strict.size()) + " strict";
        if (c.code.empty()) {
            EXPECT_EQ(name(con).defn, con) << what;
            continue;
        }
        Cell defn = name(con).defn;
        ASSERT_TRUE(isPair(defn)) << what;
        EXPECT_EQ(fst(defn), strict) << what;
        Name wrapper = snd(defn);
        ASSERT_TRUE(isName(wrapper)) << what;
        EXPECT_EQ(name(wrapper).arity, c.arity) << what;
        EXPECT_EQ(listing(name(wrapper).code), c.code) << what;
    }
}

TEST_F(CodeGen, RecordShowAndEqualityConstants) {
    Name insert = function("insertField", 3);
    Name showRow = function("showRecRow", 2);
    Text label = findText("lab");
    Name shw = implementRecShw(label);
    EXPECT_EQ(name(shw).arity, 0);
    EXPECT_EQ(name(shw).number, NUMBER_DICTIONARY);
    EXPECT_EQ(listing(name(shw).code), "OP_STRING \"lab\"; OP_CELL _recShw; OP_MAKE_APPLICATION 1; OP_RETURN");
    EXPECT_EQ(nameInsFld, insert);
    EXPECT_EQ(nameShowRecRow, showRow);

    // Without the prelude's helper its global is NIL.
    Name eq = implementRecEq(label);
    EXPECT_EQ(listing(name(eq).code), "OP_STRING \"lab\"; OP_CELL _recEq; OP_MAKE_APPLICATION 1; OP_RETURN");
    EXPECT_EQ(nameEqRecRow, NIL);
    EXPECT_NE(eq, shw);
}

}  // namespace
