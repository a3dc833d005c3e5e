// The well-known types, constructors, classes and cached types, and the type checker's control routine.
#include "typecheck/wellKnown.h"

#include <cstddef>
#include <initializer_list>

#include "frontend/classes.h"
#include "frontend/deriving.h"
#include "runtime/config.h"
#include "runtime/gc.h"
#include "runtime/primitives.h"
#include "runtime/text.h"
#include "toplevel/errors.h"
#include "toplevel/broadcast.h"
#include "typecheck/assume.h"
#include "typecheck/entail.h"
#include "typecheck/infer.h"
#include "typecheck/subst.h"

// ------------------------------------------------ built in at install

Tycon typeUnit = 0;
Tycon typeArrow = 0;
Tycon typeList = 0;
Tycon typeNoRow = 0;
Tycon typeRec = 0;
Name nameUnit = 0;
Name nameNil = 0;
Name nameCons = 0;
Name nameNoRec = 0;
Name nameUserErr = 0, nameIllegal = 0, nameNameErr = 0, nameSearchErr = 0, nameWriteErr = 0, nameEvalErr = 0;

// From here to dummyVar the globals hold heap cells, not table entries, so they are listed as
// roots under CTRL_MARK in typeChecker. A new global of this sort must be added there, or a
// collection would free its cells.
Kind kindStarStar = NIL;
Type typeArrowAB = NIL;
Type typeListA = NIL;
Type typePairAA = NIL;
Type typeArrowAA = NIL;
Cell dummyVar = NIL;

// ------------------------------------------------ linked from the prelude

Tycon typeBool = 0, typeChar = 0, typeString = 0, typeInt = 0, typeDouble = 0, typeMaybe = 0, typeOrdering = 0;
Class classEq = 0, classOrd = 0, classIx = 0, classEnum = 0, classShow = 0, classRead = 0, classEval = 0,
      classBounded = 0;
Class classReal = 0, classIntegral = 0, classRealFrac = 0, classRealFloat = 0, classFractional = 0,
      classFloating = 0, classNum = 0;
Class classMonad = 0, classMonad0 = 0;
// Becomes the list Int, Double in linkPreludeTC, in that order.
List stdDefaults = NIL;
// Each is a class applied to offset 0, so the base it is read under selects the variable it speaks
// about.
Cell predNum = NIL, predFractional = NIL, predIntegral = NIL, predMonad = NIL, predMonad0 = NIL;
Type typeProgIO = NIL;
Name nameFalse = 0, nameTrue = 0, nameJust = 0, nameNothing = 0, nameLT = 0, nameEQ = 0, nameGT = 0;
Name nameFromInt = 0, nameFromInteger = 0, nameFromDouble = 0, nameEq = 0, nameCompare = 0, nameShowsPrec = 0,
     nameLe = 0, nameIndex = 0, nameInRange = 0, nameRange = 0, nameMult = 0, namePlus = 0, nameMinBnd = 0,
     nameMaxBnd = 0, nameStrict = 0, nameSeq = 0, nameReturn = 0, nameBind = 0, nameZero = 0;

// ------------------------------------------------ install

static Type arrowType(Cell from, Cell to) {
    Cell arrow = ap(typeArrow, from);
    return ap(arrow, to);
}

// A scheme over one variable of kind *.
static Type overOneVar(Type body) {
    Cell inner = pair(kindStarStar, body);
    return pair(TAG_FORALL, inner);
}

// The built-in types and constructors; every cell is kept by a marked global as soon as it is
// made, or held in a local while the native stack is scanned (install runs with consGC set).
static void makeBuiltIns() {
    Cell a = mkOffset(0), b = mkOffset(1);
    // An invented text serves as the variable's name, so it is not taken from any source text.
    dummyVar = pair(TAG_VARID, static_cast<Cell>(inventText()));
    // Has to precede typeList and the calls of overOneVar, which use it; likewise typeArrow must
    // exist before the first arrowType.
    kindStarStar = simpleKind(1);
    typeUnit = addPrimTycon(findText("()"), SPEC_STAR, 0, TYCON_DATATYPE, NIL);
    Kind arrowKind = simpleKind(2);
    typeArrow = addPrimTycon(findText("(->)"), arrowKind, 2, TYCON_DATATYPE, NIL);
    typeList = addPrimTycon(findText("[]"), kindStarStar, 1, TYCON_DATATYPE, NIL);
    typeArrowAB = arrowType(a, b);
    typeListA = ap(typeList, a);
    Cell pairOfA = ap(mkTuple(2), a);
    typePairAA = ap(pairOfA, a);

    nameUnit = addPrimCfun(findText("()"), 0, 0, typeUnit);
    // The type and its constructor refer to each other, so the type is added with an empty
    // definition and completed once the constructor exists. The list type below is treated the
    // same way.
    tycon(typeUnit).defn = cons(nameUnit, NIL);
    nameNil = addPrimCfun(findText("[]"), 0, 1, NIL);
    name(nameNil).type = overOneVar(typeListA);
    nameCons = addPrimCfun(findText(":"), 2, 2, NIL);
    Type listToList = arrowType(typeListA, typeListA);
    Type consType = arrowType(a, listToList);
    // The type of (:) is a -> [a] -> [a], built from the right: first [a] -> [a], then a in front
    // of it.
    name(nameCons).type = overOneVar(consType);
    Cell constructors = cons(nameCons, NIL);
    tycon(typeList).defn = cons(nameNil, constructors);
    typeArrowAA = arrowType(a, a);

    typeNoRow = addPrimTycon(findText("EmptyRow"), SPEC_ROW, 0, TYCON_DATATYPE, NIL);
    // Rec takes a row and gives an ordinary type, so EmptyRec has the type Rec EmptyRow, with no
    // variable to quantify.
    Kind recKind = pair(SPEC_ROW, SPEC_STAR);
    typeRec = addPrimTycon(findText("Rec"), recKind, 1, TYCON_DATATYPE, NIL);
    nameNoRec = addPrimCfun(findText("EmptyRec"), 0, 0, NIL);
    name(nameNoRec).type = ap(typeRec, typeNoRow);

    // These constructors have invented texts and no type. Their numbers run from 1 to 6 and must
    // stay distinct within the group; all but nameIllegal take one argument.
    nameUserErr = addPrimCfun(inventText(), 1, 1, NIL);
    nameIllegal = addPrimCfun(inventText(), 0, 2, NIL);
    nameNameErr = addPrimCfun(inventText(), 1, 3, NIL);
    nameSearchErr = addPrimCfun(inventText(), 1, 4, NIL);
    nameWriteErr = addPrimCfun(inventText(), 1, 5, NIL);
    nameEvalErr = addPrimCfun(inventText(), 1, 6, NIL);
}

