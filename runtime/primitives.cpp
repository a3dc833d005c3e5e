// The primitive table, the shared cells of (:) applied to each character, and the names that the primitives module makes at install.
//
// The routines belong to the abstract machine's primitives, which are not part of the
// interpreter yet: every entry's routine is null for now, so the names, arities and table
// order are fixed and registration works, but no primitive runs.
#include "runtime/primitives.h"

#include "runtime/bigInt.h"
#include "runtime/gc.h"
#include "runtime/numbers.h"
#include "runtime/text.h"
#include "toplevel/broadcast.h"
#include "typecheck/wellKnown.h"

// ---------------------------------------------------------------- the table

PrimitiveEntry primitives[] = {
    // control and enumerations
    {"fatbar", 2, nullptr}, {"fail", 0, nullptr}, {"gcBhole", 0, nullptr}, {"error", 1, nullptr},
    {"sel", 3, nullptr}, {"if", 3, nullptr}, {"trace", 2, nullptr}, {"conCmp", 2, nullptr},
    {"enRange", 1, nullptr}, {"enIndex", 2, nullptr}, {"enInRng", 2, nullptr}, {"enToEn", 2, nullptr},
    {"enFrEn", 1, nullptr}, {"enFrom", 1, nullptr}, {"enFrTh", 2, nullptr}, {"enFrTo", 2, nullptr},
    // arrays
    {"primArray", 3, nullptr}, {"primUpdate", 3, nullptr}, {"primAccum", 4, nullptr},
    {"primAccumArray", 5, nullptr}, {"primAmap", 2, nullptr}, {"primSubscript", 3, nullptr},
    {"primBounds", 1, nullptr}, {"primElems", 1, nullptr}, {"eltUndef", 0, nullptr}, {"outBounds", 2, nullptr},
    // the value printer
    {"print", 3, nullptr}, {"nprint", 3, nullptr}, {"lprint", 2, nullptr}, {"nlprint", 2, nullptr},
    {"sprint", 2, nullptr}, {"nsprint", 2, nullptr},
    // Int
    {"primMinInt", 0, primMinInt}, {"primMaxInt", 0, primMaxInt}, {"primPlusInt", 2, primPlusInt},
    {"primMinusInt", 2, primMinusInt}, {"primMulInt", 2, primMulInt}, {"primDivInt", 2, primDivInt},
    {"primQuotInt", 2, primQuotInt}, {"primModInt", 2, primModInt}, {"primRemInt", 2, primRemInt},
    {"primNegInt", 1, primNegInt}, {"primEvenInt", 1, primEvenInt}, {"primQrmInt", 2, primQrmInt},
    // Integer
    {"primPlusInteger", 2, primPlusInteger}, {"primMinusInteger", 2, primMinusInteger},
    {"primMulInteger", 2, primMulInteger}, {"primQrmInteger", 2, primQrmInteger},
    {"primNegInteger", 1, primNegInteger}, {"primEvenInteger", 1, primEvenInteger},
    // Float and Double
    {"primPlusFloat", 2, primPlusFloat}, {"primMinusFloat", 2, primMinusFloat},
    {"primMulFloat", 2, primMulFloat}, {"primDivFloat", 2, primDivFloat}, {"primNegFloat", 1, primNegFloat},
    {"primPlusDouble", 2, primPlusFloat}, {"primMinusDouble", 2, primMinusFloat},
    {"primMulDouble", 2, primMulFloat}, {"primDivDouble", 2, primDivFloat},
    {"primNegDouble", 1, primNegFloat}, {"primPiFloat", 0, primPiFloat}, {"primSinFloat", 1, primSinFloat},
    {"primCosFloat", 1, primCosFloat}, {"primTanFloat", 1, primTanFloat}, {"primAsinFloat", 1, primAsinFloat},
    {"primAcosFloat", 1, primAcosFloat}, {"primAtanFloat", 1, primAtanFloat},
    {"primExpFloat", 1, primExpFloat}, {"primLogFloat", 1, primLogFloat}, {"primSqrtFloat", 1, primSqrtFloat},
    {"primFloatToInt", 1, primFloatToInt}, {"primFloatRadix", 1, primFloatRadix},
    {"primFloatDigits", 1, primFloatDigits}, {"primFloatRange", 1, primFloatRange},
    {"primFloatDecode", 1, primFloatDecode}, {"primFloatEncode", 2, primFloatEncode},
    {"primPiDouble", 0, primPiFloat}, {"primSinDouble", 1, primSinFloat}, {"primCosDouble", 1, primCosFloat},
    {"primTanDouble", 1, primTanFloat}, {"primAsinDouble", 1, primAsinFloat},
    {"primAcosDouble", 1, primAcosFloat}, {"primAtanDouble", 1, primAtanFloat},
    {"primExpDouble", 1, primExpFloat}, {"primLogDouble", 1, primLogFloat},
    {"primSqrtDouble", 1, primSqrtFloat}, {"primDoubleToInt", 1, primFloatToInt},
    {"primDoubleRadix", 1, primFloatRadix}, {"primDoubleDigits", 1, primFloatDigits},
    {"primDoubleRange", 1, primFloatRange}, {"primDoubleDecode", 1, primFloatDecode},
    {"primDoubleEncode", 2, primFloatEncode},
    // characters and conversions
    {"primIntToChar", 1, primIntToChar}, {"primCharToInt", 1, primCharToInt},
    {"primIntToFloat", 1, primIntToFloat}, {"primIntToDouble", 1, primIntToFloat},
    {"primDoubleToFloat", 1, primDoubleToFloat}, {"primIntToInteger", 1, primIntToInteger},
    {"primIntegerToInt", 1, primIntegerToInt}, {"primIntegerToFloat", 1, primIntegerToFloat},
    {"primIntegerToDouble", 1, primIntegerToFloat},
    // comparisons
    {"primEqInt", 2, primEqInt}, {"primCmpInt", 2, primCmpInt}, {"primEqInteger", 2, primEqInteger},
    {"primCmpInteger", 2, primCmpInteger}, {"primEqChar", 2, primEqChar}, {"primCmpChar", 2, primCmpChar},
    {"primEqFloat", 2, primEqFloat}, {"primCmpFloat", 2, primCmpFloat}, {"primEqDouble", 2, primEqFloat},
    {"primCmpDouble", 2, primCmpFloat},
    // showing numbers, strictness
    {"primShowsInt", 3, nullptr}, {"primShowsInteger", 3, nullptr}, {"primShowsFloat", 3, nullptr},
    {"primShowsDouble", 3, nullptr}, {"strict", 2, nullptr}, {"seq", 2, nullptr},
    // I/O
    {"uncaughtIO", 1, nullptr}, {"doneIO", 1, nullptr}, {"lunitIO", 3, nullptr}, {"runitIO", 3, nullptr},
    {"lbindIO", 4, nullptr}, {"rbindIO", 4, nullptr}, {"passIO", 4, nullptr}, {"getCh", 2, nullptr},
    {"getChar", 2, nullptr}, {"hGetChar", 3, nullptr}, {"putChar", 3, nullptr}, {"hPutChar", 4, nullptr},
    {"putStr", 3, nullptr}, {"hPutStr", 4, nullptr}, {"hreader", 1, nullptr}, {"hGetContents", 3, nullptr},
    {"getContents", 2, nullptr}, {"openFile", 4, nullptr}, {"stdin", 0, nullptr}, {"stdout", 0, nullptr},
    {"stderr", 0, nullptr}, {"hIsEOF", 3, nullptr}, {"hFlush", 3, nullptr}, {"hClose", 3, nullptr},
    {"readFile", 3, nullptr}, {"writeFile", 4, nullptr}, {"appendFile", 4, nullptr},
    {"userError", 1, nullptr}, {"isUserError", 1, nullptr}, {"isIllegalError", 1, nullptr},
    {"isAlreadyExists", 1, nullptr}, {"isAlreadyInUse", 1, nullptr}, {"isFullError", 1, nullptr},
    {"isEOFError", 1, nullptr}, {"isPermissionError", 1, nullptr}, {"ioeGetHandle", 1, nullptr},
    {"ioeGetFileName", 1, nullptr},
    // references and state threads
    {"newRef", 3, nullptr}, {"getRef", 3, nullptr}, {"setRef", 4, nullptr}, {"eqRef", 2, nullptr},
    {"runST", 1, nullptr}, {"STReturn", 1, nullptr}, {"STBind", 3, nullptr}, {"STInter", 2, nullptr},
    {"STNew", 2, nullptr}, {"STAssign", 3, nullptr}, {"STDeref", 2, nullptr}, {"STMutVarEq", 2, nullptr},
    {"STNewArr", 4, nullptr}, {"STReadArr", 4, nullptr}, {"STWriteArr", 5, nullptr}, {"STFreeze", 2, nullptr},
    {"STArrEq", 2, nullptr},
    // extensible records
    {"recExt", 3, nullptr}, {"recBrk", 2, nullptr}, {"recSel", 2, nullptr}, {"recShw", 5, nullptr},
    {"recEq", 6, nullptr},
    {nullptr, 0, nullptr},
};

