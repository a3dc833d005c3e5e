// Type, data, newtype and restricted type declarations: their checks, synonym expansion and the Eval instances of new types.
//
// A declaration is entered in the tables while the script is parsed, so that later
// declarations and the class and instance checks see it; its right-hand side is checked
// once the whole script is read, in the static-analysis driver's order of phases.
#include "frontend/typeDecls.h"

#include "console/console.h"
#include "frontend/bindings.h"
#include "frontend/classes.h"
#include "frontend/deriving.h"
#include "frontend/parseEntry.h"
#include "frontend/parseTree.h"
#include "frontend/typeExprs.h"
#include "runtime/nativeStack.h"
#include "runtime/primitives.h"
#include "runtime/printer.h"
#include "runtime/text.h"
#include "toplevel/errors.h"
#include "runtime/codeGen.h"
#include "typecheck/entail.h"
#include "typecheck/subst.h"
#include "typecheck/unify.h"
#include "typecheck/wellKnown.h"

List labelledConstrs = NIL;

namespace {

const char* const declarationPlace = "type declaration";

bool isApplication(Cell c) { return whatIs(c) == WHAT_APPLICATION; }

bool isSynonym(Cell h) { return isTycon(h) && tycon(h).what == TYCON_SYNONYM; }

// The constructor names of a data type or newtype, past a context wrapper.
List constructorList(Tycon t) {
    Cell defn = tycon(t).defn;
    return isTagged(defn, TAG_QUALIFIED_TYPE) ? snd(snd(defn)) : defn;
}

// Both parts of a derive refusal, in one report.
[[noreturn]] void cannotDerive(int line, const char* why) {
    errorStart(line);
    TextWinFprintf(stderr, "Cannot derive instances for types");
    TextWinFprintf(stderr, "%s", why);
    errorEnd();
}

}  // namespace

// ------------------------------------------------ declarations while parsing

void tyconDefn(int line, Cell lhs, Cell rhs, Cell what) {
    Cell head = getHead(lhs);
    int arity = argCount;
    Text t = static_cast<Text>(snd(head));
    if (findTycon(t) != 0) errorReport(line, "Repeated definition of type constructor \"%s\"", textToStr(t));
    if (findClass(t) != 0) errorReport(line, "\"%s\" used as both class and type constructor", textToStr(t));
    Tycon tc = newTycon(t);
    tyconDefns = cons(tc, tyconDefns);
    tycon(tc).line = line;
    tycon(tc).arity = arity;
    tycon(tc).what = what;
    if (what == TYCON_SYNONYM_RESTRICTED) {
        Cell restriction = pair(tc, snd(rhs));
        typeInDefns = cons(restriction, typeInDefns);
        rhs = fst(rhs);
    }
    tycon(tc).defn = pair(lhs, rhs);
}

// ------------------------------------------------ constructors and selectors

