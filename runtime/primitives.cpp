// The primitive table, the shared cells of (:) applied to each character, and the names that the primitives module makes at install.
#include "runtime/primitives.h"

#include "runtime/arrays.h"
#include "runtime/bigInt.h"
#include "runtime/control.h"
#include "runtime/gc.h"
#include "runtime/io.h"
#include "runtime/numbers.h"
#include "runtime/records.h"
#include "runtime/text.h"
#include "runtime/valuePrinter.h"
#include "toplevel/broadcast.h"
#include "typecheck/wellKnown.h"

// ---------------------------------------------------------------- the table

PrimitiveEntry primitives[] = {
    // control and enumerations
    {"fatbar", 2, primFatbar}, {"fail", 0, primFail}, {"gcBhole", 0, primFail}, {"error", 1, primFail},
    {"sel", 3, primSel}, {"if", 3, primIf}, {"trace", 2, primTrace}, {"conCmp", 2, primConCmp},
    {"enRange", 1, primEnRange}, {"enIndex", 2, primEnIndex}, {"enInRng", 2, primEnInRng},
    {"enToEn", 2, primEnToEn}, {"enFrEn", 1, primEnFrEn}, {"enFrom", 1, primEnFrom}, {"enFrTh", 2, primEnFrTh},
    {"enFrTo", 2, primEnFrTo},
    // arrays
    {"primArray", 3, primArray}, {"primUpdate", 3, primUpdate}, {"primAccum", 4, primAccum},
    {"primAccumArray", 5, primAccumArray}, {"primAmap", 2, primAmap}, {"primSubscript", 3, primSubscript},
    {"primBounds", 1, primBounds}, {"primElems", 1, primElems}, {"eltUndef", 0, primFail},
    {"outBounds", 2, primFail},
    // the value printer
    {"print", 3, primPrint}, {"nprint", 3, primNPrint}, {"lprint", 2, primLPrint}, {"nlprint", 2, primNLPrint},
    {"sprint", 2, primSPrint}, {"nsprint", 2, primNSPrint},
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
    {"primShowsInt", 3, primShows}, {"primShowsInteger", 3, primShows}, {"primShowsFloat", 3, primShows},
    {"primShowsDouble", 3, primShows}, {"strict", 2, primStrict}, {"seq", 2, primSeq},
    // I/O
    {"uncaughtIO", 1, primUncaughtIO}, {"doneIO", 1, primDoneIO}, {"lunitIO", 3, primLunitIO},
    {"runitIO", 3, primRunitIO}, {"lbindIO", 4, primLbindIO}, {"rbindIO", 4, primRbindIO},
    {"passIO", 4, primPassIO}, {"getCh", 2, primGetCh}, {"getChar", 2, primGetChar},
    {"hGetChar", 3, primHGetChar}, {"putChar", 3, primPutChar}, {"hPutChar", 4, primHPutChar},
    {"putStr", 3, primPutStr}, {"hPutStr", 4, primHPutStr}, {"hreader", 1, primHreader},
    {"hGetContents", 3, primHGetContents}, {"getContents", 2, primGetContents},
    {"openFile", 4, primOpenFile}, {"stdin", 0, primStdin}, {"stdout", 0, primStdout},
    {"stderr", 0, primStderr}, {"hIsEOF", 3, primHIsEOF}, {"hFlush", 3, primHFlush},
    {"hClose", 3, primHClose}, {"readFile", 3, primReadFile}, {"writeFile", 4, primWriteFile},
    {"appendFile", 4, primAppendFile}, {"userError", 1, primUserError},
    {"isUserError", 1, primIsUserError}, {"isIllegalError", 1, primIsIllegalError},
    {"isAlreadyExists", 1, primIsNeverError}, {"isAlreadyInUse", 1, primIsNeverError},
    {"isFullError", 1, primIsNeverError}, {"isEOFError", 1, primIsNeverError},
    {"isPermissionError", 1, primIsNeverError}, {"ioeGetHandle", 1, primIoeGetHandle},
    {"ioeGetFileName", 1, primIoeGetFileName},
    // references and state threads
    {"newRef", 3, primNewRef}, {"getRef", 3, primGetRef}, {"setRef", 4, primSetRef}, {"eqRef", 2, primEqRef},
    {"runST", 1, primRunST}, {"STReturn", 1, primSTReturn}, {"STBind", 3, primSTBind},
    {"STInter", 2, primSTInter}, {"STNew", 2, primSTNew}, {"STAssign", 3, primSTAssign},
    {"STDeref", 2, primSTDeref}, {"STMutVarEq", 2, primSTMutVarEq},
    {"STNewArr", 4, primSTNewArr}, {"STReadArr", 4, primSTReadArr},
    {"STWriteArr", 5, primSTWriteArr}, {"STFreeze", 2, primSTFreeze}, {"STArrEq", 2, primSTArrEq},
    // extensible records
    {"recExt", 3, primRecExt}, {"recBrk", 2, primRecBrk}, {"recSel", 2, primRecSel},
    {"recShw", 5, primRecShw}, {"recEq", 6, primRecEq},
    {nullptr, 0, nullptr},
};

