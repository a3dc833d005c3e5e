// Classes and instances: their declarations and checks, member lists, class levels, overlap, and the instances the system adds by itself.
//
// The parser records each class and instance as it reads it; the static-analysis driver then
// completes the records in phases: class heads before kind inference, the names that
// implement a class after it, then the levels, and the instances in source order.
#include "frontend/classes.h"

#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "frontend/bindings.h"
#include "frontend/kinds.h"
#include "frontend/parseEntry.h"
#include "frontend/parseTree.h"
#include "frontend/typeExprs.h"
#include "runtime/modules.h"
#include "runtime/nativeStack.h"
#include "runtime/primitives.h"
#include "runtime/printer.h"
#include "runtime/text.h"
#include "toplevel/errors.h"
#include "runtime/codeGen.h"
#include "toplevel/options.h"
#include "typecheck/groups.h"
#include "typecheck/subst.h"
#include "typecheck/unify.h"
#include "typecheck/wellKnown.h"

namespace {

bool isApplication(Cell c) { return whatIs(c) == WHAT_APPLICATION; }

bool isTypeVariable(Cell c) { return isPair(c) && (fst(c) == TAG_VARID || fst(c) == TAG_VAROP); }

// The text of a binding's variable: a parsed variable, or a name of the tables.
Text bindingText(Cell v) { return isName(v) ? name(v).text : static_cast<Text>(snd(v)); }

const char* className(Class c) { return textToStr(cclass(c).text); }

// Puts instance i at the end of class c's list (the instances the system adds take no part
// in the overlap check).
void appendInstance(Class c, Inst i) {
    Cell link = cons(i, NIL);
    if (cclass(c).instances == NIL) {
        cclass(c).instances = link;
        return;
    }
    Cell l = cclass(c).instances;
    while (snd(l) != NIL) l = snd(l);
    snd(l) = link;
}

}  // namespace

// ------------------------------------------------ class declarations

// Records a class as the parser reads it; its parts are checked by the driver's phases.
void classDefn(int line, Cell head, Cell decls) {
    Cell context = fst(head);
    Cell pred = snd(head);
    Cell h = getHead(pred);
    int arity = argCount;
    assert(isCon(h));
    Text t = static_cast<Text>(snd(h));
    if (findClass(t) != 0) errorReport(line, "Repeated definition of class \"%s\"", textToStr(t));
    if (findTycon(t) != 0) errorReport(line, "\"%s\" used as both class and type constructor", textToStr(t));
    Class c = newClass(t);
    ClassRecord& r = cclass(c);
    r.line = line;
    r.arity = arity;
    r.head = pred;
    r.supers = context;
    r.members = decls;   // the whole body until checkClassHead splits it
    r.level = 0;
    classDefns = cons(c, classDefns);
}

// The head's arguments become offsets (the first one offset 0) and its identifier the class;
// then the superclasses and member signatures are resolved over the head's variables.
void checkClassHead(Class c) {
    int line = cclass(c).line;
    int n = cclass(c).arity;
    if (n == 0) errorReport(line, "Type variable required in class head");
    List vars = NIL;
    Cell innermost = NIL;   // the application whose function part is the class identifier
    int k = n - 1;
    for (Cell h = cclass(c).head; isApplication(h); h = fst(h), k--) {
        Cell a = snd(h);
        if (!isTypeVariable(a)) errorReport(line, "Type variable required in class head");
        Text t = static_cast<Text>(snd(a));
        if (varIsMember(t, vars) != NIL) errorReport(line, "Repeated type variable \"%s\" in class head", textToStr(t));
        vars = cons(a, vars);
        snd(h) = mkOffset(k);
        innermost = h;
    }
    assert(k == -1 && innermost != NIL);
    fst(innermost) = c;

    currentDeps = NIL;
    for (List ps = cclass(c).supers; ps != NIL; ps = snd(ps)) fst(ps) = depPredExp(line, vars, fst(ps));
    cclass(c).numSupers = length(cclass(c).supers);

    List body = cclass(c).members;
    List defaults = eqnsToBindings(body);
    cclass(c).defaults = defaults;
    List sigs = signatureDecls(body);
    cclass(c).members = sigs;
    for (List ss = sigs; ss != NIL; ss = snd(ss)) checkMemberSig(c, vars, fst(ss));
    cclass(c).kinds = currentDeps;
    currentDeps = NIL;
}

