// The type checker's entry points, and the definitions it makes for field selectors, class defaults and instances.
#include "typecheck/typeCheck.h"

#include <string>

#include "console/console.h"
#include "frontend/parseEntry.h"
#include "frontend/typeDecls.h"
#include "runtime/primitives.h"
#include "runtime/printer.h"
#include "runtime/text.h"
#include "toplevel/broadcast.h"
#include "toplevel/errors.h"
#include "typecheck/assume.h"
#include "typecheck/entail.h"
#include "typecheck/groups.h"
#include "typecheck/infer.h"
#include "typecheck/knownInstances.h"
#include "typecheck/subst.h"
#include "typecheck/unify.h"
#include "typecheck/wellKnown.h"

// ------------------------------------------------ small builders

static Cell entryPred(Cell e) { return fst(e); }
// An entry has the shape (predicate, (base, dictionary)). The base is boxed as an integer cell,
// and the predicate means nothing without it, because its offsets are counted from that base.
static int entryOff(Cell e) { return intOf(fst(snd(e))); }
static Cell entryDict(Cell e) { return snd(snd(e)); }

static Cell freshVar() { return pair(TAG_VARID, static_cast<Cell>(inventText())); }
static Cell freshDictVar() { return pair(TAG_DICT_VAR, static_cast<Cell>(inventDictText())); }

// An evidence entry for pred under base o, proved by dictionary variable d.
static Cell evidenceEntry(Cell pred, int o, Cell d) {
    Cell off = mkInt(o);
    Cell info = pair(off, d);
    return pair(pred, info);
}

// A right-hand side (line, e).
static Cell simpleRhs(int line, Cell e) {
    Cell l = mkInt(line);
    return pair(l, e);
}

// A list of one alternative (parameters, right-hand side).
static List oneAlt(List params, Cell rhs) {
    Cell alt = pair(params, rhs);
    return cons(alt, NIL);
}

// A binding (variable, alternatives) with one alternative without parameters.
static Cell simpleBinding(Cell var, int line, Cell e) {
    Cell rhs = simpleRhs(line, e);
    List alts = oneAlt(NIL, rhs);
    return pair(var, alts);
}

// A right-hand side that binds one group around (line, e).
static Cell letRhs(List group, int line, Cell e) {
    // The result is (TAG_LET, (groups, (line, e))), the shape translateRhs takes apart. The group
    // is a single element of the outer list, so its bindings stay together and may refer to one
    // another.
    Cell inner = simpleRhs(line, e);
    List groups = cons(group, NIL);
    Cell body = pair(groups, inner);
    return pair(TAG_LET, body);
}

// The arrow type a -> r.
static Type arrowTo(Type a, Type r) {
    // The tree is ap(ap(typeArrow, a), r). That is why typeSel reads an argument type as
    // snd(fst(t)) and moves on to the result with snd(t).
    Cell arrow = ap(typeArrow, a);
    return ap(arrow, r);
}

// Returned by reference, so an assignment replaces the top frame in place without pushing one. The
// stack must not be empty.
static Cell& groupFrame() { return fst(groupAssumStack); }
static Cell& usesFrame() { return fst(groupUsesStack); }

// ------------------------------------------------ selectors

