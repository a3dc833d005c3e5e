// The static-analysis driver: the phases that check a parsed script or prompt expression, and the module's control routine.
#include "frontend/analysis.h"

#include "frontend/bindings.h"
#include "frontend/classes.h"
#include "frontend/defaultPrim.h"
#include "frontend/depends.h"
#include "frontend/derivedBindings.h"
#include "frontend/deriving.h"
#include "frontend/kinds.h"
#include "frontend/parseEntry.h"
#include "frontend/typeDecls.h"
#include "frontend/typeExprs.h"
#include "runtime/gc.h"
#include "runtime/modules.h"
#include "runtime/text.h"
#include "toplevel/broadcast.h"
#include "toplevel/errors.h"
#include "typecheck/groups.h"
#include "typecheck/subst.h"
#include "typecheck/wellKnown.h"

// ------------------------------------------------ the kind of record labels

Kind extKind = NIL;

// ------------------------------------------------ script

// Each phase runs over its whole list before the next begins: a later phase relies on what
// the earlier ones entered in the tables (kinds need every head, instances every class's
// members, the bindings every constructor).
void checkDefns() {
    staticAnalysis(CTRL_RESET);
    linkPreludeTC();

    for (Cell ts = tyconDefns; ts != NIL; ts = snd(ts)) checkTyconDefn(fst(ts));
    checkSynonyms(tyconDefns);
    for (Cell cs = classDefns; cs != NIL; cs = snd(cs)) checkClassHead(fst(cs));
    Cell groups = tyconClassGroups(tyconDefns, classDefns);
    push(groups);
    for (Cell gs = groups; gs != NIL; gs = snd(gs)) inferGroupKinds(fst(gs));
    drop();
    for (Cell cs = classDefns; cs != NIL; cs = snd(cs)) checkClassMembers(fst(cs));
    for (Cell cs = classDefns; cs != NIL; cs = snd(cs)) classLevel(fst(cs));
    for (Cell ps = primDefns; ps != NIL; ps = snd(ps)) checkPrimDefn(fst(ps));
    primDefns = NIL;
    // The parser collected the instances newest first.
    instDefns = revOnto(instDefns, NIL);
    for (Cell is = instDefns; is != NIL; is = snd(is)) checkInstDefn(fst(is));
    linkPreludeCM();

    for (Cell is = derivedInsts; is != NIL; is = snd(is)) inst(fst(is)).implements = deriveInst(fst(is));
    deriveContexts(derivedInsts);
    checkDataTypes(tyconDefns);
    tyconDefns = NIL;
    instDefns = appendOnto(instDefns, derivedInsts);
    checkDefaultDefns();

    for (Cell ts = typeInDefns; ts != NIL; ts = snd(ts)) checkRestrictionList(fst(ts));
    valDefns = declsToBindings(valDefns);
    for (Cell os = opDefns; os != NIL; os = snd(os)) checkFixityDefined(valDefns, fst(os));
    for (Cell bs = valDefns; bs != NIL; bs = snd(bs)) addTopNames(fst(bs));
    for (Cell ts = typeInDefns; ts != NIL; ts = snd(ts)) checkRestrictionBindings(fst(ts));

    dependencyPhase();

    evalDefaults = defaultDefns;
    staticAnalysis(CTRL_RESET);
}

void dependencyPhase() {
    clearScopes();
    enterBindings(valDefns);
    valDefns = depTopBindings(valDefns);
    for (Cell cs = classDefns; cs != NIL; cs = snd(cs)) depClassBindings(fst(cs));
    for (Cell is = instDefns; is != NIL; is = snd(is)) depInstBindings(fst(is));
    leaveBindings();
}

// ------------------------------------------------ prompt expression

void checkExp() {
    staticAnalysis(CTRL_RESET);
    clearScopes();
    enterBindings(NIL);
    inputExpr = depExpr(0, inputExpr);
    leaveBindings();
    staticAnalysis(CTRL_RESET);
}

// ------------------------------------------------ restricted synonyms

void checkRestrictionList(Cell element) {
    for (Cell es = snd(element); es != NIL; es = snd(es)) {
        Cell entry = fst(es);
        if (!isTagged(entry, SPEC_TYPE_SIGNATURE)) continue;
        valDefns = cons(entry, valDefns);
        fst(es) = fst(fst(snd(snd(entry))));   // the one variable the signature names
    }
}

void checkRestrictionBindings(Cell element) {
    Tycon t = fst(element);
    for (Cell vs = snd(element); vs != NIL; vs = snd(vs)) {
        Text v = static_cast<Text>(snd(fst(vs)));
        if (findName(v) == 0)
            errorReport(tycon(t).line, "No top level binding of \"%s\" for restricted synonym \"%s\"", textToStr(v),
                        textToStr(tycon(t).text));
    }
}

// ------------------------------------------------ fixity declarations

// A constructor operator or a class member of this script has a name but no binding.
void checkFixityDefined(List bs, Cell op) {
    Text t = static_cast<Text>(snd(op));
    if (findBinding(t, bs) != 0) return;
    Name n = findName(t);
    if (n != 0 && nameThisModule(n)) return;
    errorReport(0, "No top level definition for operator symbol \"%s\"", textToStr(t));
}

// ------------------------------------------------ top-level names

void addTopNames(Cell binding) {
    if (isVar(fst(binding))) {
        Cell firstAlt = fst(snd(snd(binding)));   // (arguments, right-hand side)
        addTopName(rhsLine(snd(firstAlt)), fst(binding));
        return;
    }
    int line = rhsLine(snd(snd(snd(binding))));
    for (Cell vs = fst(binding); vs != NIL; vs = snd(vs)) addTopName(line, fst(vs));
}

// A name left pending is taken only by the script that made it (or, for the ones the
// install made, by the prelude); a second definition within the script is left to the
// binding list, which reports it.
void addTopName(int line, Cell v) {
    Text t = static_cast<Text>(snd(v));
    Name n = findName(t);
    if (n != 0 && !pendingForThisModule(n))
        errorReport(line, "Attempt to redefine variable \"%s\"", textToStr(t));
    if (n == 0) {
        n = newName(t);
        name(n).defn = SPEC_DEFN_PENDING;
    }
    name(n).line = line;
}

// ------------------------------------------------ control

// The module's working lists: those of the dependency analysis, of type expressions and
// kinds, of record constructors and of deriving.
static Cell* const analysisLists[] = {&patVars,       &scopeVars,  &scopeBindings,   &scopeDepends,
                                       &sccGroups,     &currentDeps, &kindFixList,    &labelledConstrs,
                                       &derivedInsts,  &derivedVarList};

void staticAnalysis(int what) {
    switch (what) {
        case CTRL_RESET:
            for (Cell* l : analysisLists) *l = NIL;
            derivedVarCount = 0;
            break;
        case CTRL_MARK:
            for (Cell* l : analysisLists) *l = markExpr(*l);
            extKind = markExpr(extKind);
            break;
        case CTRL_INSTALL: {
            staticAnalysis(CTRL_RESET);
            Kind rowToRow = pair(SPEC_ROW, SPEC_ROW);
            extKind = pair(SPEC_STAR, rowToRow);
            break;
        }
        default: break;
    }
}
