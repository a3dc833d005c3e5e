// Tests of the evaluator on hand-assembled code: every instruction, reduction and sharing, string
// literals, failures and their catch, and deep recursion on the native stack.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/textwin.h"
#include "platform/machine.h"
#include "runtime/codeStore.h"
#include "runtime/machine.h"
#include "runtime/nativeStack.h"
#include "runtime/primitives.h"
#include "runtime/text.h"
#include "tests/unit/tablesSupport.h"
#include "toplevel/broadcast.h"
#include "toplevel/machdep.h"
#include "toplevel/options.h"
#include "typecheck/wellKnown.h"

namespace {

// ---------------------------------------------------------------- test routines
// Small primitive routines on Ints; each evaluates its arguments itself, as real ones do.

// The value of the k-th argument of frame b, evaluated.
Int intArg(int b, int k) {
    eval(primArg(b, k));
    return whnfInt;
}

void primSub(int b) {
    Int x = intArg(b, 2);
    Int y = intArg(b, 1);
    updateRoot(b, mkInt(static_cast<Int>(x - y)));
}

void primAdd(int b) {
    Int x = intArg(b, 2);
    Int y = intArg(b, 1);
    updateRoot(b, mkInt(static_cast<Int>(x + y)));
}

void primInc(int b) { updateRoot(b, mkInt(static_cast<Int>(intArg(b, 1) + 1))); }

void primRaise(int) { errorReport(0, "raised by a routine"); }

// An arity-0 routine pushes its value.
void primSeven() { push(mkInt(7)); }
void primSevenAt(int) { primSeven(); }

// ---------------------------------------------------------------- fixture

class Machine : public TablesTest {
protected:
    int savedFailOnError = 0;
    int savedConsGC = 0;
    void (*savedStop)() = nullptr;

    void SetUp() override {
        TablesTest::SetUp();
        setNativeStackLimit();
        savedFailOnError = failOnError;
        failOnError = 0;
        savedConsGC = consGC;
        consGC = 0;   // as during a real evaluation: the native stack holds no roots
        savedStop = consoleStopCommand;
        numReductions = 0;
        consoleText();
    }
    void TearDown() override {
        consoleStopCommand = savedStop;
        consGC = savedConsGC;
        failOnError = savedFailOnError;
        machine(CTRL_RESET);
        TablesTest::TearDown();
    }

    // A new name of that arity whose code is what emit assembles.
    static Name function(const char* text, int arity, const std::function<void()>& emit) {
        Name n = newName(findText(text));
        name(n).arity = arity;
        giveCode(n, emit);
        return n;
    }

    // Assembles n's code (which may refer to n itself).
    static void giveCode(Name n, const std::function<void()>& emit) {
        beginCode();
        name(n).code = codeStart;
        emit();
        fixAddrs();
    }

    static Name primitive(const char* text, int arity, PrimitiveFn routine) {
        Name n = newName(findText(text));
        name(n).arity = arity;
        name(n).primitive = routine;
        return n;
    }

    // The Int that e evaluates to, and the reductions that took.
    static Int evalInt(Cell e) {
        push(e);
        eval(top());
        EXPECT_TRUE(isInt(whnfHead)) << describe(whnfHead);
        sp -= whnfArgs + 1;
        return whnfInt;
    }

