// The primitives of machine integers, floating-point numbers and characters, and their comparisons.
//
// Int arithmetic is done on UInt so that it wraps at the model's width without undefined
// behaviour. Float results are computed in single precision and rounded once by mkFloat.
// An argument of the wrong kind (a mis-typed primitive declaration) fails the redex.
#include "runtime/numbers.h"

#include <cfloat>
#include <cmath>

#include "runtime/bigInt.h"
#include "runtime/machine.h"
#include "toplevel/machdep.h"
#include "typecheck/wellKnown.h"

// ---------------------------------------------------------------- arguments and results

namespace {

// The k-th argument of the frame at b evaluated; fails the frame unless it is of the kind.
Int intArg(int b, int k) {
    eval(primArg(b, k));
    if (whnfArgs != 0 || !isInt(whnfHead)) evalFails(b);
    return whnfInt;
}

float floatArg(int b, int k) {
    eval(primArg(b, k));
    if (whnfArgs != 0 || !isTagged(whnfHead, TAG_FLOAT)) evalFails(b);
    return whnfFloat;
}

int charArg(int b, int k) {
    eval(primArg(b, k));
    if (whnfArgs != 0 || !isChar(whnfHead)) evalFails(b);
    return charOf(whnfHead);
}

Cell boolCell(bool x) { return x ? nameTrue : nameFalse; }
Cell ordering(int c) { return c < 0 ? nameLT : c > 0 ? nameGT : nameEQ; }

// The root becomes the pair (first, second); the half-built pair sits in the root while the
// second component is made.
void pairResult(int b, Cell first, Int second) {
    Cell half = ap(mkTuple(2), first);
    updateRootApplication(b, half, NIL);
    Cell s = mkInt(second);
    snd(stackAt(b)) = s;
}

// Int results wrap at the model's width.
inline Int wrap(unsigned long v) { return static_cast<Int>(static_cast<UInt>(v)); }
inline unsigned long bits(Int x) { return static_cast<UInt>(x); }

void intResult(int b, Int x) { updateRoot(b, mkInt(x)); }
void floatResult(int b, double x) { updateRoot(b, mkFloat(x)); }

// Both arguments of a division, failing on a zero divisor; true when the quotient of the
// smallest Int by -1 would overflow (that quotient is the smallest Int, the remainder 0).
bool divisionArgs(int b, Int& x, Int& y) {
    x = intArg(b, 2);
    y = intArg(b, 1);
    if (y == 0) evalFails(b);
    return y == -1 && x == model::minInt;
}

}  // namespace

// ---------------------------------------------------------------- Int

void primMinInt(int) { push(mkInt(static_cast<Int>(model::minInt))); }
void primMaxInt(int) { push(mkInt(static_cast<Int>(model::maxInt))); }

void primPlusInt(int b) {
    Int x = intArg(b, 2);
    Int y = intArg(b, 1);
    intResult(b, wrap(bits(x) + bits(y)));
}

void primMinusInt(int b) {
    Int x = intArg(b, 2);
    Int y = intArg(b, 1);
    intResult(b, wrap(bits(x) - bits(y)));
}

void primMulInt(int b) {
    Int x = intArg(b, 2);
    Int y = intArg(b, 1);
    intResult(b, wrap(bits(x) * bits(y)));
}

void primNegInt(int b) { intResult(b, wrap(0ul - bits(intArg(b, 1)))); }

void primQuotInt(int b) {
    Int x, y;
    bool overflow = divisionArgs(b, x, y);
    intResult(b, overflow ? x : static_cast<Int>(x / y));
}

void primRemInt(int b) {
    Int x, y;
    bool overflow = divisionArgs(b, x, y);
    intResult(b, overflow ? 0 : static_cast<Int>(x % y));
}

void primDivInt(int b) {
    Int x, y;
    if (divisionArgs(b, x, y)) return intResult(b, x);
    Int q = static_cast<Int>(x / y), r = static_cast<Int>(x % y);
    if (r != 0 && (r < 0) != (y < 0)) q--;
    intResult(b, q);
}

void primModInt(int b) {
    Int x, y;
    if (divisionArgs(b, x, y)) return intResult(b, 0);
    Int r = static_cast<Int>(x % y);
    if (r != 0 && (r < 0) != (y < 0)) r = static_cast<Int>(r + y);
    intResult(b, r);
}

void primQrmInt(int b) {
    Int x, y;
    bool overflow = divisionArgs(b, x, y);
    Int q = overflow ? x : static_cast<Int>(x / y);
    Int r = overflow ? 0 : static_cast<Int>(x % y);
    pairResult(b, mkInt(q), r);
}

void primEvenInt(int b) { updateRoot(b, boolCell((bits(intArg(b, 1)) & 1u) == 0)); }

void primEqInt(int b) {
    Int x = intArg(b, 2);
    Int y = intArg(b, 1);
    updateRoot(b, boolCell(x == y));
}