Cell typeSel(Name s) {
    int line = name(s).line;
    Type recType = NIL, fieldType = NIL;
    int recOff = 0, fieldOff = 0, fieldCount = 0;
    List alts = NIL;
    Cell x = freshVar();
    emptySubstitution();
    outstandingPreds = NIL;
    for (List cs = name(s).defn; cs != NIL; cs = snd(cs)) {
        // Each element of the definition is (constructor, position), with positions counted from
        // 1. For position 2 of arity 3 the first loop adds one wildcard, x takes the second place
        // and the last loop adds one more wildcard, giving con _ x _.
        Name con = fst(fst(cs));
        int position = intOf(snd(fst(cs)));
        instantiate(name(con).type);
        int o = typeOff;
        int m = typeFree;
        Type t = typeIs;
        for (List ps = predsAre; ps != NIL; ps = snd(ps)) newEvidence(fst(ps), o);
        // A tagged type keeps its arrow type one level further in, so the tag and the part before
        // the type are skipped before arguments are counted off.
        if (isTagged(t, TAG_RANK2)) t = snd(snd(t));
        Cell pat = con;
        for (int i = 1; i < position; i++) {
            pat = ap(pat, SPEC_WILDCARD);
            t = snd(t);
        }
        Type field = dropRank1(snd(fst(t)), o, m);
        pat = ap(pat, x);
        t = snd(t);
        for (int i = position; i < name(con).arity; i++) {
            pat = ap(pat, SPEC_WILDCARD);
            t = snd(t);
        }
        // The first constructor fixes the record type and later ones are unified with it, each
        // side read under its own base. A failure here is an internal error, not a report to the
        // user.
        if (recType == NIL) {
            recType = t;
            recOff = o;
        } else if (!unify(recType, recOff, t, o)) {
            internal("typeSel1");
        }
        // Field types are compared as schemes, not unified, so a field that is merely more special
        // in one constructor is reported rather than silently narrowed. The types are lifted only
        // to print them.
        if (fieldType == NIL) {
            fieldType = field;
            fieldOff = o;
            fieldCount = m;
        } else if (!sameSchemes(field, fieldType)) {
            Type mine = liftRank1(field, o, m);
            Type first = liftRank1(fieldType, fieldOff, fieldCount);
            errorStart(line);
            TextWinFprintf(stderr, "Mismatch in field types for selector \"%s\"", textToStr(name(s).text));
            TextWinFprintf(stderr, "\n*** Field type     : ");
            printType(stderr, mine);
            TextWinFprintf(stderr, "\n*** Does not match : ");
            printType(stderr, first);
            TextWinFprintf(stderr, "\n");
            errorEnd();
        }
        List params = cons(pat, NIL);
        Cell rhs = simpleRhs(line, x);
        Cell alt = pair(params, rhs);
        alts = cons(alt, alts);
    }
    // The definition lists the constructors last first, so the alternatives, each put in
    // front, are now in constructor order.
    if (recType == NIL || fieldType == NIL) internal("typeSel2");

    clearMarks();
    outstandingPreds = dropEntailedPreds(outstandingPreds);
    Type rec = copyType(recType, recOff);
    instantiate(fieldType);
    // A quantified field type has just been given new variables, so it is read under the new base.
    // Any other field type stays under the first constructor's base, the one recType also uses, so
    // that the variables shared by record and field remain the same.
    int fo = isTagged(fieldType, TAG_FORALL) ? typeOff : fieldOff;
    List fieldContext = predsAre;
    Type result = copyType(typeIs, fo);
    // A field with a context of its own holds a function of dictionaries. With two predicates the
    // right-hand side x becomes x d1 d2, and the entries join the outstanding predicates so that
    // the selector takes d1 and d2 as parameters.
    if (fieldContext != NIL) {
        List entries = makeEvidenceList(fieldContext, fo);
        for (List as = alts; as != NIL; as = snd(as)) {
            Cell rhs = snd(fst(as));
            Cell e = snd(rhs);
            for (List es = entries; es != NIL; es = snd(es)) e = ap(e, entryDict(fst(es)));
            snd(rhs) = e;
        }
        outstandingPreds = appendOnto(outstandingPreds, entries);
    }
    // The context is copied after the record and result types with no clearing of marks in
    // between, so a variable they share gets one generic number throughout the scheme.
    List context = copyPredList(outstandingPreds);
    Type fn = arrowTo(rec, result);
    Type scheme = makeScheme(context, fn);
    name(s).type = scheme;
    // The dictionary parameters come before the record: two outstanding predicates give arity 3.
    // The loop below adds the matching parameters to the alternatives, so the predicate list must
    // not change between the two steps.
    name(s).arity = length(outstandingPreds) + 1;
    for (List as = alts; as != NIL; as = snd(as)) prependDictArgs(outstandingPreds, fst(as));
    return pair(s, alts);
}

// ------------------------------------------------ member bindings

[[noreturn]] static void extraContextReport(int line, Name m, Type expected, List left) {
    List missing = copyPredList(left);
    errorStart(line);
    TextWinFprintf(stderr, "Implementation of %s requires extra context", textToStr(name(m).text));
    TextWinFprintf(stderr, "\n*** Expected type   : ");
    printType(stderr, expected);
    TextWinFprintf(stderr, "\n*** Missing context : ");
    printContext(stderr, missing);
    TextWinFprintf(stderr, "\n");
    errorEnd();
}