// A member's type quantifies the class's parameters first, then the signature's own
// variables; its context starts with the class's own predicate.
void checkMemberSig(Class c, List vars, Cell sig) {
    int line = intOf(fst(sig));
    Type t = snd(snd(sig));
    collectTypeVars(t, NIL, vars);   // vars is never empty, so it grows in place
    checkTypeVarCount(line, vars, "member function type signature");
    if (isTagged(t, TAG_QUALIFIED_TYPE)) {
        for (List ps = fst(snd(t)); ps != NIL; ps = snd(ps)) fst(ps) = depPredExp(line, vars, fst(ps));
    } else {
        Cell qualified = pair(NIL, t);
        t = pair(TAG_QUALIFIED_TYPE, qualified);
    }
    Cell context = cons(cclass(c).head, fst(snd(t)));
    fst(snd(t)) = context;
    snd(snd(t)) = depFunType(line, vars, snd(snd(t)));
    Cell kinds = copy(length(vars), NIL);
    Cell scheme = pair(kinds, t);
    t = pair(TAG_FORALL, scheme);
    snd(snd(sig)) = t;
    take(cclass(c).arity, vars);
    if (isAmbiguous(t) != NIL) ambigError(line, "class declaration", fst(fst(snd(sig))), t);
}

// ------------------------------------------------ names that implement a class

void checkClassMembers(Class c) {
    List sels = NIL;
    Cell lastSel = NIL;
    for (int i = 0; i < cclass(c).numSupers; i++) {
        Name sel = newSuperSel(c, i);
        appendLink(sels, lastSel, sel);
    }
    cclass(c).superSels = sels;

    List members = NIL;
    Cell lastMember = NIL;
    int k = 1;
    for (List ss = cclass(c).members; ss != NIL; ss = snd(ss)) {
        Cell sig = fst(ss);   // (line, (variables, type)), the variables last written first
        List written = NIL;
        for (List vs = fst(snd(sig)); vs != NIL; vs = snd(vs)) written = cons(fst(vs), written);
        for (; written != NIL; written = snd(written)) {
            Name m = newMember(intOf(fst(sig)), k++, fst(written), snd(snd(sig)));
            appendLink(members, lastMember, m);
        }
    }
    cclass(c).members = members;
    cclass(c).numMembers = k - 1;

    int size = cclass(c).numSupers + cclass(c).numMembers;
    Name dictCon = addPrimCfun(makeClassText("Make.%s", c), size, 0, NIL);
    name(dictCon).line = cclass(c).line;
    cclass(c).dictCon = dictCon;
    // A dictionary of one entry is that entry itself.
    if (size == 1) {
        name(dictCon).defn = nameId;
        if (cclass(c).numMembers == 1) name(fst(members)).number = NUMBER_MEMBER;
    }
    cclass(c).defaultDict = newDefaultDictName(c);
    List defaults = memberBindings("class", c, cclass(c).defaults);
    cclass(c).defaults = defaults;
}

// A member may take over a name that this script's reading left pending; the name then
// counts as defined, so neither a second member nor a top-level binding can take it again.
Name newMember(int line, int k, Cell v, Type type) {
    Text t = static_cast<Text>(snd(v));
    Name n = findName(t);
    if (n != 0 && !pendingForThisModule(n))
        errorReport(line, "Repeated definition for member function \"%s\"", textToStr(t));
    if (n == 0) n = newName(t);
    NameRecord& r = name(n);
    r.defn = NIL;
    r.line = line;
    r.arity = 1;
    r.number = ~k;
    r.type = type;
    return n;
}

Name newSuperSel(Class c, int i) {
    char format[32];
    std::snprintf(format, sizeof format, "sc%d.%s", i, "%s");
    Name n = newName(makeClassText(format, c));
    NameRecord& r = name(n);
    r.line = cclass(c).line;
    r.arity = 1;
    r.number = NUMBER_DICTIONARY;
    return n;
}

Name newDefaultDictName(Class c) {
    Name n = newName(makeClassText("class.%s", c));
    NameRecord& r = name(n);
    r.line = cclass(c).line;
    r.arity = cclass(c).numSupers + 1;
    r.number = NUMBER_ORDINARY;
    return n;
}

Text makeClassText(const char* format, Class c) {
    constexpr std::size_t limit = 128;
    const char* s = className(c);
    if (std::strlen(format) + std::strlen(s) >= limit)
        errorReport(0, "Please use a shorter name for class \"%s\"", s);
    // The format holds one %s, which the name replaces.
    const char* at = std::strstr(format, "%s");
    assert(at != nullptr);
    char buffer[limit];
    std::size_t before = static_cast<std::size_t>(at - format);
    std::memcpy(buffer, format, before);
    std::snprintf(buffer + before, limit - before, "%s%s", s, at + 2);
    return findText(buffer);
}