void primCmpInt(int b) {
    Int x = intArg(b, 2);
    Int y = intArg(b, 1);
    updateRoot(b, ordering(x < y ? -1 : y < x ? 1 : 0));
}

// ---------------------------------------------------------------- characters

void primCharToInt(int b) { intResult(b, static_cast<Int>(charArg(b, 1))); }

void primIntToChar(int b) {
    Int x = intArg(b, 1);
    if (x < 0 || x >= model::numChar) evalFails(b);
    updateRoot(b, mkChar(x));
}

void primEqChar(int b) {
    int x = charArg(b, 2);
    int y = charArg(b, 1);
    updateRoot(b, boolCell(x == y));
}

void primCmpChar(int b) {
    int x = charArg(b, 2);
    int y = charArg(b, 1);
    updateRoot(b, ordering(x - y));
}

// ---------------------------------------------------------------- Float and Double

void primPlusFloat(int b) {
    float x = floatArg(b, 2);
    float y = floatArg(b, 1);
    floatResult(b, x + y);
}

void primMinusFloat(int b) {
    float x = floatArg(b, 2);
    float y = floatArg(b, 1);
    floatResult(b, x - y);
}

void primMulFloat(int b) {
    float x = floatArg(b, 2);
    float y = floatArg(b, 1);
    floatResult(b, x * y);
}

void primDivFloat(int b) {
    float x = floatArg(b, 2);
    float y = floatArg(b, 1);
    if (y == 0.0f) evalFails(b);
    floatResult(b, x / y);
}

void primNegFloat(int b) { floatResult(b, -floatArg(b, 1)); }

void primPiFloat(int) { push(mkFloat(3.1415926535)); }

void primSinFloat(int b) { floatResult(b, std::sin(floatArg(b, 1))); }
void primCosFloat(int b) { floatResult(b, std::cos(floatArg(b, 1))); }
void primTanFloat(int b) { floatResult(b, std::tan(floatArg(b, 1))); }
void primAsinFloat(int b) { floatResult(b, std::asin(floatArg(b, 1))); }
void primAcosFloat(int b) { floatResult(b, std::acos(floatArg(b, 1))); }
void primAtanFloat(int b) { floatResult(b, std::atan(floatArg(b, 1))); }
void primExpFloat(int b) { floatResult(b, std::exp(floatArg(b, 1))); }

void primLogFloat(int b) {
    float x = floatArg(b, 1);
    if (!(x > 0.0f)) evalFails(b);
    floatResult(b, std::log(x));
}

void primSqrtFloat(int b) {
    float x = floatArg(b, 1);
    if (!(x >= 0.0f)) evalFails(b);
    floatResult(b, std::sqrt(x));
}

// Truncates toward zero, saturating at the Int bounds; NaN gives 0.
void primFloatToInt(int b) {
    double x = floatArg(b, 1);
    Int r;
    if (std::isnan(x)) r = 0;
    else if (x >= static_cast<double>(model::maxInt) + 1.0) r = static_cast<Int>(model::maxInt);
    else if (x <= static_cast<double>(model::minInt)) r = static_cast<Int>(model::minInt);
    else r = static_cast<Int>(x);
    intResult(b, r);
}

// The three properties of the representation leave their argument unevaluated.
void primFloatRadix(int b) {
    updateRoot(b, bigInt(FLT_RADIX));
    bigAccumulator = NIL;
}

void primFloatDigits(int b) { intResult(b, FLT_MANT_DIG); }

void primFloatRange(int b) { pairResult(b, mkInt(FLT_MIN_EXP), FLT_MAX_EXP); }

// (m, e) with x = m * 2^e and m an integral Integer of FLT_MANT_DIG bits (0 for 0); an
// infinity or NaN has no such form and fails.
void primFloatDecode(int b) {
    float x = floatArg(b, 1);
    if (!std::isfinite(x)) evalFails(b);
    int e;
    float f = std::frexp(x, &e);
    Cell m = bigDouble(std::ldexp(static_cast<double>(f), FLT_MANT_DIG));
    pairResult(b, m, static_cast<Int>(e - FLT_MANT_DIG));
    bigAccumulator = NIL;
}

// The exponent is evaluated before the Integer.
void primFloatEncode(int b) {
    Int e = intArg(b, 1);
    eval(primArg(b, 2));
    if (whnfArgs != 0 || !isBignum(whnfHead)) evalFails(b);
    floatResult(b, std::ldexp(bigToDouble(whnfHead), e));
}

void primEqFloat(int b) {
    float x = floatArg(b, 2);
    float y = floatArg(b, 1);
    updateRoot(b, boolCell(x == y));
}

void primCmpFloat(int b) {
    float x = floatArg(b, 2);
    float y = floatArg(b, 1);
    updateRoot(b, ordering(x > y ? 1 : x == y ? 0 : -1));
}

// ---------------------------------------------------------------- conversions

void primIntToFloat(int b) { updateRoot(b, mkFloat(static_cast<double>(intArg(b, 1)))); }

void primDoubleToFloat(int b) { updateRoot(b, primArg(b, 1)); }
