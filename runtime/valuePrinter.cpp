// The built-in value printer, the output of a String to a stream, and the report of run-time errors.
//
// The printer makes its text lazily as a heap String: one step shows one weak head normal
// form and leaves the parts below it as applications of the printer's primitives, which the
// consumer of the String reduces when it gets there. A step first evaluates all it needs and
// only then builds its text in printAccumulator, so a printer step run by a nested evaluation
// (primShows inside a value being printed) never finds the accumulator in use.
#include "runtime/valuePrinter.h"

#include <cstring>

#include "console/console.h"
#include "frontend/lexer.h"
#include "runtime/bigInt.h"
#include "runtime/machine.h"
#include "runtime/primitives.h"
#include "runtime/text.h"
#include "toplevel/errors.h"
#include "toplevel/machdep.h"
#include "toplevel/options.h"
#include "typecheck/wellKnown.h"

Cell printAccumulator = NIL;

// Precedences handed to the parts of a value.
constexpr int COMPONENT_PREC = 0;   // a list element or tuple component
constexpr int SECTION_PREC = 10;    // the operand of a section, or a lazy tail shown after "++"
constexpr int ARGUMENT_PREC = 11;   // the argument of a prefix application

namespace {

// ---------------------------------------------------------------- building a step's text

void startText() { printAccumulator = NIL; }

void putChar(int c) { printAccumulator = pair(consChar(c), printAccumulator); }

void putText(const char* s) {
    for (; *s != '\0'; s++) putChar(static_cast<unsigned char>(*s));
}

// A lazy part: the printer p applied to the precedence d and x; x must be rooted.
void putLazy(Name p, int d, Cell x) {
    Cell f = ap(p, mkInt(d));
    Cell a = ap(f, x);
    printAccumulator = pair(a, printAccumulator);
}

// A continuation: the printer p applied to the rest of a list or string; xs must be rooted.
void putContinuation(Name p, Cell xs) {
    Cell a = ap(p, xs);
    printAccumulator = pair(a, printAccumulator);
}

// The braced form of a failing graph: "{", the graph printed without evaluation, "}".
void putBraced(Cell g) {
    push(g);
    putChar('{');
    putLazy(nameNPrint, COMPONENT_PREC, top());
    putChar('}');
    drop();
}

// The text built so far in front of rest (rooted); the accumulator is left empty.
Cell takeText(Cell rest) {
    Cell text = revOnto(printAccumulator, rest);
    printAccumulator = NIL;
    return text;
}

// Ends a step: the root in slot b becomes the first cell of the text, in front of the rest
// of the output (the step's last argument).
void finishStep(int b) {
    Cell rest = primArg(b, 1);
    Cell text = takeText(rest);
    if (text == rest) {
        updateRoot(b, rest);
        return;
    }
    updateRootApplication(b, fst(text), snd(text));
}

// Decimal digits of an Int, without printf, the smallest Int included.
void putInt(Int n) {
    char digits[24];
    char* p = digits + sizeof digits;
    *--p = '\0';
    UInt magnitude = n < 0 ? static_cast<UInt>(0u - static_cast<UInt>(n)) : static_cast<UInt>(n);
    do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (n < 0) *--p = '-';
    putText(p);
}

// ---------------------------------------------------------------- the two printers
// The evaluating printer evaluates what it shows, under a catch; the other only takes values
// apart as they stand (inside braces, and for the arguments of functions).

struct Printer {
    Name value;     // _print or _nprint
    Name list;      // _lprint or _nlprint
    Name string;    // _sprint or _nsprint
    bool evaluating;
};

Printer evaluatingPrinter() { return Printer{namePrint, nameLPrint, nameSPrint, true}; }
Printer unwindingPrinter() { return Printer{nameNPrint, nameNLPrint, nameNSPrint, false}; }

// Brings e to the form the printer shows: evaluated under a catch (the failing graph, or NIL)
// or only unwound (never fails). The head and arguments are in the whnf results.
Cell examine(const Printer& p, Cell e) {
    if (p.evaluating) return evalWithNoError(e);
    unwind(e);
    return NIL;
}

// Whether the escape of c could run into the character after it, so that "\&" may be needed.
bool mayNeedEmptyEscape(int c) { return needsEmptyEscape(c, '0') || needsEmptyEscape(c, 'H'); }

// What follows a character c of a string display: the rest of the string, xs (rooted). After
// an escape that may run into the next character the continuation is the value printer with
// the negative precedence -(c + 1), which tells it to go on with the string knowing c.
void putStringRest(const Printer& p, int c, Cell xs) {
    if (mayNeedEmptyEscape(c)) putLazy(p.value, -(c + 1), xs);
    else putContinuation(p.string, xs);
}

// One character inside a string display, after previous (-1 when none).
void putStringChar(int previous, int c) {
    if (previous >= 0 && needsEmptyEscape(previous, c)) putText("\\&");
    putText(unlexChar(c, '"'));
}

// ---------------------------------------------------------------- lists and strings

// The display of the cons whose head is in slot head and tail just below it.
void putList(const Printer& p, int head) {
    int tail = head - 1;
    Cell failed = examine(p, stackAt(head));
    startText();
    if (failed != NIL) {
        putChar('[');
        putBraced(failed);
        putContinuation(p.list, stackAt(tail));
    } else if (isChar(whnfHead)) {
        int c = charOf(whnfHead);
        putChar('"');
        putStringChar(-1, c);
        putStringRest(p, c, stackAt(tail));
    } else {
        putChar('[');
        putLazy(p.value, COMPONENT_PREC, stackAt(head));
        putContinuation(p.list, stackAt(tail));
    }
}

// A step of a list display after its first element: xs in slot b + 2.
void listStep(const Printer& p, int b) {
    Cell xs = primArg(b, 2);
    Cell failed = examine(p, xs);
    bool isCons = failed == NIL && whnfHead == nameCons && whnfArgs == 2;
    bool isNil = failed == NIL && whnfHead == nameNil && whnfArgs == 0;
    int head = sp;
    startText();
    if (failed != NIL) {
        putText("] ++ ");
        putBraced(failed);
    } else if (isCons) {
        putText(", ");
        putLazy(p.value, COMPONENT_PREC, stackAt(head));
        putContinuation(p.list, stackAt(head - 1));
    } else if (isNil) {
        putChar(']');
    } else {
        putText("] ++ ");
        if (p.evaluating) putBraced(xs);
        else putLazy(p.value, SECTION_PREC, xs);
    }
    finishStep(b);
}

// A step of a string display after its first character: xs in slot b + 2, previous the
// character shown last when its escape may run into the next one, else -1.
void stringStep(const Printer& p, int b, int previous) {
    Cell xs = primArg(b, 2);
    Cell failed = examine(p, xs);
    if (failed != NIL) {
        startText();
        putText("\" ++ ");
        putBraced(failed);
    } else if (whnfHead == nameCons && whnfArgs == 2) {
        int head = sp, tail = sp - 1;
        Cell failedHead = examine(p, stackAt(head));
        startText();
        if (failedHead == NIL && isChar(whnfHead)) {
            int c = charOf(whnfHead);
            putStringChar(previous, c);
            putStringRest(p, c, stackAt(tail));
        } else {
            // The display goes on as a list from the element that is not a character.
            putText("\" ++ [");
            if (failedHead != NIL) putBraced(failedHead);
            else if (p.evaluating) putBraced(stackAt(head));
            else putLazy(p.value, COMPONENT_PREC, stackAt(head));
            putContinuation(p.list, stackAt(tail));
        }
    } else if (whnfHead == nameNil && whnfArgs == 0) {
        startText();
        putChar('"');
    } else {
        startText();
        putText("\" ++ ");
        if (p.evaluating) putBraced(xs);
        else putLazy(p.value, SECTION_PREC, xs);
    }
    finishStep(b);
}

// ---------------------------------------------------------------- names

bool asciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A name standing alone: an operator symbol in parentheses, as (:+).
void putPrefixName(const char* s) {
    char c = s[0];
    if (asciiLetter(c) || c == '(' || c == '[' || c == '_') {
        putText(s);
    } else {
        putChar('(');
        putText(s);
        putChar(')');
    }
}

// A name in operator position: an identifier between back quotes, as `div`.
void putOperatorName(const char* s) {
    if (asciiLetter(s[0])) {
        putChar('`');
        putText(s);
        putChar('`');
    } else {
        putText(s);
    }
}

// A name h applied to n arguments, the first in slot first and the others below it.
void putApplication(const Printer& printer, int d, Name h, int n, int first) {
    auto arg = [first](int i) { return stackAt(first - (i - 1)); };
    // A function's arguments, and those of a partially applied constructor, are never evaluated.
    bool saturated = isConstructorNumber(name(h).number) && n >= name(h).arity;
    Name p = saturated ? printer.value : nameNPrint;
    int fixity = syntaxOf(name(h).text);
    const char* s = textToStr(name(h).text);

    if (n == 1 && fixity != 0) {   // a section
        putChar('(');
        putLazy(p, SECTION_PREC, arg(1));
        putChar(' ');
        putOperatorName(textToStr(name(h).text));
        putChar(')');
        return;
    }
    bool infix = n >= 2 && fixity != 0;
    int shown = infix ? 2 : 0;   // arguments shown inside the infix form
    bool outerParens = n > shown && d > SECTION_PREC;
    if (outerParens) putChar('(');
    if (infix) {
        int prec = precOf(fixity), assoc = assocOf(fixity);
        bool parens = n > 2 || prec < d;
        if (parens) putChar('(');
        putLazy(p, assoc == ASSOC_LEFT ? prec : prec + 1, arg(1));
        putChar(' ');
        putOperatorName(textToStr(name(h).text));
        putChar(' ');
        putLazy(p, assoc == ASSOC_RIGHT ? prec : prec + 1, arg(2));
        if (parens) putChar(')');
    } else {
        putPrefixName(s);
    }
    for (int i = shown + 1; i <= n; i++) {
        putChar(' ');
        putLazy(p, ARGUMENT_PREC, arg(i));
    }
    if (outerParens) putChar(')');
}

// ---------------------------------------------------------------- one weak head normal form

// Shows the value whose head and arguments the last eval or unwind left, at precedence d,
// as the text of the step whose root is in slot b.
void putValue(const Printer& p, int d) {
    Cell h = whnfHead;
    int n = whnfArgs;
    int first = sp;
    if (h == nameCons && n == 2) {
        putList(p, first);
        return;
    }
    startText();
    if (isInt(h)) {
        Int v = intOf(h);
        bool parens = v < 0 && d >= 6;
        if (parens) putChar('(');
        putInt(v);
        if (parens) putChar(')');
    } else if (isTagged(h, TAG_FLOAT)) {
        double x = floatOf(h);
        bool parens = !(x >= 0.0) && d >= 6;
        if (parens) putChar('(');
        putText(floatToString(x));
        if (parens) putChar(')');
    } else if (isBignum(h)) {
        Cell digits = bigOut(h, NIL, d >= 6);
        printAccumulator = revOnto(digits, printAccumulator);
    } else if (isTagged(h, TAG_HANDLE)) {
        putText("{handle}");
    } else if (isTagged(h, TAG_ARRAY)) {
        putText("{array}");
    } else if (isTagged(h, TAG_MUTABLE_VAR)) {
        putText("{mutable variable}");
    } else if (isTagged(h, TAG_RECORD)) {
        putText("{record}");
    } else if (isChar(h)) {
        putChar('\'');
        putText(unlexChar(charOf(h), '\''));
        putChar('\'');
    } else if (isTuple(h)) {
        // A missing component leaves its comma, as in (1,) and (,).
        int k = tupleOf(h);
        putChar('(');
        for (int i = 1; i <= k; i++) {
            if (i > 1) putChar(',');
            if (i <= n) putLazy(p.value, COMPONENT_PREC, stackAt(first - (i - 1)));
        }
        putChar(')');
    } else if (isName(h)) {
        putApplication(p, d, h, n, first);
    } else {
        internal("Error in graph");
    }
}

// The precedence argument of a step, in slot b + 3; the frame fails unless it is an Int.
Int precedenceArg(int b) {
    eval(primArg(b, 3));
    if (!isInt(whnfHead)) evalFails(b);
    return intOf(whnfHead);
}

// _print d e rest and _nprint d e rest; a negative d goes on with a string display whose
// last character shown was -(d + 1).
void valueStep(const Printer& p, int b) {
    Int d = precedenceArg(b);
    if (d < 0) {
        stringStep(p, b, static_cast<int>(-(d + 1)) & 0xFF);
        return;
    }
    Cell failed = examine(p, primArg(b, 2));
    if (failed != NIL) {
        startText();
        putBraced(failed);
    } else {
        putValue(p, d);
    }
    finishStep(b);
}

}  // namespace

