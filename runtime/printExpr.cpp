// The expression printer: parse trees and checked expressions written back in source syntax.
//
// It is made for messages, not for re-reading: local definitions, do blocks and case
// alternatives print as fixed abbreviations, dictionary arguments are left out, and nesting
// beyond PRINT_DEPTH_LIMIT is cut short with "...".
#include "runtime/printer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "frontend/lexer.h"
#include "runtime/printDeps.h"
#include "runtime/tables.h"
#include "runtime/text.h"
#include "toplevel/errors.h"
#include "toplevel/machdep.h"

FILE* printStream = nullptr;
int printDepth = 0;

// ------------------------------------------------ character output

void printChars(const char* s) {
    for (; *s != '\0'; s++) WinPutc(hWndText, static_cast<unsigned char>(*s), printStream);
}

void printNumber(long n) {
    char digits[24];
    std::snprintf(digits, sizeof digits, "%ld", n);
    printChars(digits);
}

static void putChar(int c) { WinPutc(hWndText, c, printStream); }

// ------------------------------------------------ names

// The text an identifier-like cell prints as, or null when e has none.
static const char* identText(Cell e) {
    if (isPair(e)) {
        int tag = fst(e);
        if (tag >= TAG_VARID && tag <= TAG_CONOP) return textToStr(snd(e));
        return nullptr;
    }
    if (isName(e)) return textToStr(name(e).text);
    if (isExt(e)) return textToStr(extText(e));
    return nullptr;
}

static bool asciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A name standing alone: an operator symbol is put in parentheses, as in (+).
static void printNameText(const char* s) {
    char c = s[0];
    if (c == '\0' || asciiLetter(c) || c == '_' || c == '[' || c == '(') {
        printChars(s);
    } else {
        putChar('(');
        printChars(s);
        putChar(')');
    }
}

// A name in infix position: an identifier is put between back quotes, as in `div`.
static void printOperatorText(const char* s) {
    if (asciiLetter(s[0])) {
        putChar('`');
        printChars(s);
        putChar('`');
    } else {
        printChars(s);
    }
}

// ------------------------------------------------ literals

void printStringLiteral(const char* stored) {
    putChar('"');
    int previous = -1;   // the previous character, -1 before the first
    for (const char* p = stored; *p != '\0'; p++) {
        // The stored form keeps a NUL as a backslash and '0' and a backslash as two backslashes;
        // the string itself is what the evaluator would read back out of it.
        int c = static_cast<unsigned char>(*p);
        if (c == '\\') {
            if (p[1] == '\\') {
                p++;
            } else {
                c = 0;
                if (p[1] != '\0') p++;
            }
        }
        if (needsEmptyEscape(previous, c)) printChars("\\&");
        printChars(unlexChar(c, '"'));
        previous = c;
    }
    putChar('"');
}

// Writes the decimal digits of an Integer; the digit list holds base-bigBase digits, least
// significant first. A malloc'd buffer keeps this free of heap allocation and of deep recursion.
static void printInteger(Cell n, int d) {
    if (n == SPEC_BIG_ZERO) {
        putChar('0');
        return;
    }
    bool negative = fst(n) == TAG_BIG_NEGATIVE;
    std::size_t count = 0;
    for (Cell ds = snd(n); isPair(ds); ds = snd(ds)) count++;
    std::size_t size = count * model::bigBaseDigits + 1;
    char* text = static_cast<char*>(std::malloc(size));
    if (text == nullptr) {
        printChars("<Integer>");
        return;
    }
    char* end = text + size - 1;
    *end = '\0';
    char* p = end;
    for (Cell ds = snd(n); isPair(ds); ds = snd(ds)) {
        int digit = fst(ds) - MIN_SMALL_INT;
        for (int i = 0; i < model::bigBaseDigits; i++) {
            *--p = static_cast<char>('0' + digit % 10);
            digit /= 10;
        }
    }
    while (*p == '0' && p[1] != '\0') p++;   // the top digit has no leading zeros
    bool parens = negative && d >= 6;
    if (parens) putChar('(');
    if (negative) putChar('-');
    printChars(p);
    if (parens) putChar(')');
    std::free(text);
}

// ------------------------------------------------ dictionaries and spines