namespace {

// Makes or extends the selectors of constructor c's field names; returns the selectors of
// the declaration so far, newest first.
List addSelectors(int line, Name c, List names, List selectors) {
    Cell entry = pair(c, names);
    labelledConstrs = cons(entry, labelledConstrs);
    int k = 0;
    for (Cell ns = names; ns != NIL; ns = snd(ns)) {
        k++;
        Text f = static_cast<Text>(snd(fst(ns)));
        if (varIsMember(f, snd(ns)) != NIL)
            errorReport(line, "Repeated field name \"%s\" for constructor \"%s\"", textToStr(f),
                        textToStr(name(c).text));
        Name sel = 0;
        for (Cell ss = selectors; ss != NIL && sel == 0; ss = snd(ss))
            if (name(fst(ss)).text == f) sel = fst(ss);
        Cell position = mkInt(k);
        Cell link = pair(c, position);
        if (sel != 0) {
            name(sel).defn = cons(link, name(sel).defn);
            continue;
        }
        if (findName(f) != 0) errorReport(line, "Repeated definition for selector \"%s\"", textToStr(f));
        sel = newName(f);
        name(sel).line = line;
        name(sel).number = NUMBER_SELECTOR;
        name(sel).defn = cons(link, NIL);
        selectors = cons(sel, selectors);
    }
    return selectors;
}

// The predicates of context whose offsets all occur in the argument types of con (an
// application of the constructor); none when those types have no offset at all.
List constructorContext(List context, Cell con) {
    if (context == NIL) return NIL;
    List argOffsets = NIL;
    for (Cell a = con; isApplication(a); a = fst(a)) argOffsets = offsetsOf(snd(a), argOffsets);
    if (argOffsets == NIL) return NIL;
    List result = NIL, last = NIL;
    for (Cell ps = context; ps != NIL; ps = snd(ps)) {
        bool covered = true;
        for (Cell os = offsetsOf(fst(ps), NIL); os != NIL && covered; os = snd(os))
            covered = cellIsMember(fst(os), argOffsets) != NIL;
        if (!covered) continue;
        Cell c = cons(fst(ps), NIL);
        if (last == NIL) result = c; else snd(last) = c;
        last = c;
    }
    return result;
}

// A field type for one more name of a field declaration. A polymorphic component gets a node
// and a kinds list of its own, since kind inference fills each kinds list exactly once.
Type fieldTypeFor(Type resolved, bool first) {
    if (first || !isTagged(resolved, TAG_FORALL)) return resolved;
    Cell kinds = copy(length(fst(snd(resolved))), NIL);
    Cell scheme = pair(kinds, snd(snd(resolved)));
    return pair(TAG_FORALL, scheme);
}

// Checks the constructors of data type or newtype t over its variables vars; rhs is
// (constructors, deriving list). Returns the constructor names followed by the selectors,
// wrapped with the resolved context when the declaration has one.
Cell checkConstructors(Tycon t, List vars, Cell rhs) {
    int line = tycon(t).line;
    Type result = t;
    for (int k = 0; k < tycon(t).arity; k++) result = ap(result, mkOffset(k));

    Cell constrs = fst(rhs);
    Cell deriving = snd(rhs);
    Cell wrapper = NIL;
    List context = NIL;
    if (isTagged(constrs, TAG_QUALIFIED_TYPE)) {
        wrapper = constrs;
        context = fst(snd(constrs));
        for (Cell ps = context; ps != NIL; ps = snd(ps)) fst(ps) = depPredExp(line, vars, fst(ps));
        constrs = snd(snd(constrs));
    }

    bool several = constrs != NIL && snd(constrs) != NIL;
    bool newtype = tycon(t).what == TYCON_NEWTYPE;
    int number = 0;
    List components = NIL;
    List selectors = NIL;
    for (Cell cs = constrs; cs != NIL; cs = snd(cs)) {
        number++;
        Cell d = fst(cs);
        List cvars = collectTypeVars(d, NIL, dupList(vars));
        checkTypeVarCount(line, cvars, declarationPlace);

        // The constructor applied to its resolved argument types.
        bool record = isTagged(d, TAG_LABELLED_FIELDS);
        Cell con = d;
        int arity = 0;
        List strict = NIL;
        List fieldNames = NIL;
        if (record) {
            con = fst(snd(d));
            for (Cell fs = snd(snd(d)); fs != NIL; fs = snd(fs)) {
                Cell names = fst(fst(fs));
                Type resolved = depCompType(line, cvars, snd(fst(fs)));
                for (Cell ns = names; ns != NIL; ns = snd(ns)) {
                    Cell named = cons(fst(ns), NIL);
                    fieldNames = appendOnto(fieldNames, named);
                    Type own = fieldTypeFor(resolved, ns == names);
                    con = ap(con, own);
                    arity++;
                }
            }
        } else {
            arity = numArgs(d);
            int position = arity;
            for (Cell a = d; isApplication(a); a = fst(a), position--) {
                Type arg = snd(a);
                if (isTagged(arg, TAG_STRICT)) {
                    Cell p = mkInt(position);
                    strict = cons(p, strict);   // walked from the last, so ascending
                    arg = snd(arg);
                }
                snd(a) = depCompType(line, cvars, arg);
            }
        }

        // Its type: the arguments as arrows to the result, then the markers, outermost last.
        Type type = result;
        int rank2 = 0;
        int position = arity;
        for (Cell a = con; isApplication(a); a = fst(a), position--) {
            Type arg = snd(a);
            if (isTagged(arg, TAG_FORALL)) {
                if (deriving != NIL) cannotDerive(line, " with polymorphic components");
                if (rank2 == 0) rank2 = position;
            }
            if (deriving != NIL) components = cons(arg, components);
            Cell arrow = ap(typeArrow, arg);
            type = ap(arrow, type);
        }
        if (rank2 != 0) {
            Cell n = mkInt(rank2);
            Cell marked = pair(n, type);
            type = pair(TAG_RANK2, marked);
        }
        int existentials = length(cvars) - length(vars);
        if (existentials > 0) {
            if (deriving != NIL) cannotDerive(line, " with existentially typed components");
            if (record) errorReport(line, "Cannot use selectors with existentially typed components");
            Cell m = mkInt(existentials);
            Cell marked = pair(m, type);
            type = pair(TAG_EXISTENTIAL, marked);
        }
        List own = constructorContext(context, con);
        if (own != NIL) {
            Cell qualified = pair(own, type);
            type = pair(TAG_QUALIFIED_TYPE, qualified);
        }
        if (cvars != NIL) {
            for (Cell vs = cvars; vs != NIL; vs = snd(vs)) fst(vs) = NIL;
            Cell scheme = pair(cvars, type);
            type = pair(TAG_FORALL, scheme);
        }

        // Its name.
        Text text = static_cast<Text>(snd(getHead(con)));
        Name n = findName(text);
        if (n != 0 && name(n).defn != SPEC_DEFN_PENDING)
            errorReport(line, "Repeated definition for constructor function \"%s\"", textToStr(text));
        if (n == 0) n = newName(text);
        name(n).arity = arity;
        name(n).line = line;
        name(n).number = several ? NUMBER_CONSTRUCTOR_BASE + number : NUMBER_SOLE_CONSTRUCTOR;
        name(n).type = type;
        if (newtype) name(n).defn = nameId;
        else implementCfun(n, strict);
        fst(cs) = n;
        if (record) selectors = addSelectors(line, n, fieldNames, selectors);
    }

    if (selectors != NIL) {
        selectors = revOnto(selectors, NIL);
        selDefns = cons(selectors, selDefns);
        Cell listed = dupList(selectors);
        constrs = appendOnto(constrs, listed);
    }
    for (Cell ds = deriving; ds != NIL; ds = snd(ds)) deriveClass(t, context, components, fst(ds));
    if (wrapper == NIL) return constrs;
    snd(snd(wrapper)) = constrs;
    return wrapper;
}

}  // namespace