// ---------------------------------------------------------------- shared cells

static Cell consCharTable[model::numChar];

// Returns the shared cell for (:) applied to character c, so a list element needs just one new
// pair, the one that applies this cell to the tail. Each call for the same character gives the
// same cell, so a caller must not overwrite its components. The table is filled at CTRL_INSTALL;
// until then its entries are 0.
Cell consChar(int c) {
    // A byte read through a signed char can arrive negative; adding numChar maps it to the upper
    // end of the table, so -1 selects entry numChar - 1 and -numChar selects entry 0.
    if (c < 0) c += model::numChar;
    // The caller must pass a value from -numChar to numChar - 1. The check is made after the shift
    // above, and it is compiled out when NDEBUG is defined.
    assert(c >= 0 && c < model::numChar);
    return consCharTable[c];
}

// ---------------------------------------------------------------- names

Name nameFatbar = 0, nameFail = 0, nameIf = 0, nameSel = 0, nameIStrict = 0, nameISeq = 0;
// Like the other internal names, these hold 0 until makeInternalNames stores into them through the
// addresses in internalNames. Code that builds graph from them must therefore run after
// CTRL_INSTALL.
Name namePrint = 0, nameNPrint = 0, nameLPrint = 0, nameNLPrint = 0, nameSPrint = 0, nameNSPrint = 0;
Name nameConCmp = 0, nameEnRange = 0, nameEnIndex = 0, nameEnInRng = 0, nameEnToEn = 0, nameEnFrEn = 0,
     nameEnFrom = 0, nameEnFrTo = 0, nameEnFrTh = 0;
// Three of these lead to primFail and differ in arity: nameBlackHole and nameEltUndef take no
// argument, nameOutBounds takes two. nameInd is attached to the "error" entry, which is primFail
// with one argument.
Name nameBlackHole = 0, nameInd = 0, nameEltUndef = 0, nameOutBounds = 0;
Name nameUncaught = 0, nameDone = 0, namePass = 0, nameHreader = 0;
// nameAddEv is not attached to a record routine: it shares primPlusInt with the ordinary Int
// addition, but under a name of its own whose number can be set apart.
Name nameRecExt = 0, nameRecBrk = 0, nameRecSel = 0, nameRecShw = 0, nameRecEq = 0, nameAddEv = 0;