// ------------------------------------------------ linking the prelude

namespace {

struct Wanted {
    Cell* global;
    const char* text;
};

// Looks up every entry of a group by its text and reports the group as a whole when any is
// missing; nothing after the first incomplete group is looked up.
template <std::size_t N, typename Find>
void lookUpGroup(const Wanted (&group)[N], Find find, const char* what) {
    bool complete = true;
    // The loop runs on past a missing entry, so a global that was not found is left at 0 and the
    // error names the whole group.
    for (const Wanted& w : group) {
        *w.global = find(findText(w.text));
        if (*w.global == 0) complete = false;
    }
    if (!complete) errorReport(0, "Prelude does not define %s", what);
}

// The translator applies strict and seq to one Eval dictionary: their types must have
// exactly that context.
bool takesOneEval(Name n) {
    // Looks beneath the quantifier, if there is one, for a context of exactly one predicate whose
    // class is Eval. classEval must be linked by then, so linkPreludeTC has to run before
    // linkPreludeCM.
    Type t = name(n).type;
    if (isTagged(t, TAG_FORALL)) t = snd(snd(t));
    if (!isTagged(t, TAG_QUALIFIED_TYPE)) return false;
    List preds = fst(snd(t));
    return preds != NIL && snd(preds) == NIL && getHead(fst(preds)) == classEval;
}

// The types of the primitives that derived instances of enumerations use.
void typeEnumPrimitives() {
    // Every type here has one variable, offset 0, and the shared parts are built once. The index
    // primitive, for example, gets (a, a) -> a -> Int, and the in-range one the same shape with
    // Bool. Int, Bool and Ordering must already be linked.
    Cell a = mkOffset(0);
    Type toOrdering = arrowType(a, typeOrdering);
    name(nameConCmp).type = overOneVar(arrowType(a, toOrdering));
    name(nameEnRange).type = overOneVar(arrowType(typePairAA, typeListA));
    Type toInt = arrowType(a, typeInt);
    name(nameEnIndex).type = overOneVar(arrowType(typePairAA, toInt));
    Type toBool = arrowType(a, typeBool);
    name(nameEnInRng).type = overOneVar(arrowType(typePairAA, toBool));
    Type intToA = arrowType(typeInt, a);
    name(nameEnToEn).type = overOneVar(arrowType(a, intToA));
    name(nameEnFrEn).type = overOneVar(toInt);
    name(nameEnFrom).type = overOneVar(arrowType(a, typeListA));
    Type toList = arrowType(a, typeListA);
    Type between = overOneVar(arrowType(a, toList));
    name(nameEnFrTh).type = between;
    name(nameEnFrTo).type = between;
}

// The Eval instances of the built-in types, then those of the tuples with their derived-style
// instances.
void addBuiltInInstances() {
    addEvalInst(0, typeArrow, 2, NIL);
    addEvalInst(0, typeList, 1, NIL);
    addEvalInst(0, typeUnit, 0, NIL);
    // Starts at pairs and includes the maximum size. Each size gets an Eval instance and then one
    // for each of the five classes listed, so the class globals must be set before this runs.
    for (int n = 2; n <= model::maxTupleInstances; n++) {
        addEvalInst(0, mkTuple(n), n, NIL);
        for (Class c : {classEq, classOrd, classShow, classRead, classIx}) addTupInst(c, n);
    }
}

}  // namespace