void checkTyconDefn(Tycon t) {
    Cell lhs = fst(tycon(t).defn);
    Cell rhs = snd(tycon(t).defn);
    int line = tycon(t).line;
    List vars = getArgs(lhs);
    checkTypeVarCount(line, vars, declarationPlace);
    for (Cell vs = vars; vs != NIL; vs = snd(vs)) {
        Text v = static_cast<Text>(snd(fst(vs)));
        if (varIsMember(v, snd(vs)) != NIL) errorReport(line, "Repeated type variable \"%s\" on left hand side", textToStr(v));
    }
    currentDeps = NIL;
    switch (tycon(t).what) {
        case TYCON_DATATYPE:
        case TYCON_NEWTYPE: rhs = checkConstructors(t, vars, rhs); break;
        case TYCON_SYNONYM:
        case TYCON_SYNONYM_RESTRICTED:
            rhs = depTypeExp(line, vars, rhs);
            if (cellIsMember(t, currentDeps) != NIL)
                errorReport(line, "Recursive type synonym \"%s\"", textToStr(tycon(t).text));
            break;
        default: internal("checkTyconDefn");
    }
    tycon(t).defn = rhs;
    tycon(t).kind = currentDeps;
    currentDeps = NIL;
}

// ------------------------------------------------ synonyms