// ---------------------------------------------------------------- shared cells

static Cell consCharTable[model::numChar];

Cell consChar(int c) {
    if (c < 0) c += model::numChar;
    assert(c >= 0 && c < model::numChar);
    return consCharTable[c];
}

// ---------------------------------------------------------------- names

Name nameFatbar = 0, nameFail = 0, nameIf = 0, nameSel = 0, nameIStrict = 0, nameISeq = 0;
Name namePrint = 0, nameNPrint = 0, nameLPrint = 0, nameNLPrint = 0, nameSPrint = 0, nameNSPrint = 0;
Name nameConCmp = 0, nameEnRange = 0, nameEnIndex = 0, nameEnInRng = 0, nameEnToEn = 0, nameEnFrEn = 0,
     nameEnFrom = 0, nameEnFrTo = 0, nameEnFrTh = 0;
Name nameBlackHole = 0, nameInd = 0, nameEltUndef = 0, nameOutBounds = 0;
Name nameUncaught = 0, nameDone = 0, namePass = 0, nameHreader = 0;
Name nameRecExt = 0, nameRecBrk = 0, nameRecSel = 0, nameRecShw = 0, nameRecEq = 0, nameAddEv = 0;

Name nameNegate = 0, nameFlip = 0, nameFrom = 0, nameFromThen = 0, nameFromTo = 0, nameFromThenTo = 0,
     nameAnd = 0, nameOr = 0, nameFst = 0, nameSnd = 0, nameId = 0, nameOtherwise = 0, nameError = 0,
     nameUndefined = 0, nameComp = 0, nameApp = 0, nameShowField = 0, nameShowParen = 0, nameRangeSize = 0,
     nameCompAux = 0, namePmInt = 0, namePmInteger = 0, namePmFlt = 0, namePmNpk = 0, namePmSub = 0;