static Cell spineHead(Cell e) {
    while (whatIs(e) == WHAT_APPLICATION) e = fst(e);
    return e;
}

// A dictionary argument: a dictionary variable or a dictionary name, possibly applied.
static bool isDictionary(Cell a) {
    Cell h = spineHead(a);
    return isTagged(h, TAG_DICT_VAR) || (isName(h) && name(h).number == NUMBER_DICTIONARY);
}

// The number of arguments of the spine e that are not dictionaries.
static int realArgCount(Cell e) {
    int n = 0;
    for (; whatIs(e) == WHAT_APPLICATION; e = fst(e))
        if (!isDictionary(snd(e))) n++;
    return n;
}

// The i-th (from 1, in source order) argument of e that is not a dictionary; n of them exist.
static Cell realArg(Cell e, int i, int n) {
    int fromEnd = n - i;   // real arguments that follow it
    for (; whatIs(e) == WHAT_APPLICATION; e = fst(e)) {
        if (isDictionary(snd(e))) continue;
        if (fromEnd == 0) return snd(e);
        fromEnd--;
    }
    return NIL;
}

// ------------------------------------------------ infix applications

// One operand of the infix rule: a cell, or the raw constant of an n+k pattern.
struct Operand {
    Cell cell;
    bool raw;
    int k;
};

static void printOperand(int d, const Operand& x) {
    if (x.raw) {
        if (x.k < 0 && d >= 6) {
            putChar('(');
            printNumber(x.k);
            putChar(')');
        } else {
            printNumber(x.k);
        }
    } else {
        printExpr(d, x.cell);
    }
}

static void printInfix(int d, const char* op, int fixity, const Operand& x, const Operand& y) {
    int p = precOf(fixity);
    int assoc = assocOf(fixity);
    if (p < d) putChar('(');
    printOperand(assoc == ASSOC_LEFT ? p : p + 1, x);
    putChar(' ');
    printOperatorText(op);
    putChar(' ');
    printOperand(assoc == ASSOC_RIGHT ? p : p + 1, y);
    if (p < d) putChar(')');
}

static Operand operand(Cell c) { return Operand{c, false, 0}; }

// ------------------------------------------------ tuples and records

// Constructor of arity k applied to the n real arguments of spine e: (a,b), (a,), (,,).
static void printTuple(int d, Cell e, int k, int n) {
    bool parens = n > k && d >= PREC_ARG;
    if (parens) putChar('(');
    putChar('(');
    for (int i = 0; i < k; i++) {
        if (i > 0) putChar(',');
        if (i < n) printExpr(PREC_TOP, realArg(e, i + 1, n));
    }
    putChar(')');
    for (int i = k + 1; i <= n; i++) {
        putChar(' ');
        printExpr(PREC_ARG, realArg(e, i, n));
    }
    if (parens) putChar(')');
}

// A row: each label applied to its value and the rest, as (l=1, m=2 | r).
static void printRecord(Cell e) {
    putChar('(');
    bool first = true;
    for (;;) {
        Cell h = spineHead(e);
        if (!isExt(h) || realArgCount(e) != 2) break;
        if (!first) printChars(", ");
        first = false;
        printChars(textToStr(extText(h)));
        putChar('=');
        printExpr(PREC_TOP, realArg(e, 1, 2));
        e = realArg(e, 2, 2);
    }
    if (e != nameNoRec || nameNoRec == NIL) {
        printChars(" | ");
        printExpr(PREC_TOP, e);
    }
    putChar(')');
}

// ------------------------------------------------ applications

