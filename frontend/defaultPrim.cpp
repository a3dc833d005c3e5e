// Default and primitive declarations of scripts: recorded while the script is parsed, checked by the static-analysis driver.
#include "frontend/defaultPrim.h"

#include "console/console.h"
#include "frontend/kinds.h"
#include "frontend/parseEntry.h"
#include "frontend/parseTree.h"
#include "frontend/typeDecls.h"
#include "frontend/typeExprs.h"
#include "runtime/modules.h"
#include "runtime/text.h"
#include "toplevel/errors.h"
#include "typecheck/entail.h"
#include "typecheck/subst.h"
#include "typecheck/wellKnown.h"

// ------------------------------------------------ default declarations

void defaultDefn(int line, Cell types) {
    if (defaultLine != 0) {
        errorStart(line);
        TextWinFprintf(stderr, "Multiple default declarations are not permitted in");
        TextWinFprintf(stderr, "a single script file.\n");
        errorEnd();
    }
    defaultDefns = types;
    defaultLine = line;
}

// The default types are resolved and kind-checked in place, then fully expanded, so that
// defaulting compares them with inferred types directly.
void checkDefaultDefns() {
    if (defaultLine != 0) {
        for (List ts = defaultDefns; ts != NIL; ts = snd(ts)) fst(ts) = depTypeExp(defaultLine, NIL, fst(ts));
        emptySubstitution();
        kindFixList = NIL;
        for (List ts = defaultDefns; ts != NIL; ts = snd(ts)) checkTypeKind(defaultLine, "default type", fst(ts));
        fixKinds();
        emptySubstitution();
        for (List ts = defaultDefns; ts != NIL; ts = snd(ts)) fst(ts) = fullExpand(fst(ts));
    } else {
        defaultDefns = stdDefaults;
    }
    if (classNum == 0) classNum = findClass(findText("Num"));
    for (List ts = defaultDefns; ts != NIL; ts = snd(ts)) {
        // Without a class Num nothing can be an instance of it.
        Cell pred = classNum == 0 ? NIL : ap(classNum, fst(ts));
        if (pred == NIL || provePred(NIL, NIL, pred) == 0)
            errorReport(defaultLine, "Default types must be instances of the Num class");
    }
}

// ------------------------------------------------ primitive declarations

void primDefn(Cell line, Cell names, Cell type) {
    Cell declaration = pair(names, type);
    Cell entry = pair(line, declaration);
    primDefns = cons(entry, primDefns);
}

// Each name is a variable, whose own text names its primitive, or (variable, string) when
// the string names it. All names of the declaration share the one checked type.
void checkPrimDefn(Cell p) {
    int line = intOf(fst(p));
    List names = fst(snd(p));
    emptySubstitution();
    Cell first = isVar(fst(names)) ? fst(names) : fst(fst(names));
    Type t = checkSigType(line, "primitive definition", first, snd(snd(p)));
    snd(snd(p)) = t;
    for (; names != NIL; names = snd(names)) {
        Cell entry = fst(names);
        Cell var = isVar(entry) ? entry : fst(entry);
        Text text = static_cast<Text>(snd(var));
        const char* external = textToStr(isVar(entry) ? text : static_cast<Text>(snd(snd(entry))));
        declarePrimitive(line, text, external, t);
    }
}

// Only a name that the script being read may still define is taken over (see
// pendingForThisModule): a name the install left pending belongs to the prelude alone.
void declarePrimitive(int line, Text t, const char* external, Type type) {
    Name n = findName(t);
    if (n == 0) n = newName(t);
    else if (!pendingForThisModule(n)) errorReport(line, "Redeclaration of primitive \"%s\"", textToStr(t));
    addPrim(line, n, external, type);
}