    // Evaluates the string literal or list on top of the stack to its characters, taking it off.
    static std::string evalString() {
        std::string s;
        for (;;) {
            eval(top());
            if (whnfHead == nameNil) break;
            EXPECT_EQ(whnfHead, nameCons);
            EXPECT_EQ(whnfArgs, 2);
            Cell rest = stackAt(sp - 1);
            eval(top());
            EXPECT_TRUE(isChar(whnfHead));
            s += static_cast<char>(charOf(whnfHead));
            sp -= 2;
            top() = rest;
        }
        drop();
        return s;
    }

public:
    // A short text for a cell: numbers, characters, names, literals and applications. The
    // collector removes indirections from what it marks, so where one may have run since they
    // were made, a test looks at the values alone (shown false).
    static std::string describe(Cell c, bool shown = true) {
        if (!shown)
            while (isPair(c) && fst(c) == TAG_INDIRECT) c = snd(c);
        if (c == NIL) return "NIL";
        if (isSmallInt(c)) return std::to_string(intOf(c));
        if (isChar(c)) return std::string("'") + static_cast<char>(charOf(c)) + "'";
        if (isName(c)) return textToStr(name(c).text);
        if (!isPair(c)) return "#" + std::to_string(c);
        switch (whatIs(c)) {
        case TAG_INDIRECT: return "->" + describe(snd(c), shown);
        case TAG_INT: return std::to_string(intOf(c));
        case TAG_FLOAT: return std::to_string(floatOf(c));
        case TAG_STRING: return std::string("\"") + textToStr(static_cast<Text>(snd(c))) + "\"";
        case WHAT_APPLICATION: return "(" + describe(fst(c), shown) + " " + describe(snd(c), shown) + ")";
        default: return "tag" + std::to_string(fst(c));
        }
    }
};

// ---------------------------------------------------------------- instructions

// One instruction test: code run on the frame of F 10 20 (slot 0 the root, slot 1 the last
// argument 20, slot 2 the first 10); the cells pushed above the frame and the root afterwards.
struct InstrCase {
    const char* what;
    std::function<void(Name f)> emit;
    std::string pushed;   // the cells above slot 2, bottom first, "; " between them
    std::string root;     // the root once the code has run
    bool valuesOnly = false;   // the code allocates after making an indirection
};

class Instructions : public Machine {
protected:
    // Runs emit's code on a fresh frame; the cells pushed and the root's text.
    std::pair<std::string, std::string> runOnFrame(Name f, const std::function<void(Name)>& emit, bool shown) {
        beginCode();
        int start = codeStart;
        emit(f);
        fixAddrs();
        sp = -1;
        Cell partial = ap(f, mkInt(10));
        push(partial);
        top() = ap(top(), mkInt(20));
        push(mkInt(20));
        push(mkInt(10));
        runCode(start, 0);
        std::string pushed;
        for (int i = 3; i <= sp; i++) pushed += (i > 3 ? "; " : "") + describe(stackAt(i), shown);
        return {pushed, describe(stackAt(0), shown)};
    }
};

TEST_F(Instructions, EachOpcodeHasItsEffect) {
    Name g = primitive("g", 2, primSub);
    Text ab = findText("ab");
    const InstrCase cases[] = {
        {"LOAD", [](Name) { emitInstrInt(OP_LOAD, 2); emitInstrInt(OP_LOAD, 1); emitInstr0(OP_RETURN); }, "10; 20", "((F 10) 20)"},
        {"CELL", [](Name) { emitInstrCell(OP_CELL, nameNil); emitInstr0(OP_RETURN); }, "[]", "((F 10) 20)"},
        {"CHAR modulo 256", [](Name) { emitInstrInt(OP_CHAR, 'a' + 256); emitInstr0(OP_RETURN); }, "'a'", "((F 10) 20)"},
        {"INT small and boxed",
         [](Name) { emitInstrInt(OP_INT, -5); emitInstrInt(OP_INT, model::maxInt); emitInstr0(OP_RETURN); },
         "-5; " + std::to_string(model::maxInt), "((F 10) 20)"},
        {"FLOAT", [](Name) { emitInstrFloat(OP_FLOAT, 1.5f); emitInstr0(OP_RETURN); }, std::to_string(1.5f), "((F 10) 20)"},
        {"STRING", [ab](Name) { emitInstrText(OP_STRING, ab); emitInstr0(OP_RETURN); }, "\"ab\"", "((F 10) 20)"},
        {"MAKE_APPLICATION of two",
         [](Name f) { emitInstrInt(OP_LOAD, 1); emitInstrInt(OP_LOAD, 2); emitInstrCell(OP_CELL, f);
                      emitInstrInt(OP_MAKE_APPLICATION, 2); emitInstr0(OP_RETURN); },
         "((F 10) 20)", "((F 10) 20)"},
        {"UPDATE a local",
         [](Name) { emitInstrInt(OP_ALLOCATE, 1); emitInstrInt(OP_INT, 5); emitInstrInt(OP_UPDATE, 3); emitInstr0(OP_RETURN); },
         "->5", "((F 10) 20)"},
        {"UPDATE_WITH_APPLICATION a local",
         [](Name f) { emitInstrInt(OP_ALLOCATE, 1); emitInstrInt(OP_LOAD, 1); emitInstrCell(OP_CELL, f);
                      emitInstrInt(OP_UPDATE_WITH_APPLICATION, 3); emitInstr0(OP_RETURN); },
         "(F 20)", "((F 10) 20)"},
        {"EVAL leaves the arguments",
         [](Name f) { emitInstrInt(OP_LOAD, 1); emitInstrCell(OP_CELL, f); emitInstrInt(OP_MAKE_APPLICATION, 1);
                      emitInstr0(OP_EVAL); emitInstr0(OP_RETURN); },
         "20", "((F 10) 20)"},
        {"TEST that matches falls through",
         [](Name) { Label l = newLabel(LABEL_FALL_THROUGH); emitInstrInt(OP_LOAD_AND_EVAL, 2);
                    emitInstrCellLabel(OP_TEST, mkInt(10), l); emitInstrInt(OP_INT, 1); emitInstr0(OP_RETURN);
                    placeLabel(l); emitInstrInt(OP_INT, 2); emitInstr0(OP_RETURN); },
         "1", "((F 10) 20)"},
        {"TEST that fails jumps",
         [](Name) { Label l = newLabel(LABEL_FALL_THROUGH); emitInstrInt(OP_LOAD_AND_EVAL, 1);
                    emitInstrCellLabel(OP_TEST, mkInt(10), l); emitInstrInt(OP_INT, 1); emitInstr0(OP_RETURN);
                    placeLabel(l); emitInstrInt(OP_INT, 2); emitInstr0(OP_RETURN); },
         "2", "((F 10) 20)"},
        {"GOTO",
         [](Name) { Label l = newLabel(LABEL_FALL_THROUGH); emitInstrLabel(OP_GOTO, l); emitInstrInt(OP_INT, 1);
                    placeLabel(l); emitInstrInt(OP_INT, 2); emitInstr0(OP_RETURN); },
         "2", "((F 10) 20)"},
        {"SET_STACK",
         [](Name) { emitInstrInt(OP_INT, 1); emitInstrInt(OP_INT, 2); emitInstrInt(OP_SET_STACK, 3); emitInstr0(OP_RETURN); },
         "1", "((F 10) 20)"},
        {"SLIDE",
         [](Name) { emitInstrInt(OP_INT, 1); emitInstrInt(OP_INT, 2); emitInstrInt(OP_INT, 3); emitInstrInt(OP_SLIDE, 2);
                    emitInstr0(OP_RETURN); },
         "3", "((F 10) 20)"},
        {"STRICT_APPLICATION evaluates the argument",
         [g](Name f) { emitInstrInt(OP_LOAD, 1); emitInstrInt(OP_LOAD, 2); emitInstrCell(OP_CELL, g);
                       emitInstrInt(OP_MAKE_APPLICATION, 2); emitInstrCell(OP_CELL, f);
                       emitInstr0(OP_STRICT_APPLICATION); emitInstr0(OP_RETURN); },
         "(F -10)", "((F 10) 20)", true},
        {"LOAD_AND_EVAL pushes nothing",
         [](Name) { emitInstrInt(OP_LOAD_AND_EVAL, 2); emitInstr0(OP_RETURN); }, "", "((F 10) 20)"},
        {"UPDATE_ROOT_WITH_APPLICATION",
         [](Name f) { emitInstrInt(OP_LOAD, 2); emitInstrCell(OP_CELL, f); emitInstr0(OP_UPDATE_ROOT_WITH_APPLICATION); },
         "10; F", "(F 10)"},
        {"UPDATE_ROOT",
         [](Name) { emitInstrInt(OP_INT, 4); emitInstr0(OP_UPDATE_ROOT); }, "4", "->4"},
        {"ALLOCATE",
         [](Name) { emitInstrInt(OP_ALLOCATE, 2); emitInstr0(OP_RETURN); }, "(NIL NIL); (NIL NIL)", "((F 10) 20)"},
    };
    for (const InstrCase& c : cases) {
        SCOPED_TRACE(c.what);
        Name f = newName(findText("F"));
        name(f).arity = 5;   // never reduced here
        auto [pushed, root] = runOnFrame(f, c.emit, !c.valuesOnly);
        EXPECT_EQ(pushed, c.pushed);
        EXPECT_EQ(root, c.root);
    }
}

// OP_ROOT walks the spine of the redex from its root, through indirections at every step.
TEST_F(Instructions, RootReachesTheSameNodeThroughIndirections) {
    Name f = newName(findText("F"));
    name(f).arity = 5;
    for (int n = 0; n <= 2; n++) {
        SCOPED_TRACE(n);
        beginCode();
        int start = codeStart;
        emitInstrInt(OP_ROOT, n);
        emitInstr0(OP_RETURN);
        fixAddrs();
        // Slot 0: an indirection to the root ((F 10) 20), whose function part is an
        // indirection to an indirection to (F 10), whose function part is an indirection to F.
        BulkAllocation bulk;   // no collection removes them meanwhile
        sp = -1;
        push(pair(TAG_INDIRECT, f));
        top() = pair(top(), mkInt(10));
        top() = pair(TAG_INDIRECT, top());
        top() = pair(TAG_INDIRECT, top());
        top() = pair(top(), mkInt(20));
        top() = pair(TAG_INDIRECT, top());
        push(mkInt(20));
        push(mkInt(10));
        runCode(start, 0);
        const char* expected[] = {"(->->(->F 10) 20)", "(->F 10)", "F"};
        EXPECT_EQ(describe(top()), expected[n]);
    }
}

TEST_F(Instructions, AnOpcodeBeyondTheSetIsAnInternalError) {
    int start = getMem(1);
    codeStore[start] = static_cast<CodeWord>(lastOpcode + 1);
    sp = -1;
    push(NIL);
    std::string shown = errorFrom([&] { runCode(start, 0); });
    EXPECT_TRUE(contains(shown, "INTERNAL ERROR: illegal instruction")) << shown;
}

TEST_F(Instructions, AllocateBeyondTheStackIsAnOverflow) {
    beginCode();
    int start = codeStart;
    emitInstrInt(OP_ALLOCATE, 10);
    emitInstr0(OP_RETURN);
    fixAddrs();
    sp = model::stackSize - 10;   // one cell short of room for ten
    stackAt(0) = NIL;
    std::string shown = errorFrom([&] { runCode(start, 0); });
    EXPECT_TRUE(contains(shown, "Control stack overflow")) << shown;
    sp = model::stackSize - 11;
    runCode(start, 0);
    EXPECT_EQ(sp, model::stackSize - 1);
    sp = -1;
}

// ---------------------------------------------------------------- reduction

TEST_F(Machine, ArgumentsReachTheCodeLastFirst) {
    Name sub = primitive("sub", 2, primSub);
    Name subCode = function("subCode", 2, [&] {
        emitInstrInt(OP_LOAD, 1);
        emitInstrInt(OP_LOAD, 2);
        emitInstrCell(OP_CELL, sub);
        emitInstrInt(OP_MAKE_APPLICATION, 2);
        emitInstr0(OP_UPDATE_ROOT);
    });
    for (Name f : {sub, subCode}) {
        Cell e = ap(f, mkInt(10));
        push(e);
        top() = ap(top(), mkInt(3));
        EXPECT_EQ(evalInt(pop()), 7) << describe(f);
    }
}

// A root overwritten by its result is shared: a second evaluation reduces nothing.
TEST_F(Machine, ResultsOverwriteTheRoot) {
    Name sub = primitive("sub", 2, primSub);
    push(ap(sub, mkInt(10)));
    top() = ap(top(), mkInt(3));
    EXPECT_EQ(evalInt(top()), 7);
    EXPECT_EQ(numReductions, 1u);
    EXPECT_EQ(evalInt(top()), 7);
    EXPECT_EQ(numReductions, 1u);
    EXPECT_EQ(describe(top()), "->7");
}

// A function whose result is a function takes the remaining arguments from the spine.
TEST_F(Machine, AnOverAppliedFunctionGoesOnWithTheRest) {
    Name sub = primitive("sub", 2, primSub);
    Name pick = function("pick", 1, [&] {
        emitInstrInt(OP_LOAD, 1);
        emitInstr0(OP_UPDATE_ROOT);
    });
    push(ap(pick, sub));
    top() = ap(top(), mkInt(10));
    top() = ap(top(), mkInt(3));
    EXPECT_EQ(evalInt(top()), 7);
    EXPECT_EQ(numReductions, 2u);
}

TEST_F(Machine, ConstantsAreComputedOnce) {
    Name sub = primitive("sub", 2, primSub);
    Name k = function("k", 0, [&] {
        emitInstrInt(OP_INT, 3);
        emitInstrInt(OP_INT, 10);
        emitInstrCell(OP_CELL, sub);
        emitInstrInt(OP_MAKE_APPLICATION, 2);
        emitInstr0(OP_RETURN);
    });
    Name seven = primitive("seven", 0, primSevenAt);
    // The constant's code and then its value's reduction; later uses reduce nothing.
    EXPECT_EQ(evalInt(k), 7);
    EXPECT_EQ(numReductions, 2u);
    EXPECT_EQ(evalInt(k), 7);
    push(ap(sub, k));
    top() = ap(top(), k);
    EXPECT_EQ(evalInt(top()), 0);
    EXPECT_EQ(numReductions, 3u);   // only sub's own reduction
    EXPECT_EQ(describe(name(k).defn, false), "7");
    // An arity-0 primitive pushes its value, which is cached the same way.
    numReductions = 0;
    EXPECT_EQ(evalInt(seven), 7);
    EXPECT_EQ(evalInt(seven), 7);
    EXPECT_EQ(numReductions, 1u);
    EXPECT_EQ(name(seven).defn, mkInt(7));
}

// A constant applied to arguments: its value becomes the function part of the innermost node.
TEST_F(Machine, AConstantFunctionTakesItsArguments) {
    Name sub = primitive("sub", 2, primSub);
    Name k = function("k", 0, [&] {
        emitInstrCell(OP_CELL, sub);
        emitInstr0(OP_RETURN);
    });
    push(ap(k, mkInt(10)));
    top() = ap(top(), mkInt(3));
    Cell inner = fst(top());
    EXPECT_EQ(evalInt(top()), 7);
    EXPECT_EQ(fst(inner), sub);
}

TEST_F(Machine, PartialApplicationsAndConstructorsAreNormalForms) {
    Name sub = primitive("sub", 2, primSub);
    struct Case {
        const char* what;
        Cell head;
        int args;
    };
    const Case cases[] = {
        {"a function short of an argument", sub, 1},
        {"a function with none", sub, 0},
        {"a constructor", nameCons, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sp = -1;
        push(c.head);
        for (int i = 1; i <= c.args; i++) top() = ap(top(), mkInt(i));
        int base = sp;
        eval(top());
        EXPECT_EQ(whnfHead, c.head);
        EXPECT_EQ(whnfArgs, c.args);
        EXPECT_EQ(sp, base + c.args);
        for (int i = 1; i <= c.args; i++) EXPECT_EQ(stackAt(sp - i + 1), mkInt(i)) << "the first argument on top";
        EXPECT_EQ(numReductions, 0u);
    }
}

// The spine is rebuilt without its indirections, and so are later walks.
TEST_F(Machine, EvalRemovesIndirectionsFromTheSpine) {
    push(pair(TAG_INDIRECT, nameCons));
    top() = ap(top(), mkInt(1));
    top() = pair(TAG_INDIRECT, top());
    top() = ap(top(), mkInt(2));
    eval(top());
    EXPECT_EQ(whnfHead, nameCons);
    EXPECT_EQ(describe(stackAt(0)), "((: 1) 2)");
}

TEST_F(Machine, NumbersSetTheirValues) {
    eval(mkInt(-3));
    EXPECT_EQ(whnfInt, -3);
    push(mkInt(model::minInt));
    eval(top());
    EXPECT_EQ(whnfInt, model::minInt);
    top() = mkFloat(2.25);
    push(pair(TAG_INDIRECT, top()));
    eval(top());
    EXPECT_EQ(whnfFloat, 2.25f);
    EXPECT_EQ(whnfArgs, 0);
}

TEST_F(Machine, UnwindTakesAGraphApartWithoutReducing) {
    Name sub = primitive("sub", 2, primSub);
    push(ap(sub, mkInt(10)));
    top() = ap(top(), mkInt(3));
    top() = pair(TAG_INDIRECT, top());
    unwind(top());
    EXPECT_EQ(whnfHead, sub);
    EXPECT_EQ(whnfArgs, 2);
    EXPECT_EQ(stackAt(sp), mkInt(10));
    EXPECT_EQ(stackAt(sp - 1), mkInt(3));
    EXPECT_EQ(numReductions, 0u);
    EXPECT_EQ(describe(stackAt(0)), "->((sub 10) 3)");
    sp = 0;
    top() = pair(TAG_INT, 12);
    unwind(top());
    EXPECT_EQ(whnfInt, 12);
    EXPECT_EQ(whnfArgs, 0);
}

// ---------------------------------------------------------------- string literals

TEST_F(Machine, StringLiteralsUnfoldOneCharacterAtATime) {
    struct Case {
        const char* stored;   // as the lexer keeps the literal
        std::string chars;
    };
    const Case cases[] = {
        {"ab", "ab"},
        {"", ""},
        {"a\\\\b", "a\\b"},
        {"\\\\\\\\", "\\\\"},
        {"\\0x", std::string("\0x", 2)},
        {"y\\", std::string("y\0", 2)},   // a backslash just before the terminator
        {"\\", std::string("\0", 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Text t = findText(c.stored);
        findText("QQQ-following-text");   // what a read past the terminator would find
        push(pair(TAG_STRING, static_cast<Cell>(t)));
        EXPECT_EQ(evalString(), c.chars);
    }
}

TEST_F(Machine, AStringLiteralIsExpandedInPlace) {
    push(pair(TAG_STRING, static_cast<Cell>(findText("ab"))));
    unwind(top());
    EXPECT_EQ(whnfHead, nameCons);
    EXPECT_EQ(whnfArgs, 2);
    EXPECT_EQ(stackAt(sp), mkChar('a'));
    EXPECT_EQ(describe(stackAt(sp - 1)), "\"b\"");
    EXPECT_EQ(fst(stackAt(0)), consChar('a'));
    push(pair(TAG_STRING, static_cast<Cell>(findText(""))));
    eval(top());
    EXPECT_EQ(whnfHead, nameNil);
    EXPECT_EQ(describe(top()), "->[]");
}

// ---------------------------------------------------------------- failures

TEST_F(Machine, FailuresReachTheInnermostCatch) {
    Name boom = function("boom", 1, [] { emitInstr0(OP_FAIL); });
    Name table = newName(findText("table"));   // a constant whose code is a constructor table
    name(table).code = getMem(3);
    codeStore[name(table).code] = OP_TABLE;
    codeStore[name(table).code + 1] = 1;
    codeStore[name(table).code + 2] = nameNil;
    Name empty = newName(findText("empty"));   // arity 1, no code: the shared failure
    name(empty).arity = 1;
    for (Name f : {boom, empty}) {
        push(ap(f, mkInt(1)));
        Cell root = top();
        top() = pair(TAG_INDIRECT, root);
        EXPECT_EQ(evalWithNoError(top()), root) << "indirections followed: " << describe(f);
        EXPECT_EQ(failedGraph, root);
        sp = -1;
    }
    EXPECT_EQ(evalWithNoError(table), table);
    sp = -1;
    EXPECT_EQ(evalWithNoError(mkInt(4)), NIL);
    EXPECT_EQ(whnfInt, 4);
}

TEST_F(Machine, ANestedCatchTakesTheInnerFailure) {
    Name boom = function("boom", 1, [] { emitInstr0(OP_FAIL); });
    // guard x: the failure of boom x is caught inside, and guard answers 1 instead.
    auto guard = [](int b) {
        Cell failed = evalWithNoError(primArg(b, 1));
        updateRoot(b, mkInt(failed == NIL ? 0 : 1));
    };
    Name g = primitive("guard", 1, guard);
    push(ap(boom, mkInt(5)));
    top() = ap(g, top());
    EXPECT_EQ(evalWithNoError(top()), NIL);
    EXPECT_EQ(whnfInt, 1);
}

TEST_F(Machine, WithoutACatchAFailureIsAnInternalError) {
    Name boom = function("boom", 1, [] { emitInstr0(OP_FAIL); });
    push(ap(boom, mkInt(5)));
    std::string shown = errorFrom([&] { eval(top()); });
    EXPECT_TRUE(contains(shown, "INTERNAL ERROR: uncaught eval error")) << shown;
}

// An error that leaves evalWithNoError for the command loop takes its catch with it.
TEST_F(Machine, TheCatchIsRestoredOnEveryWayOut) {
    Name boom = function("boom", 1, [] { emitInstr0(OP_FAIL); });
    Name raise = primitive("raise", 1, primRaise);
    push(ap(raise, mkInt(0)));
    std::string shown = errorFrom([&] { evalWithNoError(top()); });
    EXPECT_TRUE(contains(shown, "raised by a routine")) << shown;
    sp = -1;
    push(ap(boom, mkInt(5)));
    bool other = false;
    try {
        shown = errorFrom([&] { eval(top()); });
    } catch (...) {
        other = true;
    }
    EXPECT_FALSE(other) << "a failure escaped as something the command loop does not catch";
    EXPECT_TRUE(contains(shown, "INTERNAL ERROR: uncaught eval error")) << shown;
}

TEST_F(Machine, WithTerminateOnErrorAFailureEndsTheCommand) {
    failOnError = 1;
    Name boom = function("boom", 1, [] { emitInstr0(OP_FAIL); });
    push(ap(boom, mkInt(5)));
    std::string shown = errorFrom([&] { evalWithNoError(top()); });
    EXPECT_TRUE(contains(shown, "Program error")) << shown;
    EXPECT_FALSE(contains(shown, "INTERNAL")) << shown;
}

// A constant that is its own value loops for ever; the pump is reached, so Stop ends it.
TEST_F(Machine, StopEndsALoopThatReducesNothing) {
    Name loop = newName(findText("loop"));
    giveCode(loop, [&] {
        emitInstrCell(OP_CELL, loop);
        emitInstr0(OP_RETURN);
    });
    consoleStopCommand = [] { jumpToRecovery(); };
    consoleRequestStop();
    errorFrom([&] { eval(loop); });
    EXPECT_EQ(numReductions, 1u);
}

// ---------------------------------------------------------------- deep recursion

class DeepRecursion : public Machine {
protected:
    Name down = 0, selfish = 0;

    void SetUp() override {
        Machine::SetUp();
        Name sub = primitive("sub", 2, primSub);
        Name add = primitive("add", 2, primAdd);
        Name inc = primitive("inc", 1, primInc);
        // down n = if n == 0 then 0 else inc (down (n - 1)): a recursion that is not a tail call.
        down = newName(findText("down"));
        name(down).arity = 1;
        giveCode(down, [&] {
            Label notZero = newLabel(LABEL_FALL_THROUGH);
            emitInstrInt(OP_LOAD_AND_EVAL, 1);
            emitInstrCellLabel(OP_TEST, mkInt(0), notZero);
            emitInstrInt(OP_INT, 0);
            emitInstr0(OP_UPDATE_ROOT);
            placeLabel(notZero);
            emitInstrInt(OP_INT, 1);
            emitInstrInt(OP_LOAD, 1);
            emitInstrCell(OP_CELL, sub);
            emitInstrInt(OP_MAKE_APPLICATION, 2);
            emitInstrCell(OP_CELL, down);
            emitInstrInt(OP_MAKE_APPLICATION, 1);
            emitInstrCell(OP_CELL, inc);
            emitInstrInt(OP_MAKE_APPLICATION, 1);
            emitInstr0(OP_UPDATE_ROOT);
        });
        // selfish = selfish + 1: a constant that needs its own value.
        selfish = newName(findText("selfish"));
        giveCode(selfish, [&] {
            emitInstrInt(OP_INT, 1);
            emitInstrCell(OP_CELL, selfish);
            emitInstrCell(OP_CELL, add);
            emitInstrInt(OP_MAKE_APPLICATION, 2);
            emitInstr0(OP_RETURN);
        });
    }

    // Evaluates e from an empty stack and says how it ended: "value n" or the error shown.
    std::string outcome(const std::function<Cell()>& make) {
        sp = -1;
        consoleText();
        try {
            Cell e = make();
            return "value " + std::to_string(evalInt(e));
        } catch (const RecoveryJump&) {
            return consoleText();
        }
    }

    Cell downFrom(int n) { return ap(down, mkInt(static_cast<Int>(n))); }

    // A million levels, or as many as an Int counts in the small model: far past either stack.
    static constexpr int deepest = model::maxInt < 1000000 ? model::maxInt : 1000000;

public:
    // Each runaway recursion is an ordinary error, and the next evaluation is sound.
    void expectOverflowsThenRecovers() {
        for (auto runaway : {std::function<Cell()>([&] { return downFrom(deepest); }),
                             std::function<Cell()>([&] { return selfish; })}) {
            std::string shown = outcome(runaway);
            EXPECT_TRUE(contains(shown, "Control stack overflow")) << shown;
            machine(CTRL_RESET);
            EXPECT_EQ(outcome([&] { return downFrom(10); }), "value 10");
            EXPECT_EQ(sp, -1);
        }
    }
};

TEST_F(DeepRecursion, RunawayRecursionIsAStackOverflow) { expectOverflowsThenRecovers(); }

// The same on a thread with a 256 KB native stack whose guard knows that thread's bound: there
// the native stack runs out long before the control stack does.
constexpr std::size_t smallStack = 256 * 1024;

struct ThreadRun {
    DeepRecursion* test;
    bool limitSet = false;
    bool escaped = false;   // an exception left the thread's body
};

void onSmallStack(ThreadRun* run) {
    run->limitSet = setNativeStackLimit();
    try {
        run->test->expectOverflowsThenRecovers();
    } catch (...) {
        run->escaped = true;
    }
}

TEST_F(DeepRecursion, OnASmallNativeStackTheGuardComesFirst) {
    ThreadRun run{this};
    char* mainLimit = nativeStackLimit;
    ASSERT_TRUE(runOnThread(smallStack, [](void* p) { onSmallStack(static_cast<ThreadRun*>(p)); }, &run));
    nativeStackLimit = mainLimit;
    EXPECT_TRUE(run.limitSet);
    EXPECT_FALSE(run.escaped);
}

// The program entry runs the interpreter on a native stack of the size it asks for, with the
// command line passed through and the routine's result handed back.
TEST(NativeStackReservation, TheInterpreterGetsTheStackItAsks) {
#ifdef _WIN32
    GTEST_SKIP() << "the reservation is the linker's option of the programs";
#else
    constexpr std::size_t size = 64u << 20;
    struct rlimit limit;
    if (getrlimit(RLIMIT_STACK, &limit) == 0 && (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= size))
        GTEST_SKIP() << "the stack limit allows this much already";
    static std::size_t seen = 0;
    char word[] = "word";
    char* argv[] = {word, nullptr};
    int result = runWithNativeStack(size, [](int argc, char** argv) {
        char* low = nullptr;
        if (!nativeStackExtent(&low, &seen)) seen = 0;
        return argc == 1 && std::string(argv[0]) == "word" ? 42 : 0;
    }, 1, argv);
    EXPECT_EQ(result, 42);
    EXPECT_GE(seen, size);
#endif
}

#ifndef _WIN32
// A signal sent to the process reaches the thread that runs the interpreter, where it makes a
// blocking read return: the console sees Stop that way.
TEST(NativeStackReservation, TheProcesssSignalsReachTheInterpreter) {
    constexpr std::size_t size = 64u << 20;
    struct rlimit limit;
    if (getrlimit(RLIMIT_STACK, &limit) == 0 && (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= size))
        GTEST_SKIP() << "the interpreter runs on the calling thread";
    static pthread_t interpreter;
    static volatile pthread_t handledOn;
    static volatile bool handled;
    handled = false;
    struct sigaction action {}, saved {};
    action.sa_handler = [](int) {
        handledOn = pthread_self();
        handled = true;
    };
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(sigaction(SIGUSR1, &action, &saved), 0);
    runWithNativeStack(size, [](int, char**) {
        interpreter = pthread_self();
        kill(getpid(), SIGUSR1);
        for (int i = 0; i < 1000 && !handled; i++) usleep(1000);
        return 0;
    }, 0, nullptr);
    sigaction(SIGUSR1, &saved, nullptr);
    ASSERT_TRUE(handled);
    EXPECT_TRUE(pthread_equal(handledOn, interpreter));
}
#endif

}  // namespace
