// Dependency analysis: the names of right-hand sides and prompt expressions resolved, records checked, bindings split into groups.
//
// Every binding list is analysed in a level of its own: its bindings are resolved one after
// the other, each noting the bindings of its level that it refers to, and the list is then
// split into strongly connected groups, dependencies first, which is the order in which the
// type checker takes them.
#include "frontend/depends.h"

#include <cstring>
#include <initializer_list>

#include "console/console.h"
#include "frontend/bindings.h"
#include "frontend/parseTree.h"
#include "frontend/typeExprs.h"
#include "runtime/nativeStack.h"
#include "runtime/printer.h"
#include "runtime/text.h"
#include "toplevel/errors.h"
#include "typecheck/groups.h"
#include "typecheck/subst.h"

List scopeVars = NIL;
List scopeBindings = NIL;
List scopeDepends = NIL;
List sccGroups = NIL;
int sccCount = 1;

// ------------------------------------------------ scopes

void clearScopes() {
    scopeVars = NIL;
    scopeBindings = NIL;
    scopeDepends = NIL;
}

void enterBindings(List bs) {
    scopeVars = cons(NIL, scopeVars);
    scopeBindings = cons(bs, scopeBindings);
    scopeDepends = cons(NIL, scopeDepends);
}

void leaveBindings() {
    assert(scopeVars != NIL && scopeBindings != NIL && scopeDepends != NIL);
    scopeVars = snd(scopeVars);
    scopeBindings = snd(scopeBindings);
    scopeDepends = snd(scopeDepends);
}

namespace {

// A variable binding's first component is its variable; a pattern binding's is a list.
bool isVarBinding(Cell b) { return isVar(fst(b)); }

// The slot of a binding that carries one.
Cell& depsSlot(Cell b) { return fst(snd(b)); }

Text textOf(Cell varOrCon) { return static_cast<Text>(snd(varOrCon)); }

// A local declaration list becomes bindings, resolved in a new level of their own; returns
// their groups. The caller analyses what the bindings scope over in that level, then leaves it.
List localBindings(Cell decls) {
    List bs = declsToBindings(decls);
    enterBindings(bs);
    return depBindings(bs);
}

}  // namespace

// ------------------------------------------------ binding lists

void addDepsSlot(Cell b) {
    Cell rest = pair(NIL, snd(b));
    snd(b) = rest;
}

void dropDepsSlot(Cell b) { snd(b) = snd(snd(b)); }

void dropDepsSlots(List group) {
    for (Cell bs = group; bs != NIL; bs = snd(bs)) dropDepsSlot(fst(bs));
}

List depBindings(List bs) {
    for (Cell l = bs; l != NIL; l = snd(l)) addDepsSlot(fst(l));
    for (Cell l = bs; l != NIL; l = snd(l)) depBinding(fst(l));
    List groups = bindingGroups(bs);
    for (Cell gs = groups; gs != NIL; gs = snd(gs)) dropDepsSlots(fst(gs));
    return groups;
}

List depTopBindings(List bs) {
    setGoal("Dependency analysis", length(bs));
    for (Cell l = bs; l != NIL; l = snd(l)) addDepsSlot(fst(l));
    int i = 0;
    for (Cell l = bs; l != NIL; l = snd(l), i++) {
        emptySubstitution();
        depBinding(fst(l));
        soFar(i);
    }
    List groups = bindingGroups(bs);
    for (Cell gs = groups; gs != NIL; gs = snd(gs)) dropDepsSlots(fst(gs));
    done();
    return groups;
}

void depBinding(Cell b) {
    fst(scopeDepends) = NIL;
    if (isVarBinding(b)) {
        Cell typed = snd(snd(b));   // (type slot, alternatives)
        for (Cell as = snd(typed); as != NIL; as = snd(as)) depAlt(fst(as));
        if (fst(typed) == NIL) {
            Cell implicit = pair(TAG_IMPLICIT_TYPE, fst(scopeDepends));
            fst(typed) = implicit;
        }
    } else {
        depRhs(snd(snd(snd(snd(b)))));   // (types slot, (pattern, right-hand side))
    }
    depsSlot(b) = fst(scopeDepends);
}