static void printApplication(int d, Cell e) {
    Cell h = spineHead(e);
    int n = realArgCount(e);
    if (n == 0) {
        printExpr(d, h);
        return;
    }

    int fixity = 0;
    if (isTagged(h, TAG_ADDPAT)) {
        if (n != 1) {
            printChars("ADDPAT");
            return;
        }
        printInfix(d, "+", syntaxOf(textPlus), operand(realArg(e, 1, 1)), Operand{NIL, true, snd(h)});
        return;
    }
    if (n == 1 && h != NIL) {
        Cell x = realArg(e, 1, 1);
        if ((h == nameFromInt && isInt(x)) || (h == nameFromInteger && isBignum(x)) ||
            (h == nameFromDouble && isTagged(x, TAG_FLOAT))) {
            printExpr(d, x);
            return;
        }
    }
    if (isTuple(h)) {
        printTuple(d, e, tupleOf(h), n);
        return;
    }
    if (isExt(h) && n == 2) {
        printRecord(e);
        return;
    }
    if (isExt(h) && n == 1) internal("putExt");
    const char* op = identText(h);
    if (op != nullptr) fixity = syntaxOf(isName(h) ? name(h).text : isExt(h) ? extText(h) : snd(h));

    if (fixity != 0) {
        if (n == 1) {
            putChar('(');
            printExpr(PREC_SECTION, realArg(e, 1, 1));
            putChar(' ');
            printOperatorText(op);
            putChar(')');
        } else if (n == 2) {
            printInfix(d, op, fixity, operand(realArg(e, 1, 2)), operand(realArg(e, 2, 2)));
        } else {
            if (d >= PREC_ARG) putChar('(');
            printInfix(PREC_ARG, op, fixity, operand(realArg(e, 1, n)), operand(realArg(e, 2, n)));
            for (int i = 3; i <= n; i++) {
                putChar(' ');
                printExpr(PREC_ARG, realArg(e, i, n));
            }
            if (d >= PREC_ARG) putChar(')');
        }
        return;
    }
    if (d >= PREC_ARG) putChar('(');
    printExpr(PREC_ARG, h);
    for (int i = 1; i <= n; i++) {
        putChar(' ');
        printExpr(PREC_ARG, realArg(e, i, n));
    }
    if (d >= PREC_ARG) putChar(')');
}

// ------------------------------------------------ compound forms

// The expression of a right-hand side (line, expression); other shapes print as they are.
static Cell rhsExpr(Cell rhs) {
    if (isPair(rhs) && isInt(fst(rhs))) return snd(rhs);
    return rhs;
}

static void printLambda(int d, Cell alt) {
    Cell params = fst(alt);
    if (isTagged(params, TAG_BOUNDTYVARS)) params = snd(snd(params));
    while (isPair(params) && isDictionary(fst(params))) params = snd(params);
    Cell body = rhsExpr(snd(alt));
    if (!isPair(params)) {
        printExpr(d, body);   // a lambda over dictionaries only shows as its body
        return;
    }
    if (d >= PREC_LAMBDA) putChar('(');
    putChar('\\');
    for (Cell ps = params; isPair(ps); ps = snd(ps)) {
        printExpr(PREC_ARG, fst(ps));
        if (isPair(snd(ps))) putChar(' ');
    }
    printChars(" -> ");
    printExpr(PREC_TOP, body);
    if (d >= PREC_LAMBDA) putChar(')');
}

static void printQualifier(Cell q) {
    switch (whatIs(q)) {
        case TAG_GUARD_QUALIFIER: printExpr(PREC_TOP, snd(q)); break;
        case TAG_LET_QUALIFIER: printChars("let {...}"); break;
        case TAG_GENERATOR:
            printExpr(PREC_ARG, fst(snd(q)));
            printChars("<-");
            printExpr(PREC_TOP, snd(snd(q)));
            break;
        default: break;
    }
}

// Field bindings after the constructor or record being updated: C{x, y = 1}.
static void printFields(Cell e, Cell bindings) {
    printExpr(PREC_ARG, e);
    putChar('{');
    for (Cell bs = bindings; isPair(bs); bs = snd(bs)) {
        Cell b = fst(bs);
        if (whatIs(b) == WHAT_APPLICATION) {
            Cell field = fst(b), value = snd(b);
            printExpr(PREC_TOP, field);
            const char* ft = identText(field);
            const char* vt = (isVar(value) || isName(value)) ? identText(value) : nullptr;
            if (ft == nullptr || vt == nullptr || std::strcmp(ft, vt) != 0) {
                printChars(" = ");
                printExpr(PREC_TOP, value);
            }
        } else {
            printExpr(PREC_TOP, b);
        }
        if (isPair(snd(bs))) printChars(", ");
    }
    putChar('}');
}

// ------------------------------------------------ the printer

void printExp(FILE* stream, Cell e) {
    printStream = stream;
    printDepth = 0;
    printExpr(PREC_TOP, e);
}