// ---------------------------------------------------------------- the primitives

void primPrint(int b) { valueStep(evaluatingPrinter(), b); }
void primNPrint(int b) { valueStep(unwindingPrinter(), b); }
void primLPrint(int b) { listStep(evaluatingPrinter(), b); }
void primNLPrint(int b) { listStep(unwindingPrinter(), b); }
void primSPrint(int b) { stringStep(evaluatingPrinter(), b, -1); }
void primNSPrint(int b) { stringStep(unwindingPrinter(), b, -1); }

// The showsPrec of the number types: d and x are evaluated without a catch of their own.
void primShows(int b) {
    Int d = precedenceArg(b);
    eval(primArg(b, 2));
    putValue(evaluatingPrinter(), d);
    finishStep(b);
}

// ---------------------------------------------------------------- output of a String

namespace {

// The braced form of g in front of rest; g is rooted here, rest by the caller.
Cell bracedText(Cell g, Cell rest) {
    startText();
    putBraced(g);
    return takeText(rest);
}

}  // namespace

// The String stays in its slot while it is written, its unwritten rest replacing it each time.
// The console's views collect the characters and show them as the evaluator pumps, so the
// stream is flushed once at the end rather than at every character (a system call each).
void outputString(FILE* stream) {
    int slot = sp;
    for (;;) {
        sp = slot;
        Cell failed = evalWithNoError(stackAt(slot));
        if (failed != NIL) {
            // The rest of the output is lost; the braces end it.
            stackAt(slot) = bracedText(failed, NIL);
            continue;
        }
        if (whnfHead != nameCons || whnfArgs != 2) break;
        int head = sp, tail = sp - 1;
        failed = evalWithNoError(stackAt(head));
        if (failed == NIL && !isChar(whnfHead)) failed = stackAt(head);
        if (failed != NIL) {
            stackAt(slot) = bracedText(failed, stackAt(tail));
            continue;
        }
        WinPutc(hWndText, charOf(whnfHead), stream);
        stackAt(slot) = stackAt(tail);
    }
    sp = slot - 1;
    consoleFlush(stream);
}

