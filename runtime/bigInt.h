// Arbitrary-precision integers: construction, conversion, arithmetic, output and their primitives.
//
// An Integer is SPEC_BIG_ZERO or pair(TAG_BIG_POSITIVE or TAG_BIG_NEGATIVE, digits), the
// digits a list of small-Int cells MIN_SMALL_INT + d (0 <= d < model::bigBase), least
// significant first, the most significant never 0. Digit lists may be shared, so a finished
// Integer is never changed (only bigShift changes the one the lexer is building).
#pragma once

#include "runtime/storage.h"

// ---------------------------------------------------------------- roots
// Partial results held while more cells are allocated; marked by bigIntegers(CTRL_MARK).

extern Cell bigAccumulator;   // the sign cell of the Integer being built
extern Cell bigRemainder;     // the remainder digits the long division leaves

// ---------------------------------------------------------------- conversions

Cell bigInt(int n);                       // the Integer of a machine integer
Cell bigDouble(double x);                 // the Integer of the integral part of a finite x
Cell bigStr(const char* s);               // the Integer of decimal digits with an optional '-'
// n * base + d in place, for the lexer's based literals (n zero or non-negative, being built).
Cell bigShift(Cell n, int d, int base);
Cell bigToInt(Cell n);                    // the Int cell of n, or 0 when it does not fit
Cell bigToFloat(Cell n);                  // the Float cell of n (±infinity beyond the range)
double bigToDouble(Cell n);               // the value bigToFloat rounds
Cell bigNeg(Cell n);
int bigCmp(Cell a, Cell b);               // -1, 0 or 1
// The decimal characters of n in front of the character list rest; a negative n is put in
// parentheses when parens is set.
Cell bigOut(Cell n, Cell rest, bool parens);

// ---------------------------------------------------------------- arithmetic

bool integerIsEven(Cell n);
Cell integerAdd(Cell a, Cell b);
Cell integerSubtract(Cell a, Cell b);
Cell integerMultiply(Cell a, Cell b);
// The application (,) quotient remainder of the truncating division; 0 when b is zero.
Cell integerQuotRem(Cell a, Cell b);

// On digit lists.
int magnitudeCompare(Cell x, Cell y);
Cell magnitudeAdd(Cell sign, Cell x, Cell y);   // sign is TAG_BIG_POSITIVE or TAG_BIG_NEGATIVE
Cell magnitudeSubtract(Cell x, Cell y);         // the Integer x - y
// The quotient digits of u by v (v not empty); the remainder digits are left in bigRemainder.
Cell magnitudeDivide(Cell u, Cell v);

// ---------------------------------------------------------------- primitives

void primIntToInteger(int b);
void primIntegerToInt(int b);
void primIntegerToFloat(int b);   // also primIntegerToDouble
void primNegInteger(int b);
void primEvenInteger(int b);
void primPlusInteger(int b);
void primMinusInteger(int b);
void primMulInteger(int b);
void primQrmInteger(int b);
void primEqInteger(int b);
void primCmpInteger(int b);

// ---------------------------------------------------------------- control

// CTRL_MARK marks both roots; CTRL_RESET and CTRL_INSTALL clear them.
void bigIntegers(int what);