namespace {

struct InternalName {
    const char* text;
    const char* primitive;
    Name* kept;
};

// In the order they are made.
const InternalName internalNames[] = {
    {"_FATBAR", "fatbar", &nameFatbar},
    {"_FAIL", "fail", &nameFail},
    {"_IF", "if", &nameIf},
    {"_SEL", "sel", &nameSel},
    {"_strict", "strict", &nameIStrict},
    {"_seq", "seq", &nameISeq},
    {"_print", "print", &namePrint},
    {"_nprint", "nprint", &nameNPrint},
    {"_lprint", "lprint", &nameLPrint},
    {"_nlprint", "nlprint", &nameNLPrint},
    {"_sprint", "sprint", &nameSPrint},
    {"_nsprint", "nsprint", &nameNSPrint},
    {"_concmp", "conCmp", &nameConCmp},
    {"_range", "enRange", &nameEnRange},
    {"_index", "enIndex", &nameEnIndex},
    {"_inRange", "enInRng", &nameEnInRng},
    {"_ToEnum", "enToEn", &nameEnToEn},
    {"_FrEnum", "enFrEn", &nameEnFrEn},
    {"_From", "enFrom", &nameEnFrom},
    {"_FromTo", "enFrTo", &nameEnFrTo},
    {"_FromThen", "enFrTh", &nameEnFrTh},
    {"_Gc Black Hole", "gcBhole", &nameBlackHole},
    {"_indirect", "error", &nameInd},
    {"_undefined_array_element", "eltUndef", &nameEltUndef},
    {"_out_of_bounds", "outBounds", &nameOutBounds},
    {"_uncaught", "uncaughtIO", &nameUncaught},
    {"_done", "doneIO", &nameDone},
    {"_pass", "passIO", &namePass},
    {"_hreader", "hreader", &nameHreader},
    {"_recExt", "recExt", &nameRecExt},
    {"_recBrk", "recBrk", &nameRecBrk},
    {"_recSel", "recSel", &nameRecSel},
    {"_recShw", "recShw", &nameRecShw},
    {"_recEq", "recEq", &nameRecEq},
    {"_addEv", "primPlusInt", &nameAddEv},
};

struct PredefinedName {
    const char* text;
    Name* kept;
};

// In the order they are made.
const PredefinedName predefinedNames[] = {
    {"negate", &nameNegate},
    {"flip", &nameFlip},
    {"enumFrom", &nameFrom},
    {"enumFromThen", &nameFromThen},
    {"enumFromTo", &nameFromTo},
    {"enumFromThenTo", &nameFromThenTo},
    {"&&", &nameAnd},
    {"||", &nameOr},
    {"fst", &nameFst},
    {"snd", &nameSnd},
    {"id", &nameId},
    {"otherwise", &nameOtherwise},
    {"error", &nameError},
    {"undefined", &nameUndefined},
    {".", &nameComp},
    {"++", &nameApp},
    {"showField", &nameShowField},
    {"showParen", &nameShowParen},
    {"rangeSize", &nameRangeSize},
    {"primCompAux", &nameCompAux},
    {"primPmInt", &namePmInt},
    {"primPmInteger", &namePmInteger},
    {"primPmFlt", &namePmFlt},
    {"primPmNpk", &namePmNpk},
    {"primPmSub", &namePmSub},
};

// The shared cells need the list constructor, which the type checker's install made.
void makeConsChars() {
    for (int c = 0; c < model::numChar; c++) consCharTable[c] = pair(nameCons, static_cast<Cell>(MIN_CHAR + c));
}

// The internal names keep number 0, so the evaluator reduces them, except the two whose
// arguments the printers skip.
void makeInternalNames() {
    for (const InternalName& i : internalNames) {
        Name n = newName(findText(i.text));
        addPrim(0, n, i.primitive, NIL);
        *i.kept = n;
    }
    name(nameInd).number = NUMBER_DICTIONARY;
    name(nameAddEv).number = NUMBER_DICTIONARY;
}

void makePredefinedNames() {
    for (const PredefinedName& p : predefinedNames) {
        Name n = newName(findText(p.text));
        name(n).defn = SPEC_DEFN_PENDING;
        *p.kept = n;
    }
}

}  // namespace

// ---------------------------------------------------------------- control

void builtIn(int what) {
    bigIntegers(what);
    switch (what) {
        case CTRL_MARK:
            for (Cell& c : consCharTable) c = markExpr(c);
            break;
        case CTRL_INSTALL:
            makeConsChars();
            makeInternalNames();
            makePredefinedNames();
            break;
        default: break;
    }
}
