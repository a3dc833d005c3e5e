// The expression typed at the prompt (evaluated and printed) and the :type, :info and :names commands.
#include "toplevel/evaluate.h"

#include <cstring>
#include <string>

#include "console/console.h"
#include "frontend/analysis.h"
#include "frontend/parseEntry.h"
#include "runtime/gc.h"
#include "runtime/io.h"
#include "runtime/machine.h"
#include "runtime/modules.h"
#include "runtime/primitives.h"
#include "runtime/printer.h"
#include "runtime/text.h"
#include "runtime/valuePrinter.h"
#include "toplevel/errors.h"
#include "toplevel/machdep.h"
#include "toplevel/options.h"
#include "toplevel/scripts.h"
#include "typecheck/compile.h"
#include "typecheck/entail.h"
#include "typecheck/typeCheck.h"
#include "typecheck/unify.h"
#include "typecheck/wellKnown.h"

// ---------------------------------------------------------------- evaluation output

bool outputPending = false;

static const char* plural(unsigned long long n) { return n == 1 ? "" : "s"; }

void endOutputLine() {
    if (!outputPending) return;
    outputPending = false;
    TextWinPrintf("\n");
    if (printStatistics) {
        // Counters are converted here: the length modifiers for wide integers differ between C libraries.
        TextWinPrintf("(%s reduction%s, ", std::to_string(numReductions).c_str(), plural(numReductions));
        TextWinPrintf("%s cell%s", std::to_string(numCells).c_str(), plural(numCells));
        if (numberGcs > 0) TextWinPrintf(", %u garbage collection%s", numberGcs, plural(numberGcs));
        TextWinPrintf(")\n");
    }
    consoleFlush(stdout);
}

void forgetOutputLine() { outputPending = false; }

// ---------------------------------------------------------------- schemes

// The body of a type scheme, under its quantifier when it has one.
static Cell schemeBody(Type t) { return isTagged(t, TAG_FORALL) ? snd(snd(t)) : t; }
// The kinds of a scheme's variables (NIL for a monomorphic type).
static Cell schemeKinds(Type t) { return isTagged(t, TAG_FORALL) ? fst(snd(t)) : NIL; }

// The number of variables a scheme binds: its bound variables print from that letter on.
static int schemeVars(Type t) {
    int n = 0;
    for (Cell ks = schemeKinds(t); isPair(ks); ks = snd(ks)) n++;
    return n;
}

// ---------------------------------------------------------------- evaluation

// Parses, checks and type-checks the prompt line under a mark of its own (dropped before the
// next command); returns the expression's type scheme.
static Type checkedLine(bool useDefaults) {
    currentScript = nullptr;   // errors of the line name no file
    startNewModule();
    parseExp();
    checkExp();
    defaultDefns = evalDefaults;
    return typeCheckExp(useDefaults);
}

// The expression as the user typed it, for the reports about it.
static void printTypedExpression(FILE* stream) {
    Cell e = getLastExpr();
    printExp(stream, e == NIL ? inputExpr : e);
}

// Compiles the checked expression and builds its graph on top of the emptied control stack;
// the counters start from here, so the statistics leave out the work of building it.
static void beginEvaluation() {
    compileExp();
    sp = -1;
    graphForExp();
    numCells = 0;
    numReductions = 0;
    numberGcs = 0;
    outputPending = true;
}