// ---------------------------------------------------------------- run-time errors

namespace {

bool abandoning = false;

// While abandon writes its message: failures in it are caught by outputString and shown in
// braces whatever the f toggle says, and a report inside the report is refused.
class AbandonScope {
public:
    AbandonScope() : savedFailOnError_(failOnError) {
        abandoning = true;
        failOnError = 0;
    }
    ~AbandonScope() {
        failOnError = savedFailOnError_;
        abandoning = false;
    }
    AbandonScope(const AbandonScope&) = delete;
    AbandonScope& operator=(const AbandonScope&) = delete;

private:
    int savedFailOnError_;
};

Cell skipIndirections(Cell c) {
    while (isTagged(c, TAG_INDIRECT)) c = snd(c);
    return c;
}

}  // namespace

void abandon(const char* what, Cell e) {
    if (abandoning) errAbort();
    AbandonScope scope;
    // The command ends here, so the frames on the stack are of no more use; the whole stack
    // is free for the message, however deep the failure was.
    sp = -1;
    push(e);
    Cell f = isPair(e) && whatIs(e) == WHAT_APPLICATION ? skipIndirections(fst(e)) : NIL;
    if (f == nameError && nameError != 0) top() = snd(e);
    else top() = bracedText(top(), NIL);
    const char* words[] = {"\n", what, " error: "};
    for (int w = 2; w >= 0; w--)
        for (int i = static_cast<int>(std::strlen(words[w])) - 1; i >= 0; i--)
            top() = pair(consChar(static_cast<unsigned char>(words[w][i])), top());
    outputString(stderr);
    errAbort();
}