// ------------------------------------------------ class hierarchy

// A class's level is one more than its superclasses' highest; -1 marks a class whose level
// is being computed, so meeting it again means the hierarchy has a cycle.
int classLevel(Cell c) {
    if (isExt(c)) return 0;
    checkNativeStack();
    if (cclass(c).level < 0) errorReport(cclass(c).line, "Class hierarchy for \"%s\" is not acyclic", className(c));
    if (cclass(c).level == 0) {
        cclass(c).level = -1;
        int highest = 0;
        for (List ps = cclass(c).supers; ps != NIL; ps = snd(ps)) {
            int l = classLevel(getHead(fst(ps)));
            if (l > highest) highest = l;
        }
        cclass(c).level = highest + 1;
    }
    return cclass(c).level;
}

// ------------------------------------------------ member definitions

List memberBindings(const char* where, Class c, List bs) {
    List result = NIL;
    for (; bs != NIL; bs = snd(bs)) {
        Cell b = fst(bs);
        Cell v = fst(b);
        if (!isTypeVariable(v) && !isName(v))   // a pattern binding: (variables, (types, (pattern, rhs)))
            errorReport(rhsLine(snd(snd(snd(b)))), "Pattern binding illegal in %s declaration", where);
        int k = memberNumber(c, bindingText(v));
        if (k < 0) {
            Cell firstAlt = fst(snd(snd(b)));   // (arguments, right-hand side)
            errorReport(rhsLine(snd(firstAlt)), "No member \"%s\" in class \"%s\"", textToStr(bindingText(v)),
                        className(c));
        }
        snd(b) = snd(snd(b));   // the type slot goes
        result = putMemberBinding(k - 1, b, result);
    }
    return result;
}

int memberNumber(Class c, Text t) {
    for (List ms = cclass(c).members; ms != NIL; ms = snd(ms))
        if (name(fst(ms)).text == t) return ~name(fst(ms)).number;
    return -1;
}

List putMemberBinding(int position, Cell definition, List list) {
    if (list == NIL) list = pair(NIL, NIL);
    Cell at = list;
    for (int k = 0; k < position; k++) {
        if (snd(at) == NIL) {
            Cell more = pair(NIL, NIL);
            snd(at) = more;
        }
        at = snd(at);
    }
    fst(at) = definition;
    return list;
}

// ------------------------------------------------ instance declarations

// Records an instance as the parser reads it (newest first; the driver checks them in source order).
void instDefn(int line, Cell head, Cell decls) {
    Inst i = newInst();
    InstanceRecord& r = inst(i);
    r.line = line;
    r.head = snd(head);
    r.specifics = fst(head);
    r.implements = decls;
    instDefns = cons(i, instDefns);
}

void checkInstDefn(Inst i) {
    int line = inst(i).line;
    List vars = collectTypeVars(inst(i).head, NIL, NIL);
    checkTypeVarCount(line, vars, "instance declaration");
    Cell head = depPredExp(line, vars, inst(i).head);
    inst(i).head = head;
    for (List ps = inst(i).specifics; ps != NIL; ps = snd(ps)) fst(ps) = depPredExp(line, vars, fst(ps));
    inst(i).numSpecifics = length(inst(i).specifics);

    Cell c = getHead(head);
    if (!isClass(c)) errorReport(line, "Illegal predicate in instance declaration");
    if (c == classEval) errorReport(line, "Instances of class \"%s\" are generated automatically", className(c));
    inst(i).cls = c;
    instKinds(i, length(vars));
    checkOverlap(i);

    List body = inst(i).implements;
    if (signatureDecls(body) != NIL) errorReport(line, "Type signature decls not permitted in instance decl");
    List bindings = eqnsToBindings(body);
    List implements = memberBindings("instance", c, bindings);
    inst(i).implements = implements;
    inst(i).dict = instDictName(i);
}

// ------------------------------------------------ overlap

namespace {

[[noreturn]] void overlapError(Inst i, Inst x, int base) {
    clearMarks();
    Cell common = copyPred(inst(i).head, base);
    errorStart(inst(i).line);
    TextWinFprintf(stderr, "Overlapping instances for class \"%s\"", className(inst(i).cls));
    TextWinFprintf(stderr, "\n*** This instance   : ");
    printPred(stderr, inst(i).head);
    TextWinFprintf(stderr, "\n*** Overlaps with   : ");
    printPred(stderr, inst(x).head);
    TextWinFprintf(stderr, "\n*** Common instance : ");
    printPred(stderr, common);
    TextWinFprintf(stderr, "\n");
    errorEnd();
}

}  // namespace