void linkPreludeTC() {
    // A nonzero typeBool marks the types as linked. Later calls return here, which keeps the
    // built-in instances from being added twice.
    if (typeBool != 0) return;
    static const Wanted types[] = {{&typeBool, "Bool"}, {&typeChar, "Char"},   {&typeString, "String"},
                                   {&typeInt, "Int"},   {&typeDouble, "Double"}, {&typeMaybe, "Maybe"},
                                   {&typeOrdering, "Ordering"}};
    lookUpGroup(types, findTycon, "standard types");   // synonyms too
    Cell doubleOnly = cons(typeDouble, NIL);
    stdDefaults = cons(typeInt, doubleOnly);

    static const Wanted classes[] = {{&classEq, "Eq"},     {&classOrd, "Ord"},   {&classIx, "Ix"},
                                     {&classEnum, "Enum"}, {&classShow, "Show"}, {&classRead, "Read"},
                                     {&classEval, "Eval"}, {&classBounded, "Bounded"}};
    lookUpGroup(classes, findClass, "standard classes");
    static const Wanted numeric[] = {{&classReal, "Real"},           {&classIntegral, "Integral"},
                                     {&classRealFrac, "RealFrac"},   {&classRealFloat, "RealFloat"},
                                     {&classFractional, "Fractional"}, {&classFloating, "Floating"},
                                     {&classNum, "Num"}};
    lookUpGroup(numeric, findClass, "numeric classes");
    Cell a = mkOffset(0);
    // The class globals are filled by the two lookups above; built any earlier, these predicates
    // would hold class 0.
    predNum = ap(classNum, a);
    predFractional = ap(classFractional, a);
    predIntegral = ap(classIntegral, a);
    static const Wanted monads[] = {{&classMonad, "Monad"}, {&classMonad0, "MonadZero"}};
    lookUpGroup(monads, findClass, "monad classes");
    predMonad = ap(classMonad, a);
    predMonad0 = ap(classMonad0, a);

    Tycon io = findTycon(findText("IO"));
    if (io == 0) errorReport(0, "Prelude does not define IO monad constructor");
    // The type IO (), made from the prelude's IO and the built-in unit type.
    typeProgIO = ap(io, typeUnit);

    // These two steps come last because they use the types and classes looked up above.
    typeEnumPrimitives();
    addBuiltInInstances();
}

void linkPreludeCM() {
    // nameFalse plays the part here that typeBool plays in linkPreludeTC.
    if (nameFalse != 0) return;
    static const Wanted constructors[] = {{&nameFalse, "False"}, {&nameTrue, "True"},     {&nameJust, "Just"},
                                          {&nameNothing, "Nothing"}, {&nameLT, "LT"}, {&nameEQ, "EQ"},
                                          {&nameGT, "GT"}};
    lookUpGroup(constructors, findName, "standard constructors");
    static const Wanted members[] = {
        {&nameFromInt, "fromInt"},   {&nameFromInteger, "fromInteger"}, {&nameFromDouble, "fromDouble"},
        {&nameEq, "=="},             {&nameCompare, "compare"},         {&nameShowsPrec, "showsPrec"},
        {&nameLe, "<="},             {&nameIndex, "index"},             {&nameInRange, "inRange"},
        {&nameRange, "range"},       {&nameMult, "*"},                  {&namePlus, "+"},
        {&nameMinBnd, "minBound"},   {&nameMaxBnd, "maxBound"},         {&nameStrict, "strict"},
        {&nameSeq, "seq"},           {&nameReturn, "return"},           {&nameBind, ">>="},
        {&nameZero, "zero"}};
    lookUpGroup(members, findName, "standard members");
    // Finding strict and seq by name is not enough; their contexts are checked as well, and a
    // wrong one is reported like a missing member.
    if (!takesOneEval(nameStrict) || !takesOneEval(nameSeq)) errorReport(0, "Prelude does not define standard members");
}

// ------------------------------------------------ control

void typeChecker(int what) {
    switch (what) {
        case CTRL_RESET:
            // The working state of inference; the well-known globals stay. An error may leave
            // a pattern half typed.
            patternMode = 0;
            outstandingPreds = NIL;
            clearBindingStacks();   // also the existential and pending frames
            break;
        case CTRL_MARK: {
            // Includes outstandingPreds, the one root here that belongs to running inference,
            // since a collection can happen while predicates are still waiting. Tycon, Class and
            // Name globals are table entries and need no marking here.
            Cell* roots[] = {&dummyVar,     &outstandingPreds, &stdDefaults,    &typeArrowAB,  &typePairAA,
                             &typeListA,    &typeArrowAA,      &predNum,        &predFractional, &predIntegral,
                             &kindStarStar, &predMonad,        &predMonad0,     &typeProgIO};
            // The cell that markExpr returns is stored back, so the global refers to the marked
            // expression.
            for (Cell* root : roots) *root = markExpr(*root);
            markAssumStacks();
            break;
        }
        case CTRL_INSTALL:
            // Clears the working state before the built-ins are made. The prelude's own names are
            // not linked here; that is left to linkPreludeTC and linkPreludeCM.
            typeChecker(CTRL_RESET);
            makeBuiltIns();
            break;
        default: break;
    }
}
