// Shared set-up of the control and value-printer tests: graphs described in C++, built on the heap, evaluated and shown.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "runtime/bigInt.h"
#include "runtime/codeStore.h"
#include "runtime/machine.h"
#include "runtime/primitives.h"
#include "runtime/text.h"
#include "runtime/valuePrinter.h"
#include "tests/unit/tablesSupport.h"
#include "toplevel/broadcast.h"
#include "toplevel/machdep.h"
#include "toplevel/options.h"
#include "typecheck/wellKnown.h"

// A graph to build: a cell, an application, a list, a tuple, or a number that must be
// allocated. Building it pushes the result on the control stack with every part rooted while
// the next is allocated, so the graphs survive a collection at every allocation.
struct G {
    enum Kind { CELL, INT, FLOAT, INTEGER, STRING, TAGGED, APPLY, LIST } kind = CELL;
    Cell cell = NIL;
    long long i = 0;
    double f = 0;
    std::string text;
    std::vector<G> parts;   // APPLY: function then arguments; LIST: elements

    G(Cell c) : cell(c) {}   // a cell as it is: a name, a character, a small number
    static G integer(long long n) { G g(NIL); g.kind = INT; g.i = n; return g; }
    static G floating(double x) { G g(NIL); g.kind = FLOAT; g.f = x; return g; }
    static G big(const std::string& decimal) { G g(NIL); g.kind = INTEGER; g.text = decimal; return g; }
    // A string literal in its stored form (a backslash doubled, NUL as backslash and 0).
    static G literal(const std::string& stored) { G g(NIL); g.kind = STRING; g.text = stored; return g; }
    // The pair (tag, c), such as a handle or an array.
    static G tagged(int tag, Cell c) { G g(c); g.kind = TAGGED; g.i = tag; return g; }
};

inline G I(long long n) { return G::integer(n); }
inline G Ch(int c) { return G(mkChar(c)); }
inline G A(G f, std::initializer_list<G> args) {
    G g(NIL);
    g.kind = G::APPLY;
    g.parts.push_back(std::move(f));
    for (const G& a : args) g.parts.push_back(a);
    return g;
}
inline G L(std::initializer_list<G> elements) {
    G g(NIL);
    g.kind = G::LIST;
    g.parts = elements;
    return g;
}
// The characters of s as a list built of conses (not a literal).
inline G chars(const std::string& s) {
    G g(NIL);
    g.kind = G::LIST;
    for (char c : s) g.parts.push_back(Ch(static_cast<unsigned char>(c)));
    return g;
}
inline G T(std::initializer_list<G> components) {
    return A(G(mkTuple(static_cast<int>(components.size()))), components);
}
// x : xs with xs any graph.
inline G Cons(G x, G xs) { return A(G(nameCons), {std::move(x), std::move(xs)}); }

// Pushes the built graph.
inline void build(const G& g) {
    switch (g.kind) {
        case G::CELL: push(g.cell); break;
        case G::INT: push(mkInt(static_cast<Int>(g.i))); break;
        case G::FLOAT: push(mkFloat(g.f)); break;
        case G::INTEGER: push(bigStr(g.text.c_str())); break;
        case G::STRING: push(pair(TAG_STRING, findText(g.text.c_str()))); break;
        case G::TAGGED: push(pair(static_cast<Cell>(g.i), g.cell)); break;
        case G::APPLY:
            build(g.parts[0]);
            for (std::size_t k = 1; k < g.parts.size(); k++) {
                build(g.parts[k]);
                Cell x = pop();
                Cell a = ap(top(), x);
                top() = a;
            }
            break;
        case G::LIST:
            push(nameNil);
            for (std::size_t k = g.parts.size(); k-- > 0;) {
                build(g.parts[k]);
                Cell x = pop();
                Cell c = ap(nameCons, x);
                Cell l = ap(c, top());
                top() = l;
            }
            break;
    }
}

// Test routines, each evaluating its arguments as real ones do.
namespace graphRoutines {
inline int ticks = 0;
// tick x: counts its reductions, then stands for x.
inline void tick(int b) {
    ticks++;
    updateRoot(b, primArg(b, 1));
}
// inc n: n + 1.
inline void inc(int b) {
    eval(primArg(b, 1));
    updateRoot(b, mkInt(static_cast<Int>(whnfInt + 1)));
}
// konst x y: x, y never evaluated.
inline void konst(int b) { updateRoot(b, primArg(b, 2)); }
}  // namespace graphRoutines

// Each test has its own types: Bool, Ordering, Colour = Red | Green | Blue (with its table of
// constructors), Only (a sole constructor), Maybe, Pair, and operator constructors :+
// (undeclared: infix 9), :- (infixl 6), :> (infixr 5) and `Of` (infixr 5); functions foo
// (arity 3, never run), div (infixl 7, never run), tick, inc and konst. The well-known
// constructors and the predefined error are set for the test and restored after it.
class GraphTest : public TablesTest {
protected:
    Name red = 0, green = 0, blue = 0, only = 0, nothing = 0, just = 0, pairCon = 0;
    Name plusOp = 0, minusOp = 0, arrowOp = 0, ofOp = 0;
    Name foo = 0, divide = 0, tick = 0, inc = 0, konst = 0;