void evaluateLine() {
    Type type = checkedLine(true);   // held while consGC is still set, so a collection keeps it
    Cell body = schemeBody(type);

    if (isTagged(body, TAG_QUALIFIED_TYPE)) {
        errorStart(0);
        TextWinFprintf(stderr, "Unresolved overloading\n*** type       : ");
        printType(stderr, type);
        TextWinFprintf(stderr, "\n*** expression : ");
        printTypedExpression(stderr);
        TextWinFprintf(stderr, "\n");
        errorEnd();
    }

    if (typeProgIO != NIL && typeMatches(type, typeProgIO)) {
        beginEvaluation();
        consGC = 0;
        ioExecute();
        endOutputLine();
        return;
    }

    Cell printer = namePrint;
    if (useShow) {
        Cell ev = classShow == NIL ? 0 : provePred(schemeKinds(type), NIL, pair(classShow, body));
        if (ev == 0) {
            outputPending = false;
            errorStart(0);
            TextWinFprintf(stderr, "Cannot find \"show\" function for:\n*** expression : ");
            printTypedExpression(stderr);
            TextWinFprintf(stderr, "\n*** of type    : ");
            printType(stderr, type);
            TextWinFprintf(stderr, "\n");
            errorEnd();
        }
        printer = pair(nameShowsPrec, ev);
    }

    beginEvaluation();
    Cell f = ap(printer, mkInt(0));
    f = ap(f, top());
    top() = ap(f, nameNil);
    consGC = 0;   // from here on only the control stack and the roots hold cells

    if (printResultType) {
        // The type sits below the string, where the collector finds it while the value prints.
        Cell string = pop();
        push(type);
        push(string);
    }
    outputString(stdout);
    if (printResultType) {
        TextWinPrintf(" :: ");
        printType(stdout, pop());
    }
    endOutputLine();
}

// ---------------------------------------------------------------- :type

void typeCommand() {
    Type type = checkedLine(false);
    printExp(stdout, inputExpr);
    TextWinPrintf(" :: ");
    printType(stdout, type);
    TextWinPrintf("\n");
}

// ---------------------------------------------------------------- :info

void printInstance(Inst i) {
    const InstanceRecord& r = inst(i);
    TextWinPrintf("instance ");
    if (r.specifics != NIL) {
        printContext(stdout, r.specifics);
        TextWinPrintf(" => ");
    }
    printPred(stdout, r.head);
    TextWinPrintf("\n");
}

// A name with its type, as a constructor or selector line of a type's description.
static void printNameWithType(Name n) {
    printExp(stdout, n);
    TextWinPrintf(" :: ");
    if (name(n).type == 0) {
        TextWinPrintf("<unknown type>");
    } else {
        printType(stdout, name(n).type);
    }
}

static void describeTycon(Tycon tc) {
    TextWinPrintf("-- type constructor");
    if (kindExpert && tycon(tc).kind != 0) {
        TextWinPrintf(" with kind ");
        printKind(stdout, tycon(tc).kind);
    }
    TextWinPrintf("\n");

    // The constructor applied to a, b, ..: one variable for each parameter.
    Cell applied = tc;
    for (int k = 0; k < tycon(tc).arity; k++) applied = ap(applied, mkOffset(k));
    push(applied);

    switch (tycon(tc).what) {
        case TYCON_SYNONYM:
            TextWinPrintf("type ");
            printType(stdout, top());
            TextWinPrintf(" = ");
            printType(stdout, tycon(tc).defn);
            break;
        case TYCON_SYNONYM_RESTRICTED:
            TextWinPrintf("type ");
            printType(stdout, top());
            TextWinPrintf(" = <restricted>");
            break;
        default: {
            TextWinPrintf("%s", tycon(tc).what == TYCON_NEWTYPE ? "newtype " : "data ");
            printType(stdout, top());
            Cell entries = tycon(tc).defn;
            if (isPair(entries) && isName(fst(entries)) && isConstructorNumber(name(fst(entries)).number)) {
                TextWinPrintf("\n\n-- constructors:");
                for (; isPair(entries) && isConstructorNumber(name(fst(entries)).number); entries = snd(entries)) {
                    TextWinPrintf("\n");
                    printNameWithType(fst(entries));
                }
            }
            if (isPair(entries)) {
                TextWinPrintf("\n\n-- selectors:");
                for (; isPair(entries); entries = snd(entries)) {
                    TextWinPrintf("\n");
                    printNameWithType(fst(entries));
                }
            }
            break;
        }
    }
    drop();
    TextWinPrintf("\n");

    Inst i = findFirstInst(tc);
    if (i != 0) {
        TextWinPrintf("\n-- instances:\n");
        for (; i != 0; i = findNextInst(tc, i)) printInstance(i);
    }
    TextWinPrintf("\n");
}

