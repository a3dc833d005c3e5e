// Stand-ins for the modules that are not built yet, so that the command loop runs meanwhile.
//
// Each stand-in is deleted when the real routine lands; what is left here is exactly what
// the interpreter cannot do yet.
#include "toplevel/notYetBuilt.h"

#include "console/console.h"
#include "runtime/storage.h"
#include "toplevel/errors.h"
#include "toplevel/scripts.h"

void notAvailable(const char* what) {
    TextWinPrintf("Sorry, %s is not available yet in this version of Kolu.\n", what);
}

// ---------------------------------------------------------------- control routines

void substitution(int) {}
void staticAnalysis(int) {}
// Stand-ins: the type checker's and the primitives' installs make the built-in types and the
// names that the grammar's actions use (see the end of this file).
static void makeBuiltInTypeCells();
static void makePrimitiveNameCells();
void typeChecker(int what) {
    if (what == CTRL_INSTALL) makeBuiltInTypeCells();
}
void compiler(int) {}
void machine(int) {}
void builtIn(int what) {
    if (what == CTRL_INSTALL) makePrimitiveNameCells();
}

// ---------------------------------------------------------------- scripts and projects

// Only the prelude's slot is filled, and reading it is not built yet: it counts as loaded.
void loadScriptsFrom(int index) {
    if (index == 0) scriptsLoaded = 1;
    if (scriptCount > 1) notAvailable("loading scripts");
}

// The project's own list replaces the scripts named with it, even before projects can be read.
void loadProject(const char*) {
    forgetScriptsFrom(1);
    notAvailable("loading a project");
}

void loadCommand() { notAvailable(":load"); }
void alsoCommand() { notAvailable(":also"); }
void reloadCommand() { notAvailable(":reload"); }
void projectCommand() { notAvailable(":project"); }
void editCommand() { notAvailable(":edit"); }
void findCommand() { notAvailable(":find"); }

// ---------------------------------------------------------------- machine-dependent services

// Stand-in: the primitive that a cycle of indirections becomes (the primitive table's).
Cell nameBlackHole = NIL;

// ---------------------------------------------------------------- big integers (stand-ins)
// Stand-ins for the big-integer module's constructors that the lexer calls for literals
// beyond the Int range; until it exists such a literal is an honest error.

[[noreturn]] static void noBigIntegers() {
    errorReport(0, "Sorry, big integers are not available yet in this version of Kolu");
}
Cell bigInt(int) { noBigIntegers(); }
Cell bigStr(const char*) { noBigIntegers(); }
Cell bigShift(Cell, int, int) { noBigIntegers(); }

// ---------------------------------------------------------------- tables' neighbours (stand-ins)
// Stand-ins used by runtime/tables.cpp, runtime/modules.cpp and runtime/text.cpp until the
// code store, the primitive table and the parse-tree construction define them.

#include "runtime/tables.h"
#include "runtime/text.h"

// Stand-in: the code store's high-water mark (the abstract machine's).
int codeMark = 0;

// Stand-in: the primitive table, empty but for its closing all-zero record.
PrimitiveEntry primitives[] = {{nullptr, 0, nullptr}};

// Stand-in: the code store's report of a primitive name that is not in the table.
void externalPrim(Name n, const char* s) {
    errorReport(name(n).line, "Unknown primitive reference \"%s\"", s);
}


// ---------------------------------------------------------------- well-known cells (stand-ins)
// Stand-ins for the type checker's built-in types and the prelude names it links, which the
// printers (runtime/printDeps.h) recognise. 0 means "not made yet"; the printers cope with it.

#include "runtime/printDeps.h"

Cell typeArrow = 0;
Cell typeList = 0;
Cell typeNoRow = 0;
Cell nameNoRec = 0;
Cell nameFromInt = 0;
Cell nameFromInteger = 0;
Cell nameFromDouble = 0;

// ---------------------------------------------------------------- parser's neighbours (stand-ins)
// The well-known cells and the callbacks that the grammar (frontend/grammar.y) uses, until the
// type checker, the primitives, static analysis and the script loader provide them.

#include "frontend/parseEntry.h"
#include "frontend/parseTree.h"

// Stand-ins: the built-in types and constructors of the type checker's install.
Cell typeUnit = 0;
Cell nameUnit = 0;
Cell nameNil = 0;

static void makeBuiltInTypeCells() {
    typeUnit = newTycon(findText("()"));
    typeArrow = newTycon(findText("(->)"));
    typeList = newTycon(findText("[]"));
    typeNoRow = newTycon(findText("EmptyRow"));
    nameUnit = newName(findText("()"));
    nameNil = newName(findText("[]"));
    nameNoRec = newName(findText("EmptyRec"));
}

// Stand-ins: the predefined names of the primitives' install.
Cell nameNegate = 0;
Cell nameFlip = 0;
Cell nameFrom = 0;
Cell nameFromThen = 0;
Cell nameFromTo = 0;
Cell nameFromThenTo = 0;

static void makePrimitiveNameCells() {
    nameNegate = newName(findText("negate"));
    nameFlip = newName(findText("flip"));
    nameFrom = newName(findText("enumFrom"));
    nameFromThen = newName(findText("enumFromThen"));
    nameFromTo = newName(findText("enumFromTo"));
    nameFromThenTo = newName(findText("enumFromThenTo"));
}

// Stand-in: static analysis keeps each type declaration as (line, (lhs, (rhs, what))).
void tyconDefn(int line, Cell lhs, Cell rhs, Cell what) {
    Cell declaration = pair(lhs, pair(rhs, what));
    Cell entry = pair(mkInt(line), declaration);
    tyconDefns = cons(entry, tyconDefns);
}

// Stand-ins: classes and instances kept as (line, (head, declarations)).
void classDefn(int line, Cell head, Cell decls) {
    Cell declaration = pair(head, decls);
    Cell entry = pair(mkInt(line), declaration);
    classDefns = cons(entry, classDefns);
}
void instDefn(int line, Cell head, Cell decls) {
    Cell declaration = pair(head, decls);
    Cell entry = pair(mkInt(line), declaration);
    instDefns = cons(entry, instDefns);
}

// Stand-ins: the default and primitive declarations, recorded as static analysis records them.
void defaultDefn(int line, Cell types) {
    defaultDefns = types;
    defaultLine = line;
}
void primDefn(Cell line, Cell names, Cell type) {
    Cell entry = pair(line, pair(names, type));
    primDefns = cons(entry, primDefns);
}

// Stand-in: the import chase counts its calls; a test may make the script wait.
int chaseCalls = 0;
bool chaseWaits = false;
bool chase(Cell) {
    chaseCalls++;
    return chaseWaits;
}

// Stand-in: the negation of an Integer (none exist until big integers do).
Cell bigNeg(Cell) { noBigIntegers(); }
