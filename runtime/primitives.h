// The primitive table, the shared cells of (:) applied to each character, and the names that the primitives module makes at install.
#pragma once

#include "runtime/storage.h"
#include "runtime/tables.h"

// The table itself (PrimitiveEntry primitives[], ended by an all-zero record) is declared
// with the name records in runtime/tables.h, whose registration searches it.

// The partial application (:) c, one shared cell per character code; a negative c is
// taken as c + the number of characters.
Cell consChar(int c);

// ---------------------------------------------------------------- internal names
// Registered as primitives at install; the translator and the printers refer to them.

extern Name nameFatbar, nameFail, nameIf, nameSel, nameIStrict, nameISeq;
extern Name namePrint, nameNPrint, nameLPrint, nameNLPrint, nameSPrint, nameNSPrint;
extern Name nameConCmp, nameEnRange, nameEnIndex, nameEnInRng, nameEnToEn, nameEnFrEn, nameEnFrom, nameEnFrTo,
    nameEnFrTh;
extern Name nameBlackHole, nameInd, nameEltUndef, nameOutBounds;
extern Name nameUncaught, nameDone, namePass, nameHreader;
extern Name nameRecExt, nameRecBrk, nameRecSel, nameRecShw, nameRecEq, nameAddEv;

// ---------------------------------------------------------------- predefined names
// Made at install with a pending definition, for the prelude to define.

extern Name nameNegate, nameFlip, nameFrom, nameFromThen, nameFromTo, nameFromThenTo, nameAnd, nameOr, nameFst,
    nameSnd, nameId, nameOtherwise, nameError, nameUndefined, nameComp, nameApp, nameShowField, nameShowParen,
    nameRangeSize, nameCompAux, namePmInt, namePmInteger, namePmFlt, namePmNpk, namePmSub;

// The module's control routine is builtIn (toplevel/broadcast.h).