// ------------------------------------------------ member bindings

void depMemberBindings(List members) {
    for (Cell ms = members; ms != NIL; ms = snd(ms))
        if (fst(ms) != NIL)
            for (Cell as = snd(fst(ms)); as != NIL; as = snd(as)) depAlt(fst(as));
}

void depClassBindings(Class c) { depMemberBindings(cclass(c).defaults); }

void depInstBindings(Inst i) { depMemberBindings(inst(i).implements); }

// ------------------------------------------------ right-hand sides

void depAlt(Cell a) {
    Cell saved = fst(scopeVars);
    enterScopedTyvars();
    bindPats(rhsLine(snd(a)), fst(a));
    depRhs(snd(a));
    fst(a) = leaveScopedTyvars(fst(a));
    fst(scopeVars) = saved;
}

void depRhs(Cell r) {
    checkNativeStack();
    switch (whatIs(r)) {
        case TAG_LET: {
            Cell local = snd(r);   // (declarations, right-hand side)
            fst(local) = localBindings(fst(local));
            depRhs(snd(local));
            leaveBindings();
            break;
        }
        case TAG_GUARDED:
            for (Cell gs = snd(r); gs != NIL; gs = snd(gs)) depGuard(fst(gs));
            break;
        default: snd(r) = depExpr(intOf(fst(r)), snd(r)); break;
    }
}

void depGuard(Cell g) { depGuardPair(intOf(fst(g)), snd(g)); }

void depGuardPair(int line, Cell gp) {
    fst(gp) = depExpr(line, fst(gp));
    snd(gp) = depExpr(line, snd(gp));
}

// ------------------------------------------------ expressions

namespace {

[[noreturn]] void illegalInExpression(int line, const char* what) {
    errorReport(line, "Illegal `%s' in expression", what);
}

// A record extension: an application whose function part applies a label to a value.
bool isRecordExtension(Cell e) {
    return whatIs(e) == WHAT_APPLICATION && whatIs(fst(e)) == WHAT_APPLICATION && isExt(fst(fst(e)));
}

}  // namespace

Cell depExpr(int line, Cell e) {
    checkNativeStack();
    switch (whatIs(e)) {
        case TAG_VARID:
        case TAG_VAROP: return depVar(line, e);
        case TAG_CONID:
        case TAG_CONOP: return findConstructor(line, textOf(e));
        case TAG_LET: {
            Cell local = snd(e);   // (declarations, body)
            fst(local) = localBindings(fst(local));
            snd(local) = depExpr(line, snd(local));
            leaveBindings();
            return e;
        }
        case TAG_IF: depIf(line, snd(e)); return e;
        case TAG_LAMBDA: depAlt(snd(e)); return e;
        case TAG_LIST:
            for (Cell xs = snd(e); xs != NIL; xs = snd(xs)) fst(xs) = depExpr(line, fst(xs));
            return e;
        case TAG_DO:
        case TAG_COMPREHENSION: depQuals(line, snd(e), snd(snd(e))); return e;
        case TAG_TYPE_ANNOTATION: {
            Cell annotated = snd(e);   // (expression, type)
            fst(annotated) = depExpr(line, fst(annotated));
            snd(annotated) = checkSigType(line, "expression", fst(annotated), snd(annotated));
            return e;
        }
        case TAG_CASE: {
            Cell c = snd(e);   // (scrutinee, alternatives)
            fst(c) = depExpr(line, fst(c));
            for (Cell as = snd(c); as != NIL; as = snd(as)) depCaseAlt(line, fst(as));
            return e;
        }
        case TAG_FIELD_CONSTRUCTION: depConFlds(line, e, false); return e;
        case TAG_FIELD_UPDATE: depUpdate(line, e); return e;
        case WHAT_APPLICATION:
            if (isRecordExtension(e)) return depRecord(line, e);
            // Each argument, the last first, then the head; a function part that is itself a
            // record extension is taken whole.
            snd(e) = depExpr(line, snd(e));
            fst(e) = depExpr(line, fst(e));
            return e;
        case TAG_AS_PATTERN: illegalInExpression(line, "@");
        case TAG_LAZY_PATTERN: illegalInExpression(line, "~");
        case SPEC_WILDCARD: illegalInExpression(line, "_");
        case WHAT_EXT: errorReport(line, "Illegal application of record");
        case TAG_STRING:
        case TAG_INT:
        case TAG_FLOAT:
        case TAG_BIG_POSITIVE:
        case TAG_BIG_NEGATIVE:
        case SPEC_BIG_ZERO:
        case TAG_LABEL_SELECTOR:
        case WHAT_NAME:
        case WHAT_TUPLE:
        case WHAT_CHAR: return e;
        default: internal("in depExpr");
    }
}