// These stay 0 until makePredefinedNames runs. Even then they refer to names that are only
// declared; the definitions come with the prelude, so their presence does not mean that they can
// be evaluated yet.
Name nameNegate = 0, nameFlip = 0, nameFrom = 0, nameFromThen = 0, nameFromTo = 0, nameFromThenTo = 0,
     nameAnd = 0, nameOr = 0, nameFst = 0, nameSnd = 0, nameId = 0, nameOtherwise = 0, nameError = 0,
     nameUndefined = 0, nameComp = 0, nameApp = 0, nameShowField = 0, nameShowParen = 0, nameRangeSize = 0,
     nameCompAux = 0, namePmInt = 0, namePmInteger = 0, namePmFlt = 0, namePmNpk = 0, namePmSub = 0;

namespace {

// One internal name: text is its spelling in the name table, primitive is the spelling of an entry
// in primitives[], and kept is the variable that receives the name. The two spellings are
// independent: "_indirect" is attached to "error", and "_addEv" to "primPlusInt". Renaming an
// entry in primitives[] means changing the second column here too.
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

// A name that the runtime must refer to before the prelude has defined it. There is no primitive
// column, because the definition is supplied later by a script; text must match the spelling that
// the script defines.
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
    // The index c is also the offset from MIN_CHAR, so consChar can index directly: entry 65 holds
    // the pair of nameCons and MIN_CHAR + 65. The value of nameCons is copied into each pair, so
    // it must already be set when this loop runs.
    for (int c = 0; c < model::numChar; c++) consCharTable[c] = pair(nameCons, static_cast<Cell>(MIN_CHAR + c));
}

// The internal names keep number 0, so the evaluator reduces them, except the two whose
// arguments the printers skip.
void makeInternalNames() {
    for (const InternalName& i : internalNames) {
        Name n = newName(findText(i.text));
        // The name has to exist before the primitive can be attached to it, and the variable is
        // set last, once the name is complete.
        addPrim(0, n, i.primitive, NIL);
        *i.kept = n;
    }
    // This has to follow the loop: nameInd and nameAddEv are 0 until it has stored them, and the
    // assignment would then change entry 0 of the name table instead.
    name(nameInd).number = NUMBER_DICTIONARY;
    name(nameAddEv).number = NUMBER_DICTIONARY;
}

// Declares the names without defining them. While no module mark exists, pendingForThisModule
// accepts each of them, so the prelude can fill them in. Once startNewModule has recorded a
// nameMark above them, the same test gives false and a later script cannot take them over.
void makePredefinedNames() {
    for (const PredefinedName& p : predefinedNames) {
        Name n = newName(findText(p.text));
        // pendingForThisModule compares defn with exactly this value; with any other value the
        // prelude would not be allowed to define the existing name, and the variable kept here
        // would not lead to the prelude's definition.
        name(n).defn = SPEC_DEFN_PENDING;
        *p.kept = n;
    }
}

}  // namespace

// ---------------------------------------------------------------- control

// The roots of the module are the shared cells, the value printer's accumulator and the big
// integers' partial results; install runs after the type checker's, which made (:).
void builtIn(int what) {
    // Stands outside the switch so that the big integers receive each control message, including
    // those that the switch below ignores.
    bigIntegers(what);
    switch (what) {
        case CTRL_RESET:
            // Drops whatever an abandoned print had collected, so that the collector no longer
            // keeps it alive.
            printAccumulator = NIL;
            ioReset();
            break;
        case CTRL_MARK:
            // The loop variable is a reference because the cell that markExpr returns must be
            // stored back in the table. Without this marking, an entry that no live graph uses
            // could be reclaimed while consChar still hands it out.
            for (Cell& c : consCharTable) c = markExpr(c);
            printAccumulator = markExpr(printAccumulator);
            break;
        case CTRL_INSTALL:
            // Reads nameCons, so the type checker's install must have come first; the names made
            // below are not needed for it.
            makeConsChars();
            printAccumulator = NIL;
            makeInternalNames();
            // Must be done before the first startNewModule: names made after a mark would be
            // removed when that mark is dropped, leaving the variables with stale indexes.
            makePredefinedNames();
            break;
        default: break;
    }
}