// Checks the alternatives of one member against its declared type, specialised to pred under base
// o. Predicates left by the alternatives must follow from the member's own context and the given
// evidence; then the type is copied out again and compared with the one expected. The alternatives
// are changed in place, gaining the dictionary parameters of the member's own context.
void typeMember(const char* what, Name m, List alts, List evidence, Cell pred, int o) {
    int line = rhsLine(snd(fst(alts)));
    instantiate(name(m).type);
    int b = typeOff;
    int n = typeFree;
    List memberContext = predsAre;
    Type body = dropRank2(typeIs, b, n);
    List entries = makeEvidenceList(memberContext, b);
    // The class predicate comes first in a member's context. Unifying it with pred turns the
    // general member type into the one wanted for this class or instance, so it must happen before
    // the expected type is copied.
    if (entries == NIL || !unifyPred(entryPred(fst(entries)), b, pred, o)) internal("typeMember1");

    clearMarks();
    // The expected type is copied before any alternative is typed, because typing can bind its
    // variables. If a -> a is expected and an alternative forces a to be Int, the later copy reads
    // Int -> Int and the comparison fails.
    List expectedContext = copyPredList(entries);
    Type expectedBody = liftRank2(body, b, n);
    Type expected = makeScheme(expectedContext, expectedBody);

    groupFrame() = NIL;
    usesFrame() = SPEC_USES_NOT_TRACKED;
    openPendingBtyvs();
    outstandingPreds = NIL;
    List own = snd(entries);   // the member's own context, after the class predicate
    for (List as = alts; as != NIL; as = snd(as)) {
        typeAlternative(what, m, fst(as), body, b, n);
        // Only the member's own predicates become parameters. The class dictionary is not among
        // them, since the evidence list already supplies it.
        prependDictArgs(own, fst(as));
    }
    leavePendingBtyvs();

    // own is the tail of entries, which is read again for the inferred context. Joining onto a
    // duplicate keeps the surrounding evidence out of that context.
    List ownCopy = dupList(own);
    List given = appendOnto(ownCopy, evidence);
    clearMarks();
    List left = reduceAgainstContext(given, NIL);
    // Defaulting is tried only while predicates are outstanding. When it reports a change, the
    // reduction runs again and carries along what the first round left over.
    if (outstandingPreds != NIL && applyDefaults(genvarType(body, b, NIL))) left = reduceAgainstContext(given, left);
    if (left != NIL) extraContextReport(line, m, expected, left);

    // Numbering starts again and the copies are made in the same order as for the expected type,
    // context first and then body. Equal types therefore get equal generic numbers, which the
    // comparison depends on.
    resetGenerics();
    List inferredContext = copyPredList(entries);
    Type inferredBody = liftRank2(body, b, n);
    Type inferred = makeScheme(inferredContext, inferredBody);
    if (!sameSchemes(inferred, expected)) notGeneralReport(line, m, expected, inferred);
    if (outstandingPreds != NIL) cantJustifyReport(line, what, m, inferred, inferredContext);
}

// ------------------------------------------------ class defaults

// The binding of a member that has no default: a call of error that names the member. The
// text is cut first and then stored as a string literal keeps it (a backslash doubled), so a
// cut never splits a stored escape and the member's name cannot run on into other text.
static Cell undefinedMemberBinding(int line, Name m, Cell y) {
    std::string text = std::string("Undefined member: ") + textToStr(name(m).text);
    // The limit applies before backslashes are doubled, so the stored text can exceed it by one
    // character for each backslash kept.
    if (text.size() > static_cast<std::size_t>(model::undefinedMemberText)) text.resize(model::undefinedMemberText);
    std::string stored;
    for (char c : text) {
        stored += c;
        if (c == '\\') stored += '\\';
    }
    Cell message = pair(TAG_STRING, static_cast<Cell>(findText(stored.c_str())));
    Cell call = ap(nameError, message);
    return simpleBinding(y, line, call);
}

