// The fixture of the type-checker tests: a class Eval and a class C with instances, and printers of store results.
#pragma once

#include <string>

#include "console/console.h"
#include "runtime/printer.h"
#include "tests/unit/parseSupport.h"
#include "toplevel/broadcast.h"
#include "typecheck/entail.h"
#include "typecheck/subst.h"
#include "typecheck/unify.h"
#include "typecheck/wellKnown.h"

// Every test starts with an empty store. The classes are made in the tables directly (no
// prelude is read): Eval, and C with the instances C Int, C Bool, C [a] from C a, and
// C (a, b) from C a and C b. Int and Bool are the types that scripts declare as
// `data Int` and `data Bool = False | True`; declareBasicTypes makes them when no script did.
class TypeTest : public ParseTest {
protected:
    Class savedEval = 0;
    Class classC = 0;
    Tycon typeIntT = 0, typeBoolT = 0;
    Inst instCInt = 0, instCBool = 0, instCList = 0, instCPair = 0;

    void SetUp() override {
        ParseTest::SetUp();
        substitution(CTRL_RESET);
        typeChecker(CTRL_RESET);
        savedEval = classEval;
        classEval = makeClass("Eval");
        classC = makeClass("C");
    }
    void TearDown() override {
        substitution(CTRL_RESET);
        typeChecker(CTRL_RESET);
        classEval = savedEval;
        ParseTest::TearDown();
    }

    // ------------------------------------------------ classes and instances

    // A class of one parameter of kind *, with the given superclasses (over offset 0) and
    // their selectors, named "sc<i>.<class>".
    static Class makeClass(const char* text, List supers = NIL) {
        Class c = newClass(findText(text));
        ClassRecord& r = cclass(c);
        r.line = 0;
        r.arity = 1;
        r.kinds = cons(SPEC_STAR, NIL);
        r.head = ap(c, mkOffset(0));
        r.supers = supers;
        r.numSupers = length(supers);
        int level = 0;
        List sels = NIL;
        int i = 0;
        for (List s = supers; s != NIL; s = snd(s), i++) {
            Cell h = getHead(fst(s));
            if (isClass(h) && cclass(h).level > level) level = cclass(h).level;
            std::string sel = "sc" + std::to_string(i) + "." + text;
            Name n = newName(findText(sel.c_str()));
            name(n).number = NUMBER_DICTIONARY;
            name(n).arity = 1;
            sels = appendOnto(sels, cons(n, NIL));
        }
        cclass(c).superSels = sels;
        cclass(c).level = level + 1;
        cclass(c).numMembers = 0;
        return c;
    }

    // An instance of c for the type arg over variables of the given kinds (a list), with
    // context ctx, at the end of the class's list; its dictionary is named dict.
    static Inst addInstance(Class c, Type arg, List ctx, List kinds, const char* dict) {
        Inst i = newInst();
        InstanceRecord& r = inst(i);
        r.cls = c;
        r.line = 0;
        r.kinds = kinds;
        r.head = ap(c, arg);
        r.specifics = ctx;
        r.numSpecifics = length(ctx);
        Name d = newName(findText(dict));
        name(d).number = NUMBER_DICTIONARY;
        name(d).arity = r.numSpecifics;
        inst(i).dict = d;
        cclass(c).instances = appendOnto(cclass(c).instances, cons(i, NIL));
        return i;
    }

    // Int and Bool as the scripts declare them, unless a script already did.
    void declareBasicTypes() {
        typeIntT = findTycon(findText("Int"));
        if (typeIntT == 0) typeIntT = addPrimTycon(findText("Int"), SPEC_STAR, 0, TYCON_DATATYPE, NIL);
        typeBoolT = findTycon(findText("Bool"));
        if (typeBoolT == 0) {
            typeBoolT = addPrimTycon(findText("Bool"), SPEC_STAR, 0, TYCON_DATATYPE, NIL);
            Name f = addPrimCfun(findText("False"), 0, 1, typeBoolT);
            Name t = addPrimCfun(findText("True"), 0, 2, typeBoolT);
            tycon(typeBoolT).defn = cons(f, cons(t, NIL));
        }
    }

    // The instances of C (after Int and Bool exist).
    void addCInstances() {
        declareBasicTypes();
        Cell a = mkOffset(0), b = mkOffset(1);
        Cell star = cons(SPEC_STAR, NIL);
        Cell starStar = cons(SPEC_STAR, cons(SPEC_STAR, NIL));
        instCInt = addInstance(classC, typeIntT, NIL, NIL, "C.Int");
        instCBool = addInstance(classC, typeBoolT, NIL, NIL, "C.Bool");
        instCList = addInstance(classC, ap(typeList, a), cons(ap(classC, a), NIL), star, "C.List");
        Cell ctx = cons(ap(classC, a), cons(ap(classC, b), NIL));
        instCPair = addInstance(classC, ap(ap(mkTuple(2), a), b), ctx, starStar, "C.Pair");
    }

    // ------------------------------------------------ building types

    static Type fn(Type a, Type b) { return ap(ap(typeArrow, a), b); }
    static Type listOf(Type a) { return ap(typeList, a); }
    static Type pairOf(Type a, Type b) { return ap(ap(mkTuple(2), a), b); }
    static Cell label(const char* l) { return mkExt(findText(l)); }
    // The row link l :: t | rest.
    static Type rowLink(const char* l, Type t, Type rest) { return ap(ap(label(l), t), rest); }

    // ------------------------------------------------ printing

    static std::string lineOf() {
        std::string s(stdstrbuff, StrInx);
        StrInx = 0;
        return s;
    }
    static std::string typeText(Type t) {
        StrInx = 0;
        printType(stdstr, t);
        return lineOf();
    }
    static std::string predText(Cell p) {
        StrInx = 0;
        printPred(stdstr, p);
        return lineOf();
    }
    static std::string kindText(Kind k) {
        StrInx = 0;
        printKind(stdstr, k);
        return lineOf();
    }
    // (t, o) copied out of the store as the body of a new scheme and printed: free variables
    // become a, b, ... in the order the copy meets them, fixed ones _n.
    static std::string copied(Type t, int o) {
        clearMarks();
        return typeText(copyType(t, o));
    }
    // A variable's type, copied out.
    static std::string varText(int v) {
        clearMarks();
        return typeText(copyTyvar(v));
    }
    // Evidence written out as the parse-tree dump does: names with %, applications (f x).
    static std::string evidenceText(Cell ev) { return ev == 0 ? "none" : dump(ev); }
};