// A member's type without its class's own predicate, which every member's context begins with.
static void printMemberType(Type t) {
    int base = schemeVars(t);
    Cell body = schemeBody(t);
    if (!isTagged(body, TAG_QUALIFIED_TYPE)) {
        printType(stdout, t);
        return;
    }
    printStream = stdout;
    Cell rest = snd(fst(snd(body)));
    if (isPair(rest)) {
        printContextList(rest, base);
        printChars(" => ");
    }
    printTypeExpr(snd(snd(body)), PREC_TOP, base);
}

static void describeClass(Class c) {
    const ClassRecord& r = cclass(c);
    bool typeClass = r.arity == 1 && isPair(r.kinds) && fst(r.kinds) == SPEC_STAR;
    if (typeClass) {
        TextWinPrintf("-- type class");
    } else {
        TextWinPrintf("-- constructor class");
        if (kindExpert) {
            TextWinPrintf(" with arity ");
            printKinds(stdout, r.kinds);
        }
    }
    TextWinPrintf("\nclass ");
    if (r.supers != NIL) {
        printContext(stdout, r.supers);
        TextWinPrintf(" => ");
    }
    printPred(stdout, r.head);
    if (r.members != NIL) {
        TextWinPrintf(" where");
        for (Cell ms = r.members; isPair(ms); ms = snd(ms)) {
            Name m = fst(ms);
            TextWinPrintf("\n  ");
            printExp(stdout, m);
            TextWinPrintf(" :: ");
            if (name(m).type == 0) {
                TextWinPrintf("<unknown type>");
            } else {
                printMemberType(name(m).type);
            }
        }
    }
    TextWinPrintf("\n");
    if (r.instances != NIL) {
        TextWinPrintf("\n-- instances:\n");
        for (Cell is = r.instances; isPair(is); is = snd(is)) printInstance(fst(is));
    }
    TextWinPrintf("\n");
}

static void describeName(Name n) {
    const NameRecord& r = name(n);
    printNameWithType(n);
    if (isConstructorNumber(r.number)) {
        TextWinPrintf("  -- data constructor");
    } else if (r.number < 0) {
        TextWinPrintf("  -- class member");
    } else if (r.number == NUMBER_SELECTOR) {
        TextWinPrintf("  -- selector function");
    }
    if (r.primitive != nullptr) TextWinPrintf("   -- primitive");
    TextWinPrintf("\n\n");
}

void describeEntity(Text t) {
    Tycon tc = findTycon(t);
    Class c = findClass(t);
    Name n = findName(t);
    if (tc != 0) describeTycon(tc);
    if (c != 0) describeClass(c);
    if (n != 0) describeName(n);
    if (tc == 0 && c == 0 && n == 0) TextWinPrintf("Unknown reference `%s'\n", textToStr(t));
}

void infoCommand() {
    startNewModule();
    bool any = false;
    for (const char* word = readFilename(); word != nullptr; word = readFilename()) {
        any = true;
        describeEntity(findText(word));
    }
    if (!any) reportLoadedScripts();
}

// ---------------------------------------------------------------- :names

void listMatchingNames() {
    push(NIL);   // the list being collected, a root while names are added
    bool any = false;
    for (const char* word = readFilename(); word != nullptr; word = readFilename()) {
        any = true;
        top() = addNamesMatching(word, top());
    }
    if (!any) top() = addNamesMatching(nullptr, top());
    Cell names = pop();
    if (names == NIL) errorReport(0, "No names selected");

    const int width = getTerminalWidth() - 1;
    int column = 0;
    int count = 0;
    for (; names != NIL; names = snd(names)) {
        const char* s = textToStr(name(fst(names)).text);
        int length = static_cast<int>(std::strlen(s));
        if (column + length + 1 > width) {
            TextWinPrintf("\n");
            column = 0;
        } else if (column > 0) {
            TextWinPrintf(" ");
            column++;
        }
        TextWinPrintf("%s", s);
        column += length;
        count++;
    }
    TextWinPrintf("\n(%d names listed)\n", count);
}