// Defines the default dictionary as a function of the superclass dictionaries and the finished
// dictionary d, then one selector for each superclass and member. Defaults reach other members
// through d, so an instance that supplies its own member is seen by the defaults too. The
// variables in params are the function's arguments, while those in slots name the same positions
// in the selectors' pattern.
void typeClassDefaults(Class c) {
    int line = cclass(c).line;
    int beta = newKindedVars(cclass(c).kinds);
    List evidence = makeEvidenceList(cclass(c).supers, beta);
    Cell d = freshDictVar();
    Name con = cclass(c).dictCon;
    Cell e = con, pat = con;
    List params = NIL, slots = NIL;
    for (List es = evidence; es != NIL; es = snd(es)) {
        Cell dv = entryDict(fst(es));
        e = ap(e, dv);
        Cell xv = freshVar();
        pat = ap(pat, xv);
        slots = cons(xv, slots);
        params = cons(dv, params);
    }
    // d is the last parameter, after the superclass dictionaries in class order. typeInstDefn
    // applies the default dictionary in exactly this order, so the two must change together.
    List last = cons(d, NIL);
    params = revOnto(params, last);
    slots = revOnto(slots, NIL);
    Cell own = evidenceEntry(cclass(c).head, beta, d);
    List ownList = cons(own, NIL);
    evidence = appendOnto(evidence, ownList);

    List defaults = cclass(c).defaults;
    List bindings = NIL, members = NIL;
    for (List ms = cclass(c).members; ms != NIL; ms = snd(ms)) {
        Name m = fst(ms);
        Cell y = freshVar();
        Cell binding = NIL;
        // The defaults run parallel to the members. A NIL element means the member has no default,
        // and a list that ends early means the same for the members that remain.
        if (defaults != NIL) {
            binding = fst(defaults);
            defaults = snd(defaults);
        }
        if (binding != NIL) {
            // The binding's own variable is replaced by y, which is also what the dictionary
            // expression refers to.
            fst(binding) = y;
            typeMember("default member binding", m, snd(binding), evidence, cclass(c).head, beta);
        } else {
            binding = undefinedMemberBinding(line, m, y);
        }
        bindings = cons(binding, bindings);
        e = ap(e, y);
        pat = ap(pat, y);
        members = cons(y, members);
    }
    members = revOnto(members, NIL);

    // A class without members gets a plain right-hand side, so no let with an empty group is
    // built.
    Cell rhs = bindings != NIL ? letRhs(bindings, line, e) : simpleRhs(line, e);
    Name dd = cclass(c).defaultDict;
    name(dd).defn = oneAlt(params, rhs);
    genDefns = cons(dd, genDefns);
    cclass(c).defaults = NIL;

    // Each selector takes the dictionary apart with the same pattern.
    List patParam = cons(pat, NIL);
    // slots is in the same order as superSels and moves with it. With one superclass and two
    // members the pattern is con x1 y1 y2: the superclass selector returns x1 and the second
    // member returns y2.
    for (List ss = cclass(c).superSels; ss != NIL; ss = snd(ss), slots = snd(slots)) {
        Name sel = fst(ss);
        Cell selRhs = simpleRhs(line, fst(slots));
        name(sel).defn = oneAlt(patParam, selRhs);
        genDefns = cons(sel, genDefns);
    }
    for (List ms = cclass(c).members; ms != NIL; ms = snd(ms), members = snd(members)) {
        Name m = fst(ms);
        Cell memberRhs = simpleRhs(name(m).line, fst(members));
        name(m).defn = oneAlt(patParam, memberRhs);
        genDefns = cons(m, genDefns);
    }
}

// ------------------------------------------------ instances

[[noreturn]] static void superclassReport(Inst in, int alpha, List context, Cell pred, int o) {
    // Marks are cleared once for the three copies, so a type variable common to the head, the
    // context and the required superclass is printed under one name.
    clearMarks();
    Cell head = copyPred(inst(in).head, alpha);
    List supplied = copyPredList(context);
    Cell required = copyPred(pred, o);
    errorStart(inst(in).line);
    TextWinFprintf(stderr, "Cannot build superclass instance");
    TextWinFprintf(stderr, "\n*** Instance            : ");
    printPred(stderr, head);
    TextWinFprintf(stderr, "\n*** Context supplied    : ");
    printContext(stderr, supplied);
    TextWinFprintf(stderr, "\n*** Required superclass : ");
    printPred(stderr, required);
    TextWinFprintf(stderr, "\n");
    errorEnd();
}