void depIf(int line, Cell e) {
    Cell branches = snd(e);   // (then, else)
    fst(e) = depExpr(line, fst(e));
    fst(branches) = depExpr(line, fst(branches));
    snd(branches) = depExpr(line, snd(branches));
}

void depQuals(int line, Cell e, List qs) {
    checkNativeStack();
    if (qs == NIL) {
        fst(e) = depExpr(line, fst(e));
        return;
    }
    Cell q = fst(qs);
    switch (whatIs(q)) {
        case TAG_GUARD_QUALIFIER:
        case TAG_DO_EXPRESSION:
            snd(q) = depExpr(line, snd(q));
            depQuals(line, e, snd(qs));
            break;
        case TAG_LET_QUALIFIER:
            snd(q) = localBindings(snd(q));
            depQuals(line, e, snd(qs));
            leaveBindings();
            break;
        case TAG_GENERATOR: {
            Cell gen = snd(q);   // (pattern, expression)
            Cell saved = fst(scopeVars);
            snd(gen) = depExpr(line, snd(gen));
            enterScopedTyvars();
            fst(gen) = bindPat(line, fst(gen));
            depQuals(line, e, snd(qs));
            fst(gen) = leaveScopedTyvars(fst(gen));
            fst(scopeVars) = saved;
            break;
        }
        default: internal("depQuals");
    }
}

void depCaseAlt(int line, Cell a) {
    Cell saved = fst(scopeVars);
    enterScopedTyvars();
    fst(a) = bindPat(line, fst(a));
    depRhs(snd(a));
    fst(a) = leaveScopedTyvars(fst(a));
    fst(scopeVars) = saved;
}

Cell depVar(int line, Cell v) {
    Text t = textOf(v);
    for (Cell vs = scopeVars, bs = scopeBindings, ds = scopeDepends; bs != NIL;
         vs = snd(vs), bs = snd(bs), ds = snd(ds)) {
        if (Cell bound = varIsMember(t, fst(vs)); bound != NIL) return bound;
        if (Cell b = findBinding(t, fst(bs)); b != 0) {
            if (cellIsMember(b, fst(ds)) == NIL) fst(ds) = cons(b, fst(ds));
            return isVarBinding(b) ? fst(b) : v;
        }
    }
    Name n = findName(t);
    if (n == 0) errorReport(line, "Undefined variable \"%s\"", textToStr(t));
    return n;
}

// ------------------------------------------------ records

