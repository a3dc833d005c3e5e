// The printers of types, type schemes, contexts, predicates and kinds in source syntax.
//
// Bound type variables (offsets) print as letters: a scheme's own variables from a, and the
// variables of a quantifier nested in it after those, so inner and outer never share a letter.
#include "runtime/printer.h"

#include "console/console.h"
#include "runtime/printDeps.h"
#include "runtime/tables.h"
#include "runtime/text.h"
#include "toplevel/errors.h"

// ------------------------------------------------ helpers

static void putChar(int c) { WinPutc(hWndText, c, printStream); }

// A spine is a left-nested chain of applications, so following fst reaches the head. A cell that
// is not an application is returned unchanged, which lets callers use this on a bare constructor.
static Cell spineHead(Cell t) {
    while (whatIs(t) == WHAT_APPLICATION) t = fst(t);
    return t;
}

static int spineLength(Cell t) {
    int n = 0;
    for (; whatIs(t) == WHAT_APPLICATION; t = fst(t)) n++;
    return n;
}

// The i-th argument (from 1) of a spine of n arguments.
static Cell spineArg(Cell t, int i, int n) {
    for (int k = n; k > i; k--) t = fst(t);
    return snd(t);
}

// The spine t cut down to its head and first i arguments (of n).
static Cell spinePrefix(Cell t, int i, int n) {
    for (int k = n; k > i; k--) t = fst(t);
    return t;
}

// The name rule of the expression printer: an operator symbol is put in parentheses.
static void printNameText(const char* s) {
    char c = s[0];
    // Names such as [] and () bring their own brackets, so a leading '[' or '(' counts as plain
    // too. An empty name prints nothing.
    bool plain = c == '\0' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
                 c == '[' || c == '(';
    if (!plain) putChar('(');
    printChars(s);
    if (!plain) putChar(')');
}

// ------------------------------------------------ type variables

void printTypeVar(int k) {
    putChar('a' + k % 26);
    if (k / 26 != 0) printNumber(k / 26);
}

// ------------------------------------------------ types

// A row type: each label with its field type, as (l::Int, m::a | r).
static void printRowType(Cell t, int base) {
    putChar('(');
    bool first = true;
    // One field is taken per round, then t moves on to the rest of the row. The loop stops at the
    // first cell that is not a label with two arguments, and that cell is the tail.
    for (;;) {
        Cell h = spineHead(t);
        if (!isExt(h) || spineLength(t) != 2) break;
        if (!first) printChars(", ");
        first = false;
        printChars(textToStr(extText(h)));
        printChars("::");
        printTypeExpr(spineArg(t, 1, 2), PREC_TOP, base);
        t = spineArg(t, 2, 2);
    }
    // The empty row closes the list silently; another tail, such as a row variable, is shown after
    // the bar. While typeNoRow is still NIL the comparison proves nothing, so the tail is printed.
    if (t != typeNoRow || typeNoRow == NIL) {
        printChars(" | ");
        printTypeExpr(t, PREC_TOP, base);
    }
    putChar(')');
}