// Defines the instance's dictionary as a function of its context's dictionaries whose body is a
// let ending in d. The let binds the superclass dictionaries and d, and also b when the instance
// implements members. Class variables live under base beta and instance variables under alpha
// until the two heads are unified.
void typeInstDefn(Inst in) {
    Class c = inst(in).cls;
    int line = inst(in).line;
    int beta = newKindedVars(cclass(c).kinds);
    List supers = makeEvidenceList(cclass(c).supers, beta);
    int alpha = newKindedVars(inst(in).kinds);
    List context = makeEvidenceList(inst(in).specifics, alpha);
    Cell d = freshDictVar();
    // The members of a context-free instance reach their own dictionary as the constant it
    // is rather than as a variable of the dictionary's code, so that a member function does
    // not close over it and its own literals and member calls are known too.
    bool constant = inst(in).specifics == NIL;
    Cell self = constant ? freshDictVar() : d;

    Cell own = evidenceEntry(inst(in).head, alpha, self);
    List contextCopy = dupList(context);
    List rest = appendOnto(contextCopy, supers);
    List evidence = cons(own, rest);

    // This binds the class variables to the instance's type, so the superclass predicates, still
    // read under beta, now speak of that type. For an instance at Int, a superclass predicate on
    // the class variable becomes one on Int. It must come before the superclass proofs below.
    if (!unifyPred(cclass(c).head, beta, inst(in).head, alpha)) internal("typeInstDefn");

    List params = NIL;
    for (List es = context; es != NIL; es = snd(es)) params = cons(entryDict(fst(es)), params);
    // The order of the context is restored, because the dictionary's parameters must line up with
    // the instance's predicates.
    params = revOnto(params, NIL);

    Cell defaultAp = cclass(c).defaultDict;
    List group = NIL;   // the superclass bindings, last superclass first
    for (List es = supers; es != NIL; es = snd(es)) {
        Cell entry = fst(es);
        // The evidence list also holds this very entry, proved by the variable about to be bound.
        // A proof taken straight from there would define the variable as itself, so an instance is
        // asked for; 0 means there is none.
        Cell ev = entailByInstance(evidence, entryPred(entry), entryOff(entry));
        if (ev == 0) superclassReport(in, alpha, context, entryPred(entry), entryOff(entry));
        Cell binding = simpleBinding(entryDict(entry), line, ev);
        group = cons(binding, group);
        defaultAp = ap(defaultAp, entryDict(entry));
    }
    // d is passed to the function that helps to define it, so the defaults call the members of the
    // finished dictionary. This relies on lazy evaluation.
    defaultAp = ap(defaultAp, d);

    if (inst(in).implements == NIL) {
        Cell dBinding = simpleBinding(d, line, defaultAp);
        group = cons(dBinding, group);
    } else {
        Name con = cclass(c).dictCon;
        // b rebuilds the default dictionary with the implemented members replaced. With one
        // superclass and two members, of which only the first is implemented, it is b (con x1 _
        // y2) = let k1 = .. in con x1 k1 y2, and d is b applied to the default dictionary.
        Cell pat = con, e = con;
        for (List es = supers; es != NIL; es = snd(es)) {
            Cell xv = freshVar();
            pat = ap(pat, xv);
            e = ap(e, xv);
        }
        List impls = inst(in).implements;
        List implBindings = NIL;
        for (List ms = cclass(c).members; ms != NIL; ms = snd(ms)) {
            Name m = fst(ms);
            Cell impl = NIL;
            // The implementations run parallel to the class's members, with NIL or an early end of
            // the list for a member that keeps its default.
            if (impls != NIL) {
                impl = fst(impls);
                impls = snd(impls);
            }
            if (impl != NIL) {
                Cell k = freshVar();
                pat = ap(pat, SPEC_WILDCARD);
                e = ap(e, k);
                typeMember("instance member binding", m, snd(impl), evidence, inst(in).head, alpha);
                Cell binding = pair(k, snd(impl));
                implBindings = cons(binding, implBindings);
            } else {
                Cell y = freshVar();
                pat = ap(pat, y);
                e = ap(e, y);
            }
        }
        Cell fill = implBindings != NIL ? letRhs(implBindings, line, e) : simpleRhs(line, e);
        List fillParams = cons(pat, NIL);
        List fillAlts = oneAlt(fillParams, fill);
        Cell b = freshVar();
        Cell bBinding = pair(b, fillAlts);
        Cell filled = ap(b, defaultAp);
        Cell dBinding = simpleBinding(d, line, filled);
        group = cons(dBinding, group);
        group = cons(bBinding, group);
    }
    // The evidence used for the members names self, so it is tied to the dictionary's name only
    // after they have been typed. d remains the local variable that the let returns.
    if (constant) resolveDictVar(self, inst(in).dict);
    Cell rhs = letRhs(group, line, d);
    Name dict = inst(in).dict;
    name(dict).defn = oneAlt(params, rhs);
    genDefns = cons(dict, genDefns);
    noteKnownMembers(in);
}