namespace {

// The data type that constructor c builds: the result of its type past its quantifier,
// context, existential and rank-2 marks and its arguments.
Tycon dataTypeOf(Name c) {
    Type t = name(c).type;
    if (isTagged(t, TAG_FORALL)) t = snd(snd(t));
    if (isTagged(t, TAG_QUALIFIED_TYPE)) t = snd(snd(t));
    if (isTagged(t, TAG_EXISTENTIAL)) t = snd(snd(t));
    if (isTagged(t, TAG_RANK2)) t = snd(snd(t));
    for (int k = 0; k < name(c).arity; k++) t = snd(t);
    Cell h = getHead(t);
    if (!isTycon(h)) internal("depConFlds");
    return h;
}

// The selector whose field list holds constructor c at position k, or 0.
Name selectorOf(Tycon t, Name c, int k) {
    Cell defn = tycon(t).defn;
    if (isTagged(defn, TAG_QUALIFIED_TYPE)) defn = snd(snd(defn));
    for (Cell ns = defn; ns != NIL; ns = snd(ns)) {
        Name s = fst(ns);
        if (name(s).number != NUMBER_SELECTOR) continue;
        for (Cell fs = name(s).defn; fs != NIL; fs = snd(fs))
            if (fst(fst(fs)) == c && intOf(snd(fst(fs))) == k) return s;
    }
    return 0;
}

// Whether one of the field bindings (label, value) has selector s as its label.
bool definesField(List fields, Name s) {
    for (Cell fs = fields; fs != NIL; fs = snd(fs))
        if (fst(fst(fs)) == s) return true;
    return false;
}

// The report of a construction that leaves strict field k of its constructor undefined;
// the field is named by its selector, or by its position when it has none.
[[noreturn]] void strictFieldMissing(int line, Cell e, Name s, int k) {
    errorStart(line);
    TextWinFprintf(stderr, "Construction does not define strict field");
    TextWinFprintf(stderr, "\nExpression : ");
    printExp(stderr, e);
    TextWinFprintf(stderr, "\nField      : ");
    if (s != 0) printExp(stderr, s);
    else TextWinFprintf(stderr, "%d", k);
    TextWinFprintf(stderr, "\n");
    errorEnd();
}

// A message, with the quoted text when there is one, followed by the printed expression e
// and a newline.
[[noreturn]] void reportWithExpr(int line, Cell e, const char* before, const char* text = nullptr,
                                 const char* after = "") {
    errorStart(line);
    if (text == nullptr) TextWinFprintf(stderr, "%s", before);
    else TextWinFprintf(stderr, "%s\"%s\"%s", before, text, after);
    printExp(stderr, e);
    TextWinFprintf(stderr, "\n");
    errorEnd();
}

}  // namespace

void depConFlds(int line, Cell e, bool isPattern) {
    Cell body = snd(e);   // (constructor identifier, field bindings)
    Name c = findConstructor(line, textOf(fst(body)));
    List fields = snd(body);
    if (fields != NIL) {
        List cs = depFields(line, e, fields, isPattern);
        if (cellIsMember(c, cs) == NIL)
            reportWithExpr(line, e, "Constructor ", textToStr(name(c).text), " does not have selected fields in ");
    }
    fst(body) = c;
    if (isPattern || !isPair(name(c).defn)) return;

    Tycon t = dataTypeOf(c);
    for (Cell ks = fst(name(c).defn); ks != NIL; ks = snd(ks)) {
        int k = intOf(fst(ks));
        Name s = selectorOf(t, c, k);
        if (s == 0 || !definesField(fields, s)) strictFieldMissing(line, e, s, k);
    }
}

List depUpdate(int line, Cell e) {
    Cell body = snd(e);   // (expression, (constructors, field bindings))
    List fields = snd(snd(body));
    if (fields == NIL) errorReport(line, "Empty field list in update");
    fst(body) = depExpr(line, fst(body));
    List cs = depFields(line, e, fields, false);
    fst(snd(body)) = cs;
    return cs;
}