    void SetUp() override {
        TablesTest::SetUp();
        savedFailOnError = failOnError;
        failOnError = 0;
        savedConsGC = consGC;
        for (int k = 0; k < numWellKnown; k++) savedWellKnown[k] = *wellKnown[k];
        savedError = name(nameError);
        addPrim(0, nameError, "error", NIL);

        Name bools[2], orders[3];
        makeType("Bool", {"False", "True"}, bools);
        nameFalse = bools[0];
        nameTrue = bools[1];
        makeType("Ordering", {"LT", "EQ", "GT"}, orders);
        nameLT = orders[0];
        nameEQ = orders[1];
        nameGT = orders[2];
        Name colours[3];
        addCfunTable(makeType("Colour", {"Red", "Green", "Blue"}, colours));
        red = colours[0];
        green = colours[1];
        blue = colours[2];
        makeType("Only", {"Only"}, &only);
        Name maybes[2];
        makeType("Maybe", {"Nothing", "Just"}, maybes);
        nothing = maybes[0];
        just = maybes[1];
        name(just).arity = 1;
        makeType("Pair", {"Pair"}, &pairCon);
        name(pairCon).arity = 2;
        Name ops[4];
        makeType("Op", {":+", ":-", ":>", "Of"}, ops);
        for (Name o : ops) name(o).arity = 2;
        plusOp = ops[0];
        minusOp = ops[1];
        arrowOp = ops[2];
        ofOp = ops[3];
        addSyntax(0, findText(":-"), ASSOC_LEFT | 6);
        addSyntax(0, findText(":>"), ASSOC_RIGHT | 5);
        addSyntax(0, findText("Of"), ASSOC_RIGHT | 5);
        addSyntax(0, findText("div"), ASSOC_LEFT | 7);

        foo = function("foo", 3);
        divide = function("div", 2);
        tick = routine("tick", 1, graphRoutines::tick);
        inc = routine("inc", 1, graphRoutines::inc);
        konst = routine("konst", 2, graphRoutines::konst);
        graphRoutines::ticks = 0;

        consGC = 0;   // as while evaluating: only the real roots keep cells
        consoleText();
    }

    void TearDown() override {
        consGC = savedConsGC;
        failOnError = savedFailOnError;
        for (int k = 0; k < numWellKnown; k++) *wellKnown[k] = savedWellKnown[k];
        name(nameError) = savedError;
        printAccumulator = NIL;
        machine(CTRL_RESET);
        TablesTest::TearDown();
    }

    // The text of g printed by the value printer at precedence d: _print (or _nprint) d g [],
    // written by outputString and read back from the console.
    std::string shown(const G& g, int d = 0, Name printer = 0) {
        int height = sp;
        build(g);
        push(printer != 0 ? printer : namePrint);
        top() = ap(top(), mkInt(d));
        Cell f = ap(top(), stackAt(sp - 1));
        top() = ap(f, nameNil);
        Cell printing = pop();
        top() = printing;
        outputString(stdout);
        EXPECT_EQ(sp, height) << "outputString pops the String";
        sp = height;
        return consoleText();
    }

    // The first n characters of the String s (built), evaluating no further than that.
    std::string prefixOf(const G& s, int n) {
        int height = sp;
        build(s);
        std::string text;
        int slot = sp;
        while (static_cast<int>(text.size()) < n) {
            sp = slot;
            eval(stackAt(slot));
            if (whnfHead != nameCons) break;
            int tail = sp - 1;
            eval(stackAt(sp));
            text += static_cast<char>(charOf(whnfHead));
            stackAt(slot) = stackAt(tail);
        }
        sp = height;
        return text;
    }

    // What a command that ends in a run-time error showed on the console.
    std::string reportOf(const G& g) {
        return errorFrom([&] {
            build(g);
            eval(top());
        });
    }

    // A name of that arity with no code: printed, never reduced here.
    static Name function(const char* text, int arity) {
        Name n = newName(findText(text));
        name(n).arity = arity;
        return n;
    }
    static Name routine(const char* text, int arity, PrimitiveFn fn) {
        Name n = newName(findText(text));
        name(n).arity = arity;
        name(n).primitive = fn;
        return n;
    }

private:
    int savedFailOnError = 0;
    int savedConsGC = 0;
    static constexpr int numWellKnown = 5;
    Name* const wellKnown[numWellKnown] = {&nameTrue, &nameFalse, &nameLT, &nameEQ, &nameGT};
    Name savedWellKnown[numWellKnown] = {};
    NameRecord savedError{};

    // A data type with constructors of arity 0 numbered in order (a sole one numbered so).
    static Tycon makeType(const char* tname, std::initializer_list<const char*> cons, Name* made) {
        Tycon t = newTycon(findText(tname));
        tycon(t).what = TYCON_DATATYPE;
        int count = static_cast<int>(cons.size()), k = 0;
        for (const char* c : cons) {
            Name n = newName(findText(c));
            name(n).number = count == 1 ? NUMBER_SOLE_CONSTRUCTOR : NUMBER_CONSTRUCTOR_BASE + 1 + k;
            made[k++] = n;
        }
        push(NIL);
        for (int j = count; j-- > 0;) top() = pair(made[j], top());
        tycon(t).defn = pop();
        return t;
    }
};