// ------------------------------------------------ entry points

void typeCheckDefns() {
    int total = length(selDefns) + length(valDefns) + length(instDefns) + length(classDefns);
    typeChecker(CTRL_RESET);
    emptySubstitution();
    enterBindingFrame();
    setGoal("Type checking", total);
    int finished = 0;
    for (List ss = selDefns; ss != NIL; ss = snd(ss)) {
        for (List ns = fst(ss); ns != NIL; ns = snd(ns)) {
            Cell typed = typeSel(fst(ns));
            // The selector's name is replaced in the list by (selector, alternatives), so the list
            // holds typed definitions from here on.
            fst(ns) = typed;
        }
        soFar(finished++);
    }
    for (List gs = valDefns; gs != NIL; gs = snd(gs)) {
        typeDefnGroup(fst(gs));
        soFar(finished++);
    }
    clearTypeIns();
    for (List cs = classDefns; cs != NIL; cs = snd(cs)) {
        // Each class starts with an empty store, as each instance does below, so a variable number
        // must not be kept from one to the next.
        emptySubstitution();
        typeClassDefaults(fst(cs));
        soFar(finished++);
    }
    for (List is = instDefns; is != NIL; is = snd(is)) {
        emptySubstitution();
        typeInstDefn(fst(is));
        soFar(finished++);
    }
    typeChecker(CTRL_RESET);
    emptySubstitution();
    done();
}

// Types inputExpr, replaces it with the checked expression and returns its scheme. Predicates that
// cannot be removed go into the scheme's context, and the expression is qualified over the same
// predicates.
Type typeCheckExp(bool useDefaults) {
    typeChecker(CTRL_RESET);
    emptySubstitution();
    enterBindingFrame();
    // The annotated patterns of the expression's lambdas and alternatives wait for its end,
    // as those of a binding wait for the binding's.
    openPendingBtyvs();
    Cell e = typeExpr(0, inputExpr);
    inputExpr = e;
    Type t = typeIs;
    int o = typeOff;
    leavePendingBtyvs();
    clearMarks();
    solveLacksPreds(0);
    elimProvablePreds();
    outstandingPreds = dropEntailedPreds(outstandingPreds);
    // Without defaulting, the predicates that remain stay in the returned context. With it, they
    // are first reduced by instances, and a successful default can make more of them provable,
    // hence the further elimination.
    if (useDefaults && outstandingPreds != NIL) {
        clearMarks();
        reduceByInstances();
        if (outstandingPreds != NIL && applyDefaults(NIL)) elimProvablePreds();
    }
    resetGenerics();
    Type copied = copyType(t, o);
    List context = copyPredList(outstandingPreds);
    Type scheme = makeScheme(context, copied);
    // This must precede the final reset, because the outstanding predicates still refer to the
    // store. The scheme can be returned afterwards, since its variables were copied out as generic
    // numbers.
    Cell qualified = qualifyExpr(0, outstandingPreds, inputExpr);
    inputExpr = qualified;
    typeChecker(CTRL_RESET);
    emptySubstitution();
    return scheme;
}