List depFields(int line, Cell e, List fields, bool isPattern) {
    List result = NIL;
    List seen = NIL;
    for (Cell fs = fields; fs != NIL; fs = snd(fs)) {
        Cell f = fst(fs);
        if (isVar(f)) {   // a field named alone stands for the variable of its name
            f = pair(f, f);
            fst(fs) = f;
        }
        Text label = textOf(fst(f));
        Name s = findName(label);
        if (s == 0 || name(s).number != NUMBER_SELECTOR)
            errorReport(line, "\"%s\" is not a selector function/field name", textToStr(label));
        fst(f) = s;

        if (fs == fields) {
            for (Cell ls = name(s).defn; ls != NIL; ls = snd(ls)) result = cons(fst(fst(ls)), result);
        } else {
            if (cellIsMember(s, seen) != NIL)
                errorReport(line, "Repeated field name \"%s\" in field list", textToStr(label));
            // Keep, in place and reversed, the constructors that s has a field of too.
            List kept = NIL;
            for (Cell cs = result; cs != NIL;) {
                Cell next = snd(cs);
                bool has = false;
                for (Cell ls = name(s).defn; ls != NIL && !has; ls = snd(ls)) has = fst(fst(ls)) == fst(cs);
                if (has) {
                    snd(cs) = kept;
                    kept = cs;
                }
                cs = next;
            }
            result = kept;
        }
        seen = cons(s, seen);
        if (result == NIL) reportWithExpr(line, e, "No constructor has all of the fields specified in ");
        snd(f) = isPattern ? checkPat(line, snd(f)) : depExpr(line, snd(f));
    }
    return result;
}

Cell depRecord(int line, Cell e) {
    List sorted = NIL;   // the (label, value) applications, labels in descending order
    Cell rest = e;
    for (; isRecordExtension(rest); rest = snd(rest)) {
        Cell field = fst(rest);
        const char* label = textToStr(extText(fst(field)));
        Cell* at = &sorted;
        for (; *at != NIL; at = &snd(*at)) {
            int order = std::strcmp(textToStr(extText(fst(fst(*at)))), label);
            if (order == 0) reportWithExpr(line, e, "Repeated label ", label, " in record ");
            if (order < 0) break;
        }
        Cell link = cons(field, *at);
        *at = link;
        snd(field) = depExpr(line, snd(field));
    }
    rest = depExpr(line, rest);
    return revOnto(sorted, rest);
}

// ------------------------------------------------ grouping

namespace {

// Where a node of a grouping keeps its dependencies, then its number, then 0.
using SlotOf = Cell& (*)(Cell);

Cell& bindingSlot(Cell b) { return depsSlot(b); }
Cell& tyconOrClassSlot(Cell x) { return isTycon(x) ? tycon(x).kind : cclass(x).kinds; }

// One step of the strongly-connected-components search: numbers x, visits what it depends
// on, and completes x's group when x is the first of it that was reached. Returns the
// lowest number reached from x.
int visitNode(Cell x, SlotOf slot) {
    checkNativeStack();
    int own = sccCount++;
    int low = own;
    List deps = slot(x);
    slot(x) = mkInt(own);
    push(x);
    for (Cell ds = deps; ds != NIL; ds = snd(ds)) {
        Cell d = fst(ds);
        int m = isInt(slot(d)) ? intOf(slot(d)) : visitNode(d, slot);
        low = sccMin(low, m);
    }
    if (low != own) return low;
    List group = NIL;
    Cell y;
    do {
        y = pop();
        slot(y) = mkInt(0);
        group = cons(y, group);
    } while (y != x);
    sccGroups = cons(group, sccGroups);
    return low;
}

// The groups of the nodes of each root list, in order, whose slots hold no number yet.
List groupsOf(List first, List second, SlotOf slot) {
    sp = -1;
    sccGroups = NIL;
    sccCount = 1;
    for (Cell xs : {first, second})
        for (; xs != NIL; xs = snd(xs))
            if (!isInt(slot(fst(xs)))) visitNode(fst(xs), slot);
    List groups = revOnto(sccGroups, NIL);
    sccGroups = NIL;
    return groups;
}

}  // namespace

List bindingGroups(List bs) { return groupsOf(bs, NIL, bindingSlot); }

int visitBinding(Cell b) { return visitNode(b, bindingSlot); }

List tyconClassGroups(List tycons, List classes) { return groupsOf(tycons, classes, tyconOrClassSlot); }

int visitTyconOrClass(Cell x) { return visitNode(x, tyconOrClassSlot); }