namespace {

// A copy of a synonym's body with each offset k replaced by the k-th argument of app.
Type substSynBody(Type body, Cell app) {
    checkNativeStack();
    if (isOffset(body)) return nthArg(offsetOf(body), app);
    if (!isApplication(body)) return body;
    Cell f = substSynBody(fst(body), app);
    Cell x = substSynBody(snd(body), app);
    return ap(f, x);
}

// Expands s after every synonym that its body uses; path is the chain of synonyms that led
// here. Returns pending without s.
List visitSynonym(List path, Tycon s, List pending) {
    checkNativeStack();
    if (cellIsMember(s, path) != NIL)
        errorReport(tycon(s).line, "Type synonyms \"%s\" and \"%s\" are mutually recursive", textToStr(tycon(s).text),
                    textToStr(tycon(fst(path)).text));
    for (Cell ds = tycon(s).kind; ds != NIL; ds = snd(ds)) {
        if (cellIsMember(fst(ds), pending) == NIL) continue;
        List longer = cons(s, path);
        pending = visitSynonym(longer, fst(ds), pending);
    }
    tycon(s).defn = fullExpand(tycon(s).defn);
    return removeCell(s, pending);
}

}  // namespace

Type fullExpand(Type t) {
    checkNativeStack();
    Cell h = getHead(t);
    int m = argCount;
    int n = isSynonym(h) && m >= tycon(h).arity ? tycon(h).arity : -1;
    Cell r = h;
    for (int i = 0;; i++) {
        if (i == n) r = substSynBody(tycon(h).defn, r);
        if (i == m) break;
        Cell arg = fullExpand(nthArg(i, t));
        r = ap(r, arg);
    }
    return r;
}

void checkSynonyms(List tycons) {
    List pending = NIL;
    for (Cell ts = tycons; ts != NIL; ts = snd(ts)) {
        int what = tycon(fst(ts)).what;
        if (what == TYCON_SYNONYM || what == TYCON_SYNONYM_RESTRICTED) pending = cons(fst(ts), pending);
    }
    while (pending != NIL) pending = visitSynonym(NIL, fst(pending), pending);
}

void setTypeIns(List bindings) {
    for (Cell ts = typeInDefns; ts != NIL; ts = snd(ts)) {
        Tycon t = fst(fst(ts));
        tycon(t).what = TYCON_SYNONYM_RESTRICTED;
        for (Cell vs = snd(fst(ts)); vs != NIL; vs = snd(vs))
            if (findBinding(static_cast<Text>(snd(fst(vs))), bindings) != 0) tycon(t).what = TYCON_SYNONYM;
    }
}

void clearTypeIns() {
    for (Cell ts = typeInDefns; ts != NIL; ts = snd(ts)) tycon(fst(fst(ts))).what = TYCON_SYNONYM_RESTRICTED;
    typeInDefns = NIL;
}

// ------------------------------------------------ Eval instances and strict fields

