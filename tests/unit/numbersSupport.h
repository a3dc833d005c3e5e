// Shared set-up of the number tests: primitives applied to arguments through the evaluator, results as text.
#pragma once

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "runtime/bigInt.h"
#include "runtime/machine.h"
#include "runtime/primitives.h"
#include "runtime/text.h"
#include "tests/unit/tablesSupport.h"
#include "toplevel/machdep.h"
#include "toplevel/options.h"
#include "typecheck/wellKnown.h"

// An argument of a primitive, made only when the application is built (so that the cells of
// the earlier arguments are on the stack while it is allocated).
struct Arg {
    enum Kind { INT, FLOAT, CHAR, INTEGER, FAILING, PARTIAL } kind;
    long long i = 0;
    double f = 0;
    std::string z;
    Arg(int x) : kind(INT), i(x) {}
    Arg(long long x) : kind(INT), i(x) {}
    Arg(double x) : kind(FLOAT), f(x) {}
    Arg(char c) : kind(CHAR), i(static_cast<unsigned char>(c)) {}
    static Arg character(int code) { Arg a(0); a.kind = CHAR; a.i = code; return a; }
    static Arg integer(const std::string& decimal) { Arg a(0); a.kind = INTEGER; a.z = decimal; return a; }
    static Arg failing() { Arg a(0); a.kind = FAILING; return a; }   // fails when evaluated
    static Arg partial() { Arg a(0); a.kind = PARTIAL; return a; }   // a function, not a number
};

class NumberTest : public TablesTest {
protected:
    int savedFailOnError = 0;
    int savedConsGC = 0;
    Name* const results[5] = {&nameTrue, &nameFalse, &nameLT, &nameEQ, &nameGT};
    const char* const resultTexts[5] = {"True", "False", "LT", "EQ", "GT"};
    Name savedResults[5] = {};

    void SetUp() override {
        TablesTest::SetUp();
        savedFailOnError = failOnError;
        failOnError = 0;
        savedConsGC = consGC;
        consGC = 0;   // as while evaluating: only the real roots keep cells
        testNumber()++;
        // Results name the prelude's constructors, which this test program never loads.
        for (int k = 0; k < 5; k++) {
            savedResults[k] = *results[k];
            int tag = k < 2 ? k : k - 2;   // Bool's and Ordering's constructor numbers
            *results[k] = addPrimCfun(findText((std::string("test.") + resultTexts[k]).c_str()), 0, tag, NIL);
        }
    }
    void TearDown() override {
        failOnError = savedFailOnError;
        consGC = savedConsGC;
        bigAccumulator = bigRemainder = NIL;
        for (int k = 0; k < 5; k++) *results[k] = savedResults[k];
        TablesTest::TearDown();
    }

public:
    // A name bound to the primitive p, made once per test.
    static Name primitiveName(const char* p) {
        static std::map<std::string, Name>* made = nullptr;
        static int madeIn = -1;
        if (made == nullptr || madeIn != testNumber()) {
            delete made;
            made = new std::map<std::string, Name>;
            madeIn = testNumber();
        }
        auto found = made->find(p);
        if (found != made->end()) return found->second;
        Name n = newName(findText((std::string("test.") + p).c_str()));
        addPrim(0, n, p, NIL);
        (*made)[p] = n;
        return n;
    }
    // Counts the tests run, so that names made in an earlier test (and dropped) are not reused.
    static int& testNumber() {
        static int n = 0;
        return n;
    }

    static void pushArg(const Arg& a) {
        switch (a.kind) {
            case Arg::INT: push(mkInt(static_cast<Int>(a.i))); break;
            case Arg::FLOAT: push(mkFloat(a.f)); break;
            case Arg::CHAR: push(mkChar(static_cast<int>(a.i))); break;
            case Arg::INTEGER: push(bigStr(a.z.c_str())); break;
            case Arg::FAILING: {
                push(primitiveName("primQuotInt"));
                top() = ap(top(), mkInt(1));
                top() = ap(top(), mkInt(0));
                break;
            }
            case Arg::PARTIAL: {
                push(primitiveName("primPlusInt"));
                top() = ap(top(), mkInt(1));
                break;
            }
        }
    }

    // The text of a value in weak head normal form: an Int as its digits, an Integer with
    // "Integer " before them, a Float with 9 significant digits, a character as its code
    // after '#', True, False, LT, EQ, GT, and a pair of values in parentheses.
    static std::string render(Cell v) {
        if (isInt(v)) return std::to_string(intOf(v));
        if (isBignum(v)) return "Integer " + decimal(v);
        if (isTagged(v, TAG_FLOAT)) {
            if (std::isnan(floatOf(v))) return "nan";
            char buffer[40];
            std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(floatOf(v)));
            return buffer;
        }
        if (isChar(v)) return "#" + std::to_string(charOf(v));
        if (v == nameTrue) return "True";
        if (v == nameFalse) return "False";
        if (v == nameLT) return "LT";
        if (v == nameEQ) return "EQ";
        if (v == nameGT) return "GT";
        return "?";
    }

    // The decimal text of the Integer n, through bigOut (n must be reachable from a root).
    static std::string decimal(Cell n, bool parens = false) {
        push(n);
        Cell list = bigOut(n, NIL, parens);
        drop();
        std::string s;
        for (; list != NIL; list = snd(list)) s += static_cast<char>(charOf(snd(fst(list))));
        return s;
    }

    // p applied to args and evaluated: the rendered result, or "fails".
    static std::string apply(const char* p, const std::vector<Arg>& args) {
        int height = sp;
        push(primitiveName(p));
        for (const Arg& a : args) {
            pushArg(a);
            Cell x = pop();
            top() = ap(top(), x);
        }
        Cell e = top();
        Cell failed = evalWithNoError(e);
        std::string r;
        if (failed != NIL) {
            r = "fails";
        } else if (whnfHead == mkTuple(2) && whnfArgs == 2) {
            // The components are on the stack, the first on top.
            Cell first = stackAt(sp), second = stackAt(sp - 1);
            r = "(" + render(first) + ", " + render(second) + ")";
        } else if (whnfArgs != 0) {
            r = "partial";
        } else {
            r = render(whnfHead);
        }
        sp = height;
        bigAccumulator = NIL;
        return r;
    }
};
