// The well-known types, constructors, classes and cached types: the built-in ones made at install and the prelude's.
#pragma once

#include "runtime/storage.h"
#include "runtime/tables.h"

// ---------------------------------------------------------------- built in at install

extern Tycon typeUnit;        // ()
extern Tycon typeArrow;       // (->)
extern Tycon typeList;        // []
extern Tycon typeNoRow;       // EmptyRow, the empty record row
extern Tycon typeRec;         // Rec, the record type over a row
extern Name nameUnit;         // ()
extern Name nameNil;          // []
extern Name nameCons;         // :
extern Name nameNoRec;        // EmptyRec, the empty record
// The constructors of I/O errors, each with an invented text.
extern Name nameUserErr, nameIllegal, nameNameErr, nameSearchErr, nameWriteErr, nameEvalErr;

// Cached types and kinds (heap cells, marked by the type checker).
extern Kind kindStarStar;     // * -> *, also the kinds chain of one variable of kind *
extern Type typeArrowAB;      // a -> b
extern Type typeListA;        // [a]
extern Type typePairAA;       // (a, a)
extern Type typeArrowAA;      // a -> a
extern Cell dummyVar;         // a variable cell with an invented text

// ---------------------------------------------------------------- linked from the prelude
// 0 (or NIL) until the prelude is linked.

extern Tycon typeBool, typeChar, typeString, typeInt, typeDouble, typeMaybe, typeOrdering;
extern Class classEq, classOrd, classIx, classEnum, classShow, classRead, classEval, classBounded;
extern Class classReal, classIntegral, classRealFrac, classRealFloat, classFractional, classFloating,
    classNum;
extern Class classMonad, classMonad0;
extern List stdDefaults;      // [Int, Double]
extern Cell predNum, predFractional, predIntegral, predMonad, predMonad0;   // over offset 0
extern Type typeProgIO;       // IO ()
extern Name nameFalse, nameTrue, nameJust, nameNothing, nameLT, nameEQ, nameGT;
extern Name nameFromInt, nameFromInteger, nameFromDouble, nameEq, nameCompare, nameShowsPrec, nameLe,
    nameIndex, nameInRange, nameRange, nameMult, namePlus, nameMinBnd, nameMaxBnd, nameStrict, nameSeq,
    nameReturn, nameBind, nameZero;

// ---------------------------------------------------------------- linking

// Finds the prelude's standard types and classes, gives the enumeration primitives their
// types and adds the built-in Eval and tuple instances; only the first call (while the
// prelude is analysed) does anything. Reports "Prelude does not define ..." for a missing group.
void linkPreludeTC();
// Finds the prelude's standard constructors and members; only the first call does anything.
void linkPreludeCM();

// The type checker's control routine is typeChecker (toplevel/broadcast.h).