void printExpr(int d, Cell e) {
    if (printDepth >= PRINT_DEPTH_LIMIT) {
        printChars("...");
        return;
    }
    printDepth++;
    switch (whatIs(e)) {
        case TAG_INDIRECT:
            putChar('^');
            printExpr(PREC_ARG, snd(e));
            break;
        case TAG_FREE: printChars("{free!}"); break;
        case TAG_VARID:
        case TAG_VAROP:
        case TAG_DICT_VAR:
        case TAG_CONID:
        case TAG_CONOP: printNameText(textToStr(snd(e))); break;
        case TAG_STRING: printStringLiteral(textToStr(snd(e))); break;
        case TAG_INT: {
            Int n = intOf(e);
            if (n < 0 && d >= 6) putChar('(');
            printNumber(n);
            if (n < 0 && d >= 6) putChar(')');
            break;
        }
        case TAG_FLOAT: {
            double x = floatOf(e);
            bool parens = !(x >= 0.0) && d >= 6;
            if (parens) putChar('(');
            printChars(floatToString(x));
            if (parens) putChar(')');
            break;
        }
        case SPEC_BIG_ZERO:
        case TAG_BIG_POSITIVE:
        case TAG_BIG_NEGATIVE: printInteger(e, d); break;
        case TAG_LET:
            if (d >= PREC_LET) putChar('(');
            printChars("let {...} in ");
            printExpr(PREC_LET, snd(snd(e)));
            if (d >= PREC_LET) putChar(')');
            break;
        case TAG_IF:
            if (d >= PREC_IF) putChar('(');
            printChars("if ");
            printExpr(PREC_IF, fst(snd(e)));
            printChars(" then ");
            printExpr(PREC_IF, fst(snd(snd(e))));
            printChars(" else ");
            printExpr(PREC_IF, snd(snd(snd(e))));
            if (d >= PREC_IF) putChar(')');
            break;
        case TAG_LAMBDA: printLambda(d, snd(e)); break;
        case TAG_LIST:
            putChar('[');
            for (Cell xs = snd(e); isPair(xs); xs = snd(xs)) {
                printExpr(PREC_TOP, fst(xs));
                if (isPair(snd(xs))) putChar(',');
            }
            putChar(']');
            break;
        case TAG_DO: printChars("do {...}"); break;
        case TAG_COMPREHENSION: {
            printChars("[ ");
            printExpr(PREC_TOP, fst(snd(e)));
            bool first = true;
            for (Cell qs = snd(snd(e)); isPair(qs); qs = snd(qs)) {
                printChars(first ? " | " : ", ");
                first = false;
                printQualifier(fst(qs));
            }
            printChars(" ]");
            break;
        }
        case TAG_AS_PATTERN:
            printExpr(PREC_TOP, fst(snd(e)));
            putChar('@');
            printExpr(PREC_ARG, snd(snd(e)));
            break;
        case TAG_BOUNDTYVARS: printExpr(d, snd(snd(e))); break;
        case TAG_TYPE_ANNOTATION:
            if (d >= 0) putChar('(');
            printExpr(PREC_IF, fst(snd(e)));
            printChars(" :: ");
            printSigType(snd(snd(e)));
            if (d >= 0) putChar(')');
            break;
        case TAG_CASE:
            printChars("case ");
            printExpr(PREC_TOP, fst(snd(e)));
            printChars(" of {...}");
            break;
        case TAG_LAZY_PATTERN:
            putChar('~');
            printExpr(PREC_ARG, snd(e));
            break;
        case TAG_FIELD_CONSTRUCTION: printFields(fst(snd(e)), snd(snd(e))); break;
        case TAG_FIELD_UPDATE: printFields(fst(snd(e)), snd(snd(snd(e)))); break;
        case TAG_LABEL_SELECTOR:
            putChar('#');
            printNameText(textToStr(extText(snd(e))));
            break;
        case SPEC_WILDCARD: putChar('_'); break;
        case WHAT_NAME: printNameText(textToStr(name(e).text)); break;
        case WHAT_TUPLE: printTuple(d, e, tupleOf(e), 0); break;
        case WHAT_APPLICATION: printApplication(d, e); break;
        case WHAT_CHAR:
            putChar('\'');
            printChars(unlexChar(charOf(e), '\''));
            putChar('\'');
            break;
        default:
            putChar('$');
            printNumber(e);
            break;
    }
    printDepth--;
}