static void printTypeApplication(Cell t, int d, int base) {
    Cell h = spineHead(t);
    int n = spineLength(t);
    // The NIL tests on the head matter because typeList and typeArrow may not be set yet, and a
    // NIL head would then match them. A list constructor with a different number of arguments goes
    // to the general case below.
    if (h != NIL && h == typeList && n == 1) {
        putChar('[');
        printTypeExpr(snd(t), PREC_TOP, base);
        putChar(']');
        return;
    }
    if (h != NIL && h == typeArrow && n == 2) {
        // The left side is printed at 9, the level that triggers these parentheses, and the result
        // at PREC_TOP. So a -> b -> c stays bare, while a function argument shows as (a -> b) ->
        // c.
        if (d >= 9) putChar('(');
        printTypeExpr(spineArg(t, 1, 2), 9, base);
        printChars(" -> ");
        printTypeExpr(spineArg(t, 2, 2), PREC_TOP, base);
        if (d >= 9) putChar(')');
        return;
    }
    // The arrow with just its argument prints as a section, (a->).
    if (h != NIL && h == typeArrow && n == 1) {
        putChar('(');
        printTypeExpr(snd(t), 9, base);
        printChars("->)");
        return;
    }
    // The tuple form needs exactly as many arguments as the constructor's arity. A pair
    // constructor with one argument falls through and prints in prefix form, (,) a.
    if (isTuple(h) && tupleOf(h) == n) {
        putChar('(');
        for (int i = 1; i <= n; i++) {
            if (i > 1) putChar(',');
            printTypeExpr(spineArg(t, i, n), PREC_TOP, base);
        }
        putChar(')');
        return;
    }
    if (isExt(h) && n == 1) internal("putExt");
    if (isExt(h) && n == 2) {
        printRowType(t, base);
        return;
    }
    if (d >= PREC_ARG) putChar('(');
    int from = 1;
    if (isExt(h)) {   // a row applied to further types: the row is the head
        // The first two arguments are the label's field type and the rest of the row, so the row
        // is printed from that prefix and the remaining arguments start at 3.
        printRowType(spinePrefix(t, 2, n), base);
        from = 3;
    } else {
        printTypeExpr(h, PREC_ARG, base);
    }
    for (int i = from; i <= n; i++) {
        putChar(' ');
        printTypeExpr(spineArg(t, i, n), PREC_ARG, base);
    }
    if (d >= PREC_ARG) putChar(')');
}

// d is the precedence of the surroundings and decides on parentheses. base is the number of the
// first letter free for a nested quantifier; it must be passed down unchanged except where a
// quantifier binds more variables.
void printTypeExpr(Cell t, int d, int base) {
    switch (whatIs(t)) {
        case TAG_VARID:
        case TAG_VAROP:
            putChar('_');
            printNameText(textToStr(snd(t)));
            break;
        case TAG_CONID:
        case TAG_CONOP:   // a constructor that static analysis has not resolved yet
            printChars(textToStr(snd(t)));
            break;
        case TAG_INT:
            putChar('_');
            printNumber(intOf(t));
            break;
        case TAG_FORALL: {
            if (d >= 9) putChar('(');
            printChars("forall ");
            int k = base;
            // One letter is used per link of the list, whose elements are not looked at. With base
            // 2 and two links this prints "forall c,d. " and the body gets base 4. Offsets in the
            // body print by their own number, so they must already be counted on from the outer
            // variables.
            for (Cell vs = fst(snd(t)); isPair(vs); vs = snd(vs)) {
                if (k > base) putChar(',');
                printTypeVar(k++);
            }
            printChars(". ");
            printTypeExpr(snd(snd(t)), PREC_TOP, k);
            if (d >= 9) putChar(')');
            break;
        }
        case TAG_QUALIFIED_TYPE:
            if (d >= 9) putChar('(');
            printContextList(fst(snd(t)), base);
            printChars(" => ");
            printTypeExpr(snd(snd(t)), PREC_TOP, base);
            if (d >= 9) putChar(')');
            break;
        case TAG_RANK2:
        // The wrapper and its first component leave no trace in the output; the inner type takes
        // over d as it is.
        case TAG_EXISTENTIAL: printTypeExpr(snd(snd(t)), d, base); break;
        case WHAT_TYCON: printChars(textToStr(tycon(t).text)); break;
        case WHAT_TUPLE:
            putChar('(');
            // An unapplied tuple constructor shows one comma fewer than its arity, so arity 3
            // gives (,,).
            for (int i = 1; i < tupleOf(t); i++) putChar(',');
            putChar(')');
            break;
        case WHAT_OFFSET: printTypeVar(offsetOf(t)); break;
        case WHAT_APPLICATION: printTypeApplication(t, d, base); break;
        default: printChars("(bad type)"); break;
    }
}