namespace {

// Gives newtype or restricted synonym n the Eval instance that its representation has, with
// the context that follows from it; waiting are the new types still without one, busy the
// chain of them whose instance is being worked out. Returns waiting without those done.
//
// A new type in waiting met on the way is done first; that ends in an instance check that
// empties the type-variable store, so this call then starts again on fresh variables.
List addNewtypeEval(Tycon n, List waiting, List busy) {
    checkNativeStack();
    for (;;) {
        int vars = newKindedVars(tycon(n).kind);
        Type t;
        if (tycon(n).what == TYCON_NEWTYPE) {
            Type ct = name(fst(constructorList(n))).type;
            if (isTagged(ct, TAG_FORALL)) ct = snd(snd(ct));
            if (isTagged(ct, TAG_QUALIFIED_TYPE)) ct = snd(snd(ct));
            if (isTagged(ct, TAG_EXISTENTIAL) || isTagged(ct, TAG_RANK2)) return waiting;
            t = snd(fst(ct));   // the argument of the constructor's arrow
        } else {
            t = tycon(n).defn;
        }
        int o = vars;
        // n's variables are numbered first, so a context copied out names them as the head does.
        clearMarks();
        for (int k = 0; k < tycon(n).arity; k++) copyTyvar(vars + k);

        List context = NIL;
        bool startAgain = false;
        for (;;) {
            Cell h = getDerefHead(t, o);
            int args = argCount;
            if (isSynonym(h) && args >= tycon(h).arity) {
                expandSyn(h, args, t, o);
                continue;
            }
            if (isOffset(h) || isInt(h)) {   // one of n's variables
                Type copied = copyType(t, o);
                Cell p = ap(classEval, copied);
                context = cons(p, NIL);
                break;
            }
            if (isTuple(h) || h == n || cellIsMember(h, busy) != NIL || (isTycon(h) && tycon(h).what == TYCON_DATATYPE))
                break;
            if (cellIsMember(h, waiting) != NIL) {
                List chain = cons(n, busy);
                waiting = addNewtypeEval(h, removeCell(h, waiting), chain);
                startAgain = true;
                break;
            }
            Cell goal = ap(classEval, t);
            Inst i = findInstFor(goal, o);
            int base = typeOff;
            if (i == 0) return waiting;
            List specifics = inst(i).specifics;
            if (specifics == NIL) break;
            if (snd(specifics) != NIL || fst(fst(specifics)) != classEval) return waiting;
            t = snd(fst(specifics));
            o = base;
        }
        if (startAgain) continue;
        addEvalInst(tycon(n).line, n, tycon(n).arity, context);
        return waiting;
    }
}

// Reports a strict field of constructor c whose type t is not provably evaluable from the
// constructor's context.
void checkStrictField(Name c, List kinds, List context, Type t) {
    Cell goal = ap(classEval, t);
    if (provePred(kinds, context, goal) != 0) return;
    errorStart(name(c).line);
    TextWinFprintf(stderr, "Illegal datatype strictness annotation:");
    TextWinFprintf(stderr, "\n*** Constructor : ");
    printExp(stderr, c);
    TextWinFprintf(stderr, "\n*** Context     : ");
    printContext(stderr, context);
    TextWinFprintf(stderr, "\n*** Required    : ");
    printPred(stderr, goal);
    TextWinFprintf(stderr, "\n");
    errorEnd();
}

// Whether t applied to all its parameters is a type (of kind *), so that it can have an Eval
// instance; a restricted synonym may stand for a type constructor instead.
bool makesTypes(Tycon t) {
    Kind k = tycon(t).kind;
    for (int i = 0; i < tycon(t).arity && isPair(k); i++) k = snd(k);
    return k == SPEC_STAR;
}

// The k-th argument (from 1) of a function type.
Type argumentType(Type t, int k) {
    for (; k > 1; k--) t = snd(t);
    return snd(fst(t));
}

}  // namespace

void checkDataTypes(List tycons) {
    List waiting = NIL;
    for (Cell ts = tycons; ts != NIL; ts = snd(ts)) {
        Tycon t = fst(ts);
        switch (tycon(t).what) {
            case TYCON_DATATYPE: addEvalInst(tycon(t).line, t, tycon(t).arity, NIL); break;
            case TYCON_NEWTYPE: waiting = cons(t, waiting); break;
            case TYCON_SYNONYM_RESTRICTED:
                if (makesTypes(t)) waiting = cons(t, waiting);
                break;
            default: break;
        }
    }
    emptySubstitution();
    while (waiting != NIL) waiting = addNewtypeEval(fst(waiting), snd(waiting), NIL);
    emptySubstitution();

    for (Cell ts = tycons; ts != NIL; ts = snd(ts)) {
        Tycon t = fst(ts);
        if (tycon(t).what != TYCON_DATATYPE) continue;
        for (Cell cs = constructorList(t); cs != NIL; cs = snd(cs)) {
            Name c = fst(cs);
            if (name(c).number < NUMBER_SOLE_CONSTRUCTOR) break;   // the selectors follow
            if (!isPair(name(c).defn)) continue;                   // no strict fields
            Type type = name(c).type;
            List kinds = NIL;
            List context = NIL;
            if (isTagged(type, TAG_FORALL)) {
                kinds = fst(snd(type));
                type = snd(snd(type));
            }
            if (isTagged(type, TAG_QUALIFIED_TYPE)) {
                context = fst(snd(type));
                type = snd(snd(type));
            }
            if (isTagged(type, TAG_EXISTENTIAL)) type = snd(snd(type));
            if (isTagged(type, TAG_RANK2)) type = snd(snd(type));
            for (Cell ks = fst(name(c).defn); ks != NIL; ks = snd(ks))
                checkStrictField(c, kinds, context, argumentType(type, intOf(fst(ks))));
        }
    }
}