// Without overlaps allowed a class's instances stay in declaration order; with them, an
// instance goes in front of the first one it is strictly more specific than.
void checkOverlap(Inst i) {
    substitution(CTRL_RESET);
    Class c = inst(i).cls;
    Cell before = NIL;   // the link in front of the walk's position
    Cell at = cclass(c).instances;
    for (; at != NIL; before = at, at = snd(at)) {
        Inst x = fst(at);
        int bi = newKindedVars(inst(i).kinds);
        int bx = newKindedVars(inst(x).kinds);
        if (!unifyPred(inst(i).head, bi, inst(x).head, bx)) continue;
        if (allowOverlap) {
            bool iInX = instMoreSpecific(i, x);
            bool xInI = instMoreSpecific(x, i);
            if (iInX && !xInI) break;
            if (xInI && !iInX) continue;
        }
        overlapError(i, x, bi);
    }
    Cell link = cons(i, at);
    if (before == NIL) {
        cclass(c).instances = link;
    } else {
        snd(before) = link;
    }
    substitution(CTRL_RESET);
}

bool instMoreSpecific(Inst a, Inst b) {
    int ba = newKindedVars(inst(a).kinds);
    int bb = newKindedVars(inst(b).kinds);
    return matchPred(inst(a).head, ba, inst(b).head, bb);
}

// ------------------------------------------------ instance kinds and dictionaries

// The kinds of an instance's n type variables, found by kind-checking its head and context.
void instKinds(Inst i, int n) {
    emptySubstitution();
    int v = newTyvars(n);
    int line = inst(i).line;
    kindPred(line, v, n, inst(i).head);
    if (!isTagged(inst(i).specifics, TAG_DERIVE))
        for (List ps = inst(i).specifics; ps != NIL; ps = snd(ps)) kindPred(line, v, n, fst(ps));
    List kinds = NIL;
    for (int j = n - 1; j >= 0; j--) {
        Kind k = copyKindvar(v + j);
        kinds = cons(k, kinds);
    }
    inst(i).kinds = kinds;
    emptySubstitution();
}

Name instDictName(Inst i) {
    Name n = newName(inventText());
    name(n).line = inst(i).line;
    name(n).arity = inst(i).numSpecifics;
    name(n).number = NUMBER_DICTIONARY;
    return n;
}

// ------------------------------------------------ added instances

// The evaluation instance of a data type, newtype or built-in type; no code is made for it.
List addEvalInst(int line, Tycon t, int arity, List ctx) {
    Inst i = newInst();
    inst(i).cls = classEval;
    inst(i).line = line;
    inst(i).specifics = ctx;
    inst(i).numSpecifics = length(ctx);
    Cell head = t;
    for (int k = 0; k < arity; k++) head = ap(head, mkOffset(k));
    inst(i).head = ap(classEval, head);
    inst(i).dict = instDictName(i);
    instKinds(i, arity);
    appendInstance(classEval, i);
    return cclass(classEval).instances;
}

namespace {

// The instance of record-row class c for rows that start with label l: its head is
// c (l a r) and its context (field a, r lacks l, c r), over a field and a row variable.
Inst addRecRowInst(Class c, Ext l, Class field, Name (*implement)(Text)) {
    assert(isClass(field));
    Inst i = newInst();
    inst(i).cls = c;
    inst(i).line = 0;
    Cell a = mkOffset(0);
    Cell r = mkOffset(1);
    Cell withField = ap(l, a);
    Cell row = ap(withField, r);
    inst(i).head = ap(c, row);
    inst(i).kinds = extKind;
    Cell rest = ap(c, r);
    List specifics = cons(rest, NIL);
    Cell lacks = ap(l, r);
    specifics = cons(lacks, specifics);
    Cell fieldPred = ap(field, a);
    specifics = cons(fieldPred, specifics);
    inst(i).specifics = specifics;
    inst(i).numSpecifics = 3;
    inst(i).dict = implement(extText(l));
    appendInstance(c, i);
    return i;
}

}  // namespace

Inst addRecShowInst(Class c, Ext l) { return addRecRowInst(c, l, classShow, implementRecShw); }
Inst addRecEqInst(Class c, Ext l) { return addRecRowInst(c, l, classEq, implementRecEq); }