// The outermost quantifier is left implicit: its variables print as a, b and so on without a
// "forall". Their count becomes the base, so after two of them a nested quantifier starts at c.
void printSigType(Cell t) {
    if (isTagged(t, TAG_FORALL)) {
        // A filled kinds list ends in a kind, not in NIL: count its links only.
        int n = 0;
        for (Cell ks = fst(snd(t)); isPair(ks); ks = snd(ks)) n++;
        printTypeExpr(snd(snd(t)), PREC_TOP, n);
    } else {
        printTypeExpr(t, PREC_TOP, 0);
    }
}

// ------------------------------------------------ contexts and predicates

void printPredicate(Cell p, int base) {
    // The recursion through fst ends here at the class, or below at a constructor name, and the
    // arguments are then written on the way back, in source order.
    if (isClass(p)) {
        printChars(textToStr(cclass(p).text));
        return;
    }
    if (isCon(p)) {
        printChars(textToStr(snd(p)));
        return;
    }
    if (whatIs(p) == WHAT_APPLICATION) {
        if (isExt(spineHead(p))) {
            // The label must be applied to exactly one argument, the row. A label with more
            // arguments drops to the unknown case at the end.
            if (isExt(fst(p))) {   // a lacks predicate r\l
                printTypeExpr(snd(p), PREC_ARG, base);
                putChar('\\');
                printChars(textToStr(extText(fst(p))));
                return;
            }
        } else {
            printPredicate(fst(p), base);
            putChar(' ');
            printTypeExpr(snd(p), PREC_ARG, base);
            return;
        }
    }
    printChars("<unknownPredicate>");
}

void printContextList(Cell ps, int base) {
    if (!isPair(ps)) {
        printChars("()");
        return;
    }
    // A single predicate stands without parentheses, several are put in one pair, and an empty
    // context has already printed as ().
    bool several = isPair(snd(ps));
    if (several) putChar('(');
    for (; isPair(ps); ps = snd(ps)) {
        printPredicate(fst(ps), base);
        if (isPair(snd(ps))) printChars(", ");
    }
    if (several) putChar(')');
}

// ------------------------------------------------ kinds

void printKindExpr(Cell k) {
    if (k == SPEC_STAR) {
        putChar('*');
    } else if (k == SPEC_ROW) {
        printChars("row");
    } else if (isOffset(k)) {
        // Integer cells are tested before the pair case so that they cannot be taken for an arrow;
        // the test on the left side below excludes them for the same reason.
        printTypeVar(offsetOf(k));
    } else if (isInt(k)) {
        putChar('_');
        printNumber(intOf(k));
    } else if (isPair(k) && !isTag(fst(k))) {
        Cell from = fst(k);
        // An arrow kind is a pair whose fst is not a tag. Arrows group to the right, so just a
        // left side that is itself an arrow needs parentheses: (* -> *) -> *, but * -> * -> *.
        bool arrow = isPair(from) && !isTag(fst(from)) && !isInt(from);
        if (arrow) putChar('(');
        printKindExpr(from);
        if (arrow) putChar(')');
        printChars(" -> ");
        printKindExpr(snd(k));
    } else {
        printChars("(bad kind)");
    }
}

void printKindList(Cell ks) {
    if (!isPair(ks)) {
        printChars("()");
        return;
    }
    bool several = isPair(snd(ks));
    if (several) putChar('(');
    for (; isPair(ks); ks = snd(ks)) {
        printKindExpr(fst(ks));
        if (isPair(snd(ks))) putChar(',');
    }
    if (several) putChar(')');
}

// ------------------------------------------------ entry points

void printType(FILE* stream, Cell t) {
    // The helpers write to the shared printStream, so it must be set before they run. It keeps
    // this value after the return.
    printStream = stream;
    printSigType(t);
}

void printContext(FILE* stream, Cell ps) {
    printStream = stream;
    // Base 0 means that no variables are in scope yet, so a quantifier inside the context starts
    // at a.
    printContextList(ps, 0);
}

void printPred(FILE* stream, Cell p) {
    printStream = stream;
    printPredicate(p, 0);
}

void printKind(FILE* stream, Cell k) {
    printStream = stream;
    printKindExpr(k);
}

void printKinds(FILE* stream, Cell ks) {
    printStream = stream;
    printKindList(ks);
}
